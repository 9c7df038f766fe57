#include "desktop/SmoothPicture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq::desktop {

namespace {

// A texture up to this many times larger than drawn is drawn as it is: the renderer's own
// filter blends neighbouring pixels well enough there.
constexpr double kLargestDirectShrink = 1.5;

struct ScaledCopy {
    int width = 0;
    int height = 0;
    GdkTexture* texture = nullptr;
};

// The sizes a picture is drawn at are few (upright, turned, a row and a zoom): a handful of
// copies, the oldest replaced first.
constexpr std::size_t kCopies = 4;

struct SmoothPicture {
    GObject parent_instance;
    GdkTexture* texture;
    std::array<ScaledCopy, kCopies> copies;
    std::size_t nextCopy;
};

struct SmoothPictureClass {
    GObjectClass parent_class;
};

GType smoothPictureType();

SmoothPicture* asSmoothPicture(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, smoothPictureType(), SmoothPicture);
}

// The most device pixels a point takes on the display: a copy made for it is sharp on every monitor.
int displayScale() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return 1;
    GListModel* monitors = gdk_display_get_monitors(display);
    int scale = 1;
    for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
        auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, i));
        scale = std::max(scale, gdk_monitor_get_scale_factor(monitor));
        g_object_unref(monitor);
    }
    return scale;
}

// The texture scaled to `width` x `height` pixels, each pixel the average of those it covers.
GdkTexture* scaledDown(GdkTexture* texture, int width, int height) {
    GdkPixbuf* whole = gdk_pixbuf_get_from_texture(texture);
    if (!whole) return nullptr;
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(whole, width, height, GDK_INTERP_BILINEAR);
    g_object_unref(whole);
    if (!scaled) return nullptr;
    GdkTexture* copy = gdk_texture_new_for_pixbuf(scaled);
    g_object_unref(scaled);
    return copy;
}

// What to draw at `width` x `height` points: the texture, or a copy of it at that size.
GdkTexture* textureFor(SmoothPicture& self, double width, double height) {
    const int scale = displayScale();
    const int pixelsWide = std::max(1, int(std::ceil(width * scale)));
    const int pixelsHigh = std::max(1, int(std::ceil(height * scale)));
    if (gdk_texture_get_width(self.texture) <= pixelsWide * kLargestDirectShrink &&
        gdk_texture_get_height(self.texture) <= pixelsHigh * kLargestDirectShrink) {
        return self.texture;
    }
    for (const auto& copy : self.copies) {
        if (copy.texture && copy.width == pixelsWide && copy.height == pixelsHigh) return copy.texture;
    }
    GdkTexture* made = scaledDown(self.texture, pixelsWide, pixelsHigh);
    if (!made) return self.texture;
    auto& slot = self.copies[self.nextCopy];
    self.nextCopy = (self.nextCopy + 1) % kCopies;
    if (slot.texture) g_object_unref(slot.texture);
    slot = {pixelsWide, pixelsHigh, made};
    return made;
}

void snapshot(GdkPaintable* paintable, GdkSnapshot* snapshot, double width, double height) {
    if (width <= 0 || height <= 0) return;
    GdkTexture* drawn = textureFor(*asSmoothPicture(paintable), width, height);
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
    gtk_snapshot_append_texture(GTK_SNAPSHOT(snapshot), drawn, &bounds);
}

GdkPaintable* currentImage(GdkPaintable* paintable) { return GDK_PAINTABLE(g_object_ref(paintable)); }

GdkPaintableFlags flags(GdkPaintable*) {
    return GdkPaintableFlags(GDK_PAINTABLE_STATIC_SIZE | GDK_PAINTABLE_STATIC_CONTENTS);
}

int intrinsicWidth(GdkPaintable* paintable) { return gdk_texture_get_width(asSmoothPicture(paintable)->texture); }

int intrinsicHeight(GdkPaintable* paintable) { return gdk_texture_get_height(asSmoothPicture(paintable)->texture); }

void initPaintable(gpointer interface, gpointer) {
    auto* iface = static_cast<GdkPaintableInterface*>(interface);
    iface->snapshot = snapshot;
    iface->get_current_image = currentImage;
    iface->get_flags = flags;
    iface->get_intrinsic_width = intrinsicWidth;
    iface->get_intrinsic_height = intrinsicHeight;
}

void finalize(GObject* object) {
    auto* self = asSmoothPicture(object);
    for (auto& copy : self->copies) {
        if (copy.texture) g_object_unref(copy.texture);
    }
    g_object_unref(self->texture);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void initClass(gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = finalize; }

void initInstance(GTypeInstance* instance, gpointer) {
    auto* self = reinterpret_cast<SmoothPicture*>(instance);
    self->texture = nullptr;
    self->copies = {};
    self->nextCopy = 0;
}

GType smoothPictureType() {
    static const GType type = [] {
        const GTypeInfo info = {sizeof(SmoothPictureClass), nullptr, nullptr, initClass, nullptr, nullptr,
                                sizeof(SmoothPicture), 0, initInstance, nullptr};
        const GType registered = g_type_register_static(G_TYPE_OBJECT, "TqSmoothPicture", &info, GTypeFlags(0));
        const GInterfaceInfo paintable = {initPaintable, nullptr, nullptr};
        g_type_add_interface_static(registered, GDK_TYPE_PAINTABLE, &paintable);
        return registered;
    }();
    return type;
}

}  // namespace

GdkPaintable* smoothPictureNew(GdkTexture* texture) {
    auto* self = asSmoothPicture(g_object_new(smoothPictureType(), nullptr));
    self->texture = GDK_TEXTURE(g_object_ref(texture));
    return GDK_PAINTABLE(self);
}

}  // namespace tq::desktop

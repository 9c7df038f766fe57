/*
 * Saves a widget to PNG by hooking the frame clock's after-paint, queueing a draw and running the
 * default main context until the handler has run once or the deadline passes. The handler
 * snapshots the widget's paintable and renders it with the window's renderer into a texture the
 * widget's size. It then writes the file and hands its result back through a Capture on writePng's
 * stack.
 */
#include "desktop/Screenshot.h"

namespace tq::desktop {
namespace {

// The widget as its last frame drew it. GTK drops a widget's drawing when a change asks for a new
// one, so this holds only in the frame clock's after-paint, before anything else has run.
bool saveDrawn(GtkWidget* widget, const std::filesystem::path& path) {
    const int width = gtk_widget_get_width(widget);
    const int height = gtk_widget_get_height(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    // A zero size, or a widget without a native renderer, leaves nothing to draw.
    if (width <= 0 || height <= 0 || !native || !gtk_native_get_renderer(native)) return false;
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    g_object_unref(paintable);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (!node) return false;
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
    GdkTexture* texture = gsk_renderer_render_texture(gtk_native_get_renderer(native), node, &viewport);
    gsk_render_node_unref(node);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const bool saved = texture && gdk_texture_save_to_png(texture, path.c_str());
    if (texture) g_object_unref(texture);
    return saved;
}

struct Capture {
    GtkWidget* widget;
    const std::filesystem::path& path;
    bool taken = false;
    bool saved = false;
};

void onAfterPaint(GdkFrameClock*, gpointer data) {
    auto* capture = static_cast<Capture*>(data);
    // Later frames before the disconnect must not overwrite the first result.
    if (capture->taken) return;
    capture->taken = true;
    capture->saved = saveDrawn(capture->widget, capture->path);
}

}  // namespace

bool writePng(GtkWidget* widget, const std::filesystem::path& path, double frameSeconds) {
    GdkFrameClock* clock = gtk_widget_get_mapped(widget) ? gtk_widget_get_frame_clock(widget) : nullptr;
    if (!clock) return false;
    Capture capture{widget, path};
    // The handler points at this stack frame's Capture, so it is disconnected before returning.
    const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(onAfterPaint), &capture);
    gtk_widget_queue_draw(widget);
    const gint64 deadline = g_get_monotonic_time() + gint64(frameSeconds * 1e6);
    while (!capture.taken && g_get_monotonic_time() < deadline) {
        // With nothing pending, sleep briefly instead of spinning until the deadline.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    g_signal_handler_disconnect(clock, handler);
    return capture.saved;
}

}  // namespace tq::desktop

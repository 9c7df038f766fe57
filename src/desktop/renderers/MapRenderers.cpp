// The map on libshumate: the region the view looks at, its annotations as markers with the
// selected one's callout, its overlays' lines and the user location. No tile layer is drawn: the
// map shows a plain background. The region, the fit of the annotations and the callout are shown
// in the room that the views laid over the map leave (MapView::coveringViews).
#include <gtk/gtk.h>
#include <shumate/shumate.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/input/Accessibility.h"
#include "desktop/input/FocusAfter.h"
#include "desktop/input/FocusGeometry.h"
#include "desktop/input/PointerInput.h"
#include "desktop/Images.h"
#include "desktop/Mirror.h"
#include "desktop/Signals.h"
#include "desktop/Text.h"
#include "desktop/ViewWidget.h"
#include "desktop/renderers/MapRoom.h"
#include "desktop/renderers/Renderers.h"
#include "platform/map/HeadlessMapBackend.h"
#include "platform/map/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutRules.h"

namespace tq::desktop {

namespace {

constexpr double kTileSize = 256;
constexpr double kMaxZoom = 19;
constexpr int kCalloutLift = 18;  // between a callout and its pin's place: the balloon's half and a gap
// Room a fit leaves between the places it shows and the edges of what is seen: a pin stands
// around its place, half a balloon each way, and a gap.
constexpr double kPinRoom = 24;
// Between a callout and the map's edges or a control.
constexpr double kCalloutMargin = 8;
// A pin's balloon before it is measured.
constexpr Size kPinSize{40, 28};
// The annotation a pin's button stands for, on the button.
constexpr const char* kPinOf = "tq-pin-of";

struct MapParts {
    ShumateMap* map = nullptr;
    ShumateViewport* viewport = nullptr;
    ShumateMarkerLayer* markers = nullptr;
    std::vector<ShumatePathLayer*> lines;
    std::weak_ptr<MapView> view;
    // What the map was last moved to: a person's panning stays until the view's region changes,
    // or the room it is shown in.
    std::optional<CoordinateRegion> shownRegion;
    Size shownSize;
    std::vector<Rect> shownCovered;
    // Work for the next placement, which knows the map's size: show the view's region, bring the
    // callout whole into sight.
    bool regionToShow = false;
    bool calloutToBring = false;
    bool placing = false;  // the placement moves the map itself: no further allocation is asked
    bool showingRegion = false;  // the map shows the view's region as placed: no person has moved it since
    // What the markers were last drawn from: they are built again only when it changes, so that a
    // change elsewhere in the map does not take a marker away from under a person's click.
    std::string shownMarkers;
    // The map with the selected pin's callout over it.
    GtkWidget* stack = nullptr;
    GtkWidget* callout = nullptr;
    GtkWidget* calloutPin = nullptr;
    std::optional<LocationCoordinate> calloutAt;
    // The visitor's position, moved where each position puts it without making the pins anew.
    ShumateMarker* userDot = nullptr;
};

// The projection and zoom range the viewport needs to place markers and lines. It is never added
// as a layer, so no tile is ever asked for.
ShumateMapSource* projectionOnlySource() {
    return SHUMATE_MAP_SOURCE(shumate_raster_renderer_new_full_from_url(
        "tq-plain", "Plain", "", "", 0, guint(kMaxZoom), guint(kTileSize), SHUMATE_MAP_PROJECTION_MERCATOR, ""));
}

// The zoom at which the region's span fills the width or height of `size`, whichever comes first.
double zoomForRegion(const CoordinateRegion& region, Size size) {
    const MapRect rect = mapRectForRegion(region);
    double zoom = kMaxZoom;
    if (rect.width > 0 && size.width > 0) zoom = std::min(zoom, std::log2(size.width * kMapWorldWidth / (kTileSize * rect.width)));
    if (rect.height > 0 && size.height > 0) zoom = std::min(zoom, std::log2(size.height * kMapWorldWidth / (kTileSize * rect.height)));
    return std::clamp(zoom, 0.0, kMaxZoom);
}

// ---- Places on the map as pixels of a map of `size` looking at `centre` at `zoom`

double pixelsPerMapPoint(double zoom) { return kTileSize * std::exp2(zoom) / kMapWorldWidth; }

Point pixelOf(LocationCoordinate place, LocationCoordinate centre, double zoom, Size size) {
    const MapPoint p = mapPointForCoordinate(place), c = mapPointForCoordinate(centre);
    const double k = pixelsPerMapPoint(zoom);
    return {size.width / 2 + (p.x - c.x) * k, size.height / 2 + (p.y - c.y) * k};
}

// The centre that puts `place` at `pixel`.
LocationCoordinate centreWith(LocationCoordinate place, Point pixel, double zoom, Size size) {
    const MapPoint p = mapPointForCoordinate(place);
    const double k = pixelsPerMapPoint(zoom);
    return coordinateForMapPoint({p.x - (pixel.x - size.width / 2) / k, p.y - (pixel.y - size.height / 2) / k});
}

Rect inset(const Rect& r, double by) {
    return Rect(r.origin.x + by, r.origin.y + by, r.width() - 2 * by, r.height() - 2 * by);
}

std::string partText(const std::string& text) { return text; }
std::string partText(const char* text) { return text; }
std::string partText(const void* pointer) { return std::to_string(reinterpret_cast<std::uintptr_t>(pointer)); }
std::string partText(bool flag) { return flag ? "1" : "0"; }
std::string partText(double number) { return std::to_string(number); }

// A balloon in the marker's tint, its glyph and its number (the subtitle, else the title).
GtkWidget* markerContent(const MarkerAnnotationView* marker, const MapAnnotation& annotation, Images& images) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    if (marker && marker->glyphImage()) {
        if (GdkTexture* texture = images.texture(*marker->glyphImage())) {
            GtkWidget* glyph = partPicture(GDK_PAINTABLE(texture));
            gtk_widget_set_size_request(glyph, 16, 16);
            gtk_box_append(GTK_BOX(box), glyph);
        }
    }
    std::optional<std::string> text = annotation.subtitle();
    if (!text) text = annotation.title();
    if (text) gtk_box_append(GTK_BOX(box), gtk_label_new(text->c_str()));
    return box;
}

// `child` in a box of exactly `width` x `height`: a picture's own size would otherwise ask the
// callout for more than its view's constraint gives it.
GtkWidget* fixedSize(GtkWidget* child, int width, int height) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_overflow(box, GTK_OVERFLOW_HIDDEN);
    g_object_set_data(G_OBJECT(box), "tq-fixed-width", GINT_TO_POINTER(width));
    g_object_set_data(G_OBJECT(box), "tq-fixed-height", GINT_TO_POINTER(height));
    gtk_widget_set_layout_manager(
        box, gtk_custom_layout_new(
                 nullptr,
                 +[](GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural, int* minimumBaseline,
                     int* naturalBaseline) {
                     const char* key = orientation == GTK_ORIENTATION_HORIZONTAL ? "tq-fixed-width" : "tq-fixed-height";
                     *minimum = *natural = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), key));
                     *minimumBaseline = *naturalBaseline = -1;
                 },
                 +[](GtkWidget* widget, int width, int height, int) {
                     for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) {
                         gtk_widget_allocate(c, width, height, -1, nullptr);
                     }
                 }));
    gtk_box_append(GTK_BOX(box), child);
    return box;
}

// A callout accessory: a picture as itself; a button as a button whose click is the person tapping
// that accessory through the map view. A button with neither title nor picture (a clear area on
// the device) shows the disclosure sign, so that a person sees where to click.
GtkWidget* calloutAccessory(MapView& view, const std::shared_ptr<MapAnnotation>& annotation, const std::shared_ptr<View>& accessory,
                            bool left, Images& images) {
    if (!accessory || accessory->isHidden()) return nullptr;
    if (auto* button = dynamic_cast<Button*>(accessory.get())) {
        GtkWidget* widget = gtk_button_new();
        gtk_widget_set_name(widget, left ? "tq-callout-left" : "tq-callout-right");
        gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
        GdkTexture* texture = button->currentImage() ? images.texture(*button->currentImage()) : nullptr;
        if (texture) {
            GtkWidget* picture = partPicture(GDK_PAINTABLE(texture));
            gtk_widget_set_size_request(picture, 32, 32);
            gtk_button_set_child(GTK_BUTTON(widget), picture);
        } else if (!button->currentTitle().empty()) {
            gtk_button_set_label(GTK_BUTTON(widget), button->currentTitle().c_str());
        } else {
            gtk_button_set_icon_name(GTK_BUTTON(widget), "go-next-symbolic");
        }
        gtk_widget_set_sensitive(widget, button->isEnabled());
        setDrawnFor(widget, accessory);
        // A clear accessory opens its pin's point: named by the point.
        const std::string name = buttonName(*button);
        setAccessibleName(widget, name.empty() ? pinName(*annotation) : name);
        std::weak_ptr<View> weakMap = view.weak_from_this();
        std::weak_ptr<MapAnnotation> weakAnnotation = annotation;
        onTap(widget, [weakMap, weakAnnotation, left] {
            auto map = std::dynamic_pointer_cast<MapView>(weakMap.lock());
            auto pin = weakAnnotation.lock();
            if (map && pin) HeadlessMapBackend::tapCalloutAccessory(*map, pin, left);
        });
        return widget;
    }
    if (auto* imageView = dynamic_cast<ImageView*>(accessory.get())) {
        GdkTexture* texture = imageView->image() ? images.texture(*imageView->image()) : nullptr;
        if (!texture) return nullptr;
        GtkWidget* picture = gtk_picture_new_for_paintable(GDK_PAINTABLE(texture));
        gtk_widget_set_name(picture, "tq-callout-picture");
        // The point's photo is read only where the screen says what it shows (else GTK reads its class).
        const std::string said = imageView->accessibilityLabel();
        setAccessibleHidden(picture, said.empty());
        if (!said.empty()) setAccessibleName(picture, said);
        gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
        gtk_picture_set_content_fit(GTK_PICTURE(picture), GTK_CONTENT_FIT_CONTAIN);
        // At its own size, or the size its constraint asks for, within the callout's bounds.
        const Size natural = naturalSizeOf(*imageView);
        const double height = std::clamp(natural.height > 0 ? natural.height : 150.0, 24.0, 150.0);
        const double width = natural.width > 0 ? std::clamp(natural.width, 24.0, 220.0)
                                               : std::min(220.0, height * gdk_texture_get_width(texture) /
                                                                     std::max(1, gdk_texture_get_height(texture)));
        return fixedSize(picture, int(width), int(height));
    }
    return nullptr;
}

// The callout of a selected pin: its title and subtitle with its detail (the picture) below, and
// its left and right accessories on either side, in a card over the map.
GtkWidget* calloutCard(MapView& view, const MarkerAnnotationView& marker, const std::shared_ptr<MapAnnotation>& annotation,
                       Images& images) {
    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(card, "tq-callout");
    gtk_widget_add_css_class(card, "tq-callout");
    GtkWidget* left = calloutAccessory(view, annotation, marker.leftCalloutAccessoryView(), true, images);
    GtkWidget* right = calloutAccessory(view, annotation, marker.rightCalloutAccessoryView(), false, images);
    if (left) gtk_box_append(GTK_BOX(card), left);
    // A callout with a button is met once, through that button, which names the point: its title
    // and number are not read again beside it.
    const bool readByButton = (left && GTK_IS_BUTTON(left)) || (right && GTK_IS_BUTTON(right));
    GtkWidget* middle = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_hexpand(middle, TRUE);
    const std::pair<std::optional<std::string>, const char*> lines[] = {{annotation->title(), "tq-callout-title"},
                                                                        {annotation->subtitle(), "tq-callout-subtitle"}};
    for (const auto& [text, name] : lines) {
        if (!text || text->empty()) continue;
        GtkWidget* label = gtk_label_new(text->c_str());
        gtk_widget_set_name(label, name);
        gtk_widget_add_css_class(label, name);
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 30);
        if (readByButton) setAccessibleHidden(label, true);
        gtk_box_append(GTK_BOX(middle), label);
    }
    // The detail view is shown, not tapped: only a picture is drawn there.
    const auto& detailView = marker.detailCalloutAccessoryView();
    GtkWidget* detail = std::dynamic_pointer_cast<ImageView>(detailView) && !std::dynamic_pointer_cast<Button>(detailView)
                            ? calloutAccessory(view, annotation, detailView, true, images)
                            : nullptr;
    if (detail) gtk_box_append(GTK_BOX(middle), detail);
    gtk_box_append(GTK_BOX(card), middle);
    if (right) gtk_box_append(GTK_BOX(card), right);
    return card;
}

void tint(GtkWidget* button, const Color& color, bool selected) {
    const GdkRGBA rgba = toRgba(color);
    char* colour = gdk_rgba_to_string(&rgba);
    const std::string css = std::string("button { background: ") + colour +
                            "; color: white; border-radius: 14px; min-height: 20px; padding: 2px 8px; border: " +
                            (selected ? "3px solid white" : "1px solid white") + "; box-shadow: 0 1px 3px rgba(0,0,0,0.5); }";
    g_free(colour);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_add_provider(gtk_widget_get_style_context(button), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(provider);
}

// A click on a marker is the person tapping the pin: the map view selects the annotation.
ShumateMarker* annotationMarker(MapView& view, const std::shared_ptr<MapAnnotation>& annotation, Images& images) {
    auto marker = view.viewForAnnotation(annotation);
    GtkWidget* button = gtk_button_new();
    gtk_widget_set_name(button, "tq-map-marker");
    g_object_set_data(G_OBJECT(button), kPinOf, const_cast<MapAnnotation*>(annotation.get()));
    gtk_button_set_child(GTK_BUTTON(button), markerContent(marker.get(), *annotation, images));
    const bool selected = marker && marker->isSelected();
    tint(button, marker && marker->markerTintColor() ? *marker->markerTintColor() : Color{0.85, 0.2, 0.2, 1}, selected);
    if (auto title = annotation->title()) gtk_widget_set_tooltip_text(button, title->c_str());
    setAccessibleName(button, pinName(*annotation));
    std::weak_ptr<View> weakMap = view.weak_from_this();
    std::weak_ptr<MapAnnotation> weakAnnotation = annotation;
    onTap(button, [weakMap, weakAnnotation] {
        auto map = std::dynamic_pointer_cast<MapView>(weakMap.lock());
        auto pin = weakAnnotation.lock();
        if (map && pin) HeadlessMapBackend::tapAnnotation(*map, pin);
    });
    ShumateMarker* shumateMarker = shumate_marker_new();
    // Rounded as its balloon, the marker takes no click beside the balloon's corners, where a
    // person sees the pin under it.
    gtk_widget_add_css_class(GTK_WIDGET(shumateMarker), "tq-map-pin-holder");
    shumate_marker_set_child(shumateMarker, button);
    const LocationCoordinate at = annotation->coordinate();
    shumate_location_set_location(SHUMATE_LOCATION(shumateMarker), at.latitude, at.longitude);
    return shumateMarker;
}

// The callout of the selected pin, if it shows one, as a card over the map (or nothing). A callout
// made anew is brought whole into sight at the next placement.
void syncCallout(MapParts& parts, MapView& view, Images& images,
                 const std::vector<std::pair<std::shared_ptr<MapAnnotation>, GtkWidget*>>& pins) {
    if (parts.callout) gtk_box_remove(GTK_BOX(parts.stack), parts.callout);
    parts.callout = nullptr;
    parts.calloutPin = nullptr;
    parts.calloutAt.reset();
    for (const auto& annotation : view.selectedAnnotations()) {
        auto marker = view.viewForAnnotation(annotation);
        if (!marker || !marker->isCalloutShown() || annotation == view.userLocation()) continue;
        parts.callout = calloutCard(view, *marker, annotation, images);
        gtk_widget_set_name(parts.callout, "tq-map-callout");
        parts.calloutAt = annotation->coordinate();
        for (const auto& [pinned, widget] : pins) {
            if (pinned == annotation) parts.calloutPin = widget;
        }
        // Opened from its pin, the callout's button is reached from there, as on the web map.
        if (parts.calloutPin) readAfter(parts.callout, parts.calloutPin);
        gtk_box_append(GTK_BOX(parts.stack), parts.callout);
        parts.calloutToBring = true;
        return;
    }
}

// Everything the markers and callouts show, as one key.
std::string markersKey(MapView& view, Images& images) {
    std::string key;
    auto add = [&key](const auto&... parts) { ((key += partText(parts), key += '\x1f'), ...); };
    auto addAccessory = [&](const std::shared_ptr<View>& accessory) {
        if (!accessory || accessory->isHidden()) return add("none");
        if (auto* button = dynamic_cast<Button*>(accessory.get())) {
            return add(button->currentTitle(), button->isEnabled(),
                       button->currentImage() ? static_cast<const void*>(images.texture(*button->currentImage())) : nullptr);
        }
        if (auto* picture = dynamic_cast<ImageView*>(accessory.get())) {
            return add(picture->image() ? static_cast<const void*>(images.texture(*picture->image())) : nullptr);
        }
    };
    auto user = view.userLocation();
    for (const auto& annotation : view.annotations()) {
        if (annotation == user) continue;  // its dot moves on its own (syncUserDot)
        const LocationCoordinate at = annotation->coordinate();
        add(static_cast<const void*>(annotation.get()), at.latitude, at.longitude, annotation->title().value_or(""),
            annotation->subtitle().value_or(""));
        auto marker = view.viewForAnnotation(annotation);
        if (!marker) continue;
        const auto tint = marker->markerTintColor().value_or(Color{});
        add(marker->isSelected(), marker->isCalloutShown(), tint.red, tint.green, tint.blue, tint.alpha,
            marker->glyphImage() ? static_cast<const void*>(images.texture(*marker->glyphImage())) : nullptr);
        if (!marker->isCalloutShown()) continue;
        addAccessory(marker->leftCalloutAccessoryView());
        addAccessory(marker->detailCalloutAccessoryView());
        addAccessory(marker->rightCalloutAccessoryView());
    }
    return key;
}

// The dot of the visitor's position, where the map's user location is, while the map shows it.
void syncUserDot(MapParts& parts, MapView& view) {
    auto user = view.showsUserLocation() ? view.userLocation() : nullptr;
    if (!user) {
        if (parts.userDot) shumate_marker_layer_remove_marker(parts.markers, parts.userDot);
        parts.userDot = nullptr;
        return;
    }
    if (!parts.userDot) {
        parts.userDot = shumate_point_new();
        gtk_widget_set_name(GTK_WIDGET(parts.userDot), "tq-map-user-location");
        shumate_marker_layer_add_marker(parts.markers, parts.userDot);
    }
    shumate_location_set_location(SHUMATE_LOCATION(parts.userDot), user->coordinate().latitude, user->coordinate().longitude);
}

// The annotation whose pin has the keyboard focus, if one has: compared, never followed.
const MapAnnotation* focusedPin(GtkWidget* map) {
    GtkRoot* root = gtk_widget_get_root(map);
    for (GtkWidget* w = root ? gtk_root_get_focus(root) : nullptr; w && w != map; w = gtk_widget_get_parent(w)) {
        if (auto* pinned = g_object_get_data(G_OBJECT(w), kPinOf)) return static_cast<const MapAnnotation*>(pinned);
    }
    return nullptr;
}

void syncMarkers(MapParts& parts, MapView& view, Images& images) {
    std::string key = markersKey(view, images);
    if (key == parts.shownMarkers) return syncUserDot(parts, view);
    parts.shownMarkers = std::move(key);
    // The pins are made anew: the one a person pressed Return on keeps the focus.
    const MapAnnotation* focused = focusedPin(GTK_WIDGET(parts.map));
    shumate_marker_layer_remove_all(parts.markers);
    parts.userDot = nullptr;
    auto user = view.userLocation();
    std::vector<std::pair<std::shared_ptr<MapAnnotation>, GtkWidget*>> pins;
    for (const auto& annotation : view.annotations()) {
        if (annotation == user) continue;
        ShumateMarker* marker = annotationMarker(view, annotation, images);
        pins.emplace_back(annotation, shumate_marker_get_child(marker));
        shumate_marker_layer_add_marker(parts.markers, marker);
    }
    syncCallout(parts, view, images, pins);
    for (const auto& [pinned, widget] : pins) {
        if (focused && pinned.get() == focused) gtk_widget_grab_focus(widget);
    }
    syncUserDot(parts, view);
}

// Each polyline overlay with the stroke its renderer gives; one without a renderer stays undrawn.
void syncLines(MapParts& parts, MapView& view) {
    for (ShumatePathLayer* line : parts.lines) shumate_map_remove_layer(parts.map, SHUMATE_LAYER(line));
    parts.lines.clear();
    for (const auto& overlay : view.overlays()) {
        auto polyline = std::dynamic_pointer_cast<Polyline>(overlay);
        auto style = std::dynamic_pointer_cast<PolylineRenderer>(view.rendererForOverlay(overlay));
        if (!polyline || !style) continue;
        ShumatePathLayer* line = shumate_path_layer_new(parts.viewport);
        const GdkRGBA colour = toRgba(style->strokeColor().value_or(Color{0, 0.45, 1, 1}));
        shumate_path_layer_set_stroke_color(line, &colour);
        shumate_path_layer_set_stroke_width(line, style->lineWidth() > 0 ? style->lineWidth() : 3);
        for (const auto& point : polyline->coordinates()) {
            shumate_path_layer_add_node(line, SHUMATE_LOCATION(shumate_coordinate_new_full(point.latitude, point.longitude)));
        }
        shumate_map_insert_layer_behind(parts.map, SHUMATE_LAYER(line), SHUMATE_LAYER(parts.markers));
        parts.lines.push_back(line);
    }
}

// A click on the map away from the pins is the person tapping the map: the selected pin lets go
// and its callout closes. A drag that pans the map is no click.
void closeCalloutOnMapClick(GtkWidget* map, View& view) {
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_PRIMARY);
    auto* weakMap = new std::weak_ptr<View>(view.weak_from_this());
    g_signal_connect_data(
        click, "released",
        G_CALLBACK(+[](GtkGestureClick* gesture, int, double x, double y, gpointer data) {
            GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture));
            for (GtkWidget* w = gtk_widget_pick(widget, x, y, GTK_PICK_DEFAULT); w && w != widget; w = gtk_widget_get_parent(w)) {
                if (std::string(gtk_widget_get_name(w)) == "tq-map-marker") return;
            }
            auto map = std::dynamic_pointer_cast<MapView>(static_cast<std::weak_ptr<View>*>(data)->lock());
            if (map) HeadlessMapBackend::tapMap(*map);
        }),
        weakMap, +[](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<View>*>(data); }, GConnectFlags(0));
    gtk_widget_add_controller(map, GTK_EVENT_CONTROLLER(click));
    cancelClicksOnDrag(map);
}

// ---- Placement: where the map looks, in the room its covering views leave

// The parts of the map that the views laid over it cover, in the map's coordinates. They are
// placed by the same rules that place the map in its superview, at the size that superview has
// now: during a turn, the views after the map are not yet allocated their new places.
std::vector<Rect> coveredParts(const MapView& view, GtkWidget* stack) {
    const View* holder = view.superview();
    GtkWidget* own = gtk_widget_get_parent(stack);
    GtkWidget* holderWidget = own ? gtk_widget_get_parent(own) : nullptr;
    if (!holder || !holderWidget || view.coveringViews().empty()) return {};
    const auto layout = layoutContainer(
        *holder, Size{double(gtk_widget_get_width(holderWidget)), double(gtk_widget_get_height(holderWidget))});
    auto placed = [&](const View* v) -> std::optional<Rect> {
        for (const auto& placement : layout.children) {
            if (placement.child == v) return placement.rect;
        }
        return std::nullopt;
    };
    const auto mapRect = placed(&view);
    if (!mapRect) return {};
    std::vector<Rect> covered;
    for (const auto& weak : view.coveringViews()) {
        auto cover = weak.lock();
        if (!cover || cover->alpha() < 0.01) continue;
        if (auto rect = placed(cover.get())) {
            covered.emplace_back(rect->origin.x - mapRect->origin.x, rect->origin.y - mapRect->origin.y, rect->width(),
                                 rect->height());
        }
    }
    return covered;
}

LocationCoordinate viewportCentre(ShumateViewport* viewport) {
    return {shumate_location_get_latitude(SHUMATE_LOCATION(viewport)),
            shumate_location_get_longitude(SHUMATE_LOCATION(viewport))};
}

void moveViewport(MapParts& parts, LocationCoordinate centre, double zoom) {
    shumate_viewport_set_zoom_level(parts.viewport, zoom);
    shumate_location_set_location(SHUMATE_LOCATION(parts.viewport), centre.latitude, centre.longitude);
}

// The largest clear room for the region's shape.
Rect regionRoom(const CoordinateRegion& region, Size size, const std::vector<Rect>& covered) {
    const MapRect rect = mapRectForRegion(region);
    return clearRoom(Rect(0, 0, size.width, size.height), covered, rect.height > 0 ? rect.width / rect.height : 0);
}

// Where the region's span is fitted in its room: less room for the pins at its edges.
Rect fitIn(const Rect& room) {
    const Rect fit = inset(room, kPinRoom);
    return fit.width() < 1 || fit.height() < 1 ? room : fit;
}

// The view's region in `fit` at `zoom`, its centre at the room's centre.
void showRegion(MapParts& parts, const CoordinateRegion& region, Size size, const Rect& fit, double zoom) {
    const Point middle{fit.origin.x + fit.width() / 2, fit.origin.y + fit.height() / 2};
    moveViewport(parts, centreWith(region.center, middle, zoom, size), zoom);
}

// The callout and its pin around the pin's place, in pixels: how far it reaches each way.
struct CalloutReach {
    double halfWidth = 0, above = 0, below = 0;
};

CalloutReach calloutReach(const MapParts& parts) {
    GtkRequisition card, balloon{int(kPinSize.width), int(kPinSize.height)};
    gtk_widget_get_preferred_size(parts.callout, nullptr, &card);
    if (parts.calloutPin) gtk_widget_get_preferred_size(parts.calloutPin, nullptr, &balloon);
    return {std::max(card.width, balloon.width) / 2.0, double(kCalloutLift + card.height), balloon.height / 2.0};
}

// Moves the map by the least that shows the callout whole, with its pin, inside the map and off
// the covered parts.
void bringCalloutIntoSight(MapParts& parts, Size size, const std::vector<Rect>& covered) {
    if (!parts.callout || !parts.calloutAt) return;
    const double zoom = shumate_viewport_get_zoom_level(parts.viewport);
    const LocationCoordinate centre = viewportCentre(parts.viewport);
    const Point pin = pixelOf(*parts.calloutAt, centre, zoom, size);
    const CalloutReach reach = calloutReach(parts);
    const Rect area(pin.x - reach.halfWidth, pin.y - reach.above, 2 * reach.halfWidth, reach.above + reach.below);
    const Rect bounds(0, 0, size.width, size.height);
    // A margin around it where there is room for one, else none.
    std::vector<Rect> apart;
    for (const auto& c : covered) apart.push_back(inset(c, -kCalloutMargin / 2));
    auto found = moveIntoClearSight(area, inset(bounds, kCalloutMargin), apart);
    if (!found) found = moveIntoClearSight(area, bounds, covered);
    const Point move = found ? *found : moveInside(area, bounds);
    if (std::abs(move.x) < 0.5 && std::abs(move.y) < 0.5) return;
    // What lies at the middle moves with the callout.
    moveViewport(parts, centreWith(centre, {size.width / 2 + move.x, size.height / 2 + move.y}, zoom, size), zoom);
}

std::shared_ptr<MapParts> partsOfStack(GtkWidget* stack);

// A pin the keyboard's focus reaches where the map's edges cut it, or where the map's buttons lie
// over it, comes whole into the room they leave: the map moves by the least that shows it there.
void panIntoSight(GtkWidget* stack, const graphene_rect_t& area) {
    auto parts = partsOfStack(stack);
    auto view = parts ? parts->view.lock() : nullptr;
    if (!view) return;
    const Size size{double(gtk_widget_get_width(stack)), double(gtk_widget_get_height(stack))};
    const Rect shown(area.origin.x, area.origin.y, area.size.width, area.size.height);
    const Rect bounds(0, 0, size.width, size.height);
    const auto covered = coveredParts(*view, stack);
    auto found = moveIntoClearSight(shown, inset(bounds, kCalloutMargin), covered);
    if (!found) found = moveIntoClearSight(shown, bounds, covered);
    const Point move = found ? *found : moveInside(shown, bounds);
    if (std::abs(move.x) < 0.5 && std::abs(move.y) < 0.5) return;
    const double zoom = shumate_viewport_get_zoom_level(parts->viewport);
    const LocationCoordinate centre = viewportCentre(parts->viewport);
    moveViewport(*parts, centreWith(centre, {size.width / 2 + move.x, size.height / 2 + move.y}, zoom, size), zoom);
}

// The highest zoom, `zoom` at most, at which the region's span fits in `fit` while the callout
// over its pin fits in `room` (both clear of the covered parts): a callout far from the region,
// or taller than the room its pin leaves above, has the region drawn smaller rather than pushed
// off the room. A callout that does not fit even so is brought into sight on its own.
double zoomWithCallout(const MapParts& parts, const CoordinateRegion& region, const Rect& fit, const Rect& room,
                       double zoom) {
    if (!parts.callout || !parts.calloutAt) return zoom;
    const MapRect rect = mapRectForRegion(region);
    const MapPoint centre = mapPointForCoordinate(region.center), pin = mapPointForCoordinate(*parts.calloutAt);
    const CalloutReach reach = calloutReach(parts);
    // Along one axis: whether one move puts the span [spanLow, spanHigh] inside [fitLow, fitHigh]
    // and the callout's [reachLow, reachHigh] inside [roomLow, roomHigh].
    auto together = [](double spanLow, double spanHigh, double fitLow, double fitHigh, double reachLow,
                       double reachHigh, double roomLow, double roomHigh) {
        return std::max(fitLow - spanLow, roomLow - reachLow) <= std::min(fitHigh - spanHigh, roomHigh - reachHigh);
    };
    auto fits = [&](double z) {
        const double k = pixelsPerMapPoint(z);
        const double x = (pin.x - centre.x) * k, y = (pin.y - centre.y) * k;
        return together((rect.origin.x - centre.x) * k, (rect.origin.x + rect.width - centre.x) * k, fit.origin.x,
                        fit.origin.x + fit.width(), x - reach.halfWidth, x + reach.halfWidth, room.origin.x,
                        room.origin.x + room.width()) &&
               together((rect.origin.y - centre.y) * k, (rect.origin.y + rect.height - centre.y) * k, fit.origin.y,
                        fit.origin.y + fit.height(), y - reach.above, y + reach.below, room.origin.y,
                        room.origin.y + room.height());
    };
    if (fits(zoom) || !fits(0)) return zoom;
    double low = 0, high = zoom;
    for (int step = 0; step < 24; ++step) {
        const double middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

// Before the map is allocated: where it looks, once it knows its size and what covers it. While
// the map shows the view's region (no person has moved it since), a callout made anew is shown
// together with that region; after a person's move, it is only brought into sight.
void placeMap(MapParts& parts, GtkWidget* stack, int width, int height) {
    auto view = parts.view.lock();
    if (!view || width <= 0 || height <= 0) return;
    const Size size{double(width), double(height)};
    auto covered = coveredParts(*view, stack);
    if (size != parts.shownSize || covered != parts.shownCovered) {
        parts.shownSize = size;
        parts.shownCovered = covered;
        parts.regionToShow = true;
    }
    if (parts.calloutToBring && parts.showingRegion) parts.regionToShow = true;
    parts.placing = true;
    if (parts.regionToShow) {
        const CoordinateRegion& region = view->region();
        const Rect room = regionRoom(region, size, covered), fit = fitIn(room);
        showRegion(parts, region, size, fit,
                   zoomWithCallout(parts, region, fit, inset(room, kCalloutMargin), zoomForRegion(region, fit.size)));
        parts.showingRegion = true;
    }
    if (parts.regionToShow || parts.calloutToBring) bringCalloutIntoSight(parts, size, covered);
    parts.regionToShow = parts.calloutToBring = false;
    parts.placing = false;
}

std::shared_ptr<MapParts> partsOfStack(GtkWidget* stack) {
    auto* held = static_cast<std::weak_ptr<MapParts>*>(g_object_get_data(G_OBJECT(stack), "tq-map-parts"));
    return held ? held->lock() : nullptr;
}

// The map fills the stack; the callout stands above its pin, centred on it, and follows it as the
// map moves.
void allocateStack(GtkWidget* stack, int width, int height, int) {
    auto parts = partsOfStack(stack);
    if (parts) placeMap(*parts, stack, width, height);
    GtkWidget* map = gtk_widget_get_first_child(stack);
    if (map) gtk_widget_allocate(map, width, height, -1, nullptr);
    if (!parts || !parts->callout || !parts->calloutAt) return;
    double x = 0, y = 0;
    shumate_viewport_location_to_widget_coords(parts->viewport, GTK_WIDGET(parts->map), parts->calloutAt->latitude,
                                               parts->calloutAt->longitude, &x, &y);
    GtkRequisition size;
    gtk_widget_get_preferred_size(parts->callout, nullptr, &size);
    const graphene_point_t at = GRAPHENE_POINT_INIT(float(std::lround(x - size.width / 2.0)),
                                                    float(std::lround(y - kCalloutLift - size.height)));
    gtk_widget_allocate(parts->callout, size.width, size.height, -1, gsk_transform_translate(nullptr, &at));
}

void measureStack(GtkWidget* stack, GtkOrientation orientation, int forSize, int* minimum, int* natural,
                  int* minimumBaseline, int* naturalBaseline) {
    *minimum = *natural = 0;
    *minimumBaseline = *naturalBaseline = -1;
    if (GtkWidget* map = gtk_widget_get_first_child(stack)) {
        gtk_widget_measure(map, orientation, forSize, minimum, natural, nullptr, nullptr);
    }
}

// The markers and the callout are drawn by the map itself, so the marker views are not mirrored
// as widgets.
class MapViewRenderer : public Renderer {
public:
    const char* kind() const override { return "MapView"; }
    bool mirrorsSubviews(const View&) const override { return false; }
    void create(Node& node, View& view, Mirror&) const override {
        auto parts = std::make_shared<MapParts>();
        parts->view = std::static_pointer_cast<MapView>(view.shared_from_this());
        parts->map = shumate_map_new();
        parts->viewport = shumate_map_get_viewport(parts->map);
        ShumateMapSource* source = projectionOnlySource();
        shumate_viewport_set_reference_map_source(parts->viewport, source);
        g_object_unref(source);
        shumate_viewport_set_min_zoom_level(parts->viewport, 0);
        shumate_viewport_set_max_zoom_level(parts->viewport, guint(kMaxZoom));
        parts->markers = shumate_marker_layer_new_full(parts->viewport, GTK_SELECTION_NONE);
        shumate_map_add_layer(parts->map, SHUMATE_LAYER(parts->markers));
        gtk_widget_set_name(GTK_WIDGET(parts->map), "tq-map");
        parts->stack = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_set_layout_manager(parts->stack, gtk_custom_layout_new(nullptr, measureStack, allocateStack));
        g_object_set_data_full(G_OBJECT(parts->stack), "tq-map-parts", new std::weak_ptr<MapParts>(parts),
                               +[](gpointer data) { delete static_cast<std::weak_ptr<MapParts>*>(data); });
        gtk_box_append(GTK_BOX(parts->stack), GTK_WIDGET(parts->map));
        // Pins and the callout belong to the map: what lies past its edges is not drawn over the
        // bars and buttons around it.
        gtk_widget_set_overflow(parts->stack, GTK_OVERFLOW_HIDDEN);
        gtk_widget_set_overflow(GTK_WIDGET(parts->map), GTK_OVERFLOW_HIDDEN);
        setBringsIntoSight(parts->stack, panIntoSight);
        closeCalloutOnMapClick(GTK_WIDGET(parts->map), view);
        // The callout moves with the map, whoever moves it.
        g_signal_connect_data(parts->viewport, "notify", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                                  auto held = static_cast<std::weak_ptr<MapParts>*>(data)->lock();
                                  if (!held || held->placing) return;
                                  held->showingRegion = false;  // a person moved the map
                                  if (held->callout) gtk_widget_queue_allocate(held->stack);
                              }),
                              new std::weak_ptr<MapParts>(parts),
                              +[](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<MapParts>*>(data); },
                              GConnectFlags(0));
        viewWidgetSetContent(node.widget, parts->stack);
        node.parts = parts;
    }
    void sync(Node& node, View& view, Mirror& mirror) const override {
        auto& map = static_cast<MapView&>(view);
        auto& parts = partsOf<MapParts>(node);
        if (parts.shownRegion != map.region()) {
            parts.shownRegion = map.region();
            parts.regionToShow = true;
        }
        syncLines(parts, map);
        syncMarkers(parts, map, mirror.images());
        if (parts.regionToShow || parts.calloutToBring) gtk_widget_queue_allocate(parts.stack);
    }
};

}  // namespace

const Renderer& mapViewRenderer() {
    static const MapViewRenderer r;
    return r;
}

}  // namespace tq::desktop

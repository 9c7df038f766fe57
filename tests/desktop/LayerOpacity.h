#pragma once

// Check 1 of the window walk: every layer drawn over another hides what lies beneath it, whoever
// draws it, in every part of it (its header, the gaps between its rows). A layer is found by what it is, not by its name, so that a new one is held to the rule
// the day it appears:
//   - a widget an overlay draws over its child: the window's stage (dialogs, the progress overlay,
//     a popover's arrow, the video player's controls, the keyboard's toolbar) and any overlay
//     inside a screen (the map's callout);
//   - a popover GTK draws for a widget (a row's swipe actions);
//   - a screen presented over another and drawn by the mirror (a popover's card among them);
//   - a panel: a view that paints a ground of its own, holds views, and lies over content drawn
//     before it.
// A dimmed backdrop (a dialog's, or a view whose ground is translucent black) lets the screen show
// through on purpose, as much as its alpha says; what it holds must not.

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "WindowClassChecks.h"

namespace tq::test {

// The rounding of a layer's corners, where its style decides it.
constexpr double kLayerCornerRadius = 16;

// One layer over another: what to call it, its widget, the least alpha it must draw its frame
// with, and whether it is drawn freely in a shape of its own rather than filling its frame.
struct Layer {
    std::string name;
    GtkWidget* widget = nullptr;
    double alpha = 1.0;
    bool shaped = false;
    double cornerRadius = kLayerCornerRadius;
};

// Panels that let what lies beneath show a little, on purpose, by the alpha their screens give them.
inline double intendedPanelAlpha(const View& view) {
    static const std::map<std::string, double> alphas = {
        {"popUpHow", 0.9},  // the web map's help panel
    };
    auto it = alphas.find(view.identifier());
    return it == alphas.end() ? 1.0 : it->second;
}

// A dimmed backdrop's least alpha: it dims the screen, it does not hide it.
constexpr double kBackdropAlpha = 0.4;

inline bool hasCssClass(GtkWidget* widget, const char* name) { return gtk_widget_has_css_class(widget, name); }

// A widget's own name as its code gives it ("tq-..."), else its first such style class, else its kind.
inline std::string layerWidgetName(GtkWidget* widget) {
    const std::string name = gtk_widget_get_name(widget);
    if (name.rfind("tq-", 0) == 0) return name;
    char** classes = gtk_widget_get_css_classes(widget);
    std::string found;
    for (char** c = classes; c && *c && found.empty(); ++c) {
        if (std::string(*c).rfind("tq-", 0) == 0) found = *c;
    }
    g_strfreev(classes);
    return found.empty() ? G_OBJECT_TYPE_NAME(widget) : found;
}

inline bool shownWidget(GtkWidget* widget) {
    return widget && gtk_widget_get_mapped(widget) && gtk_widget_get_child_visible(widget) &&
           gtk_widget_get_opacity(widget) > 0.01;
}

// Widgets drawn over others by GTK's own means: the overlays' children over their main child, and
// popovers (by the card that holds their content).
inline void addWidgetLayers(desktop::Mirror& mirror, GtkWidget* stage, std::vector<Layer>& layers) {
    std::function<void(GtkWidget*)> visit = [&](GtkWidget* w) {
        if (!shownWidget(w)) return;
        if (GTK_IS_POPOVER(w)) {
            GtkWidget* card = gtk_widget_get_first_child(w);
            while (card && std::string(gtk_widget_get_css_name(card)) != "contents") card = gtk_widget_get_next_sibling(card);
            auto anchor = owningView(mirror, gtk_widget_get_parent(w));
            const std::string name = "popover " + layerWidgetName(w) + (anchor ? " on " + viewName(*anchor) : "");
            if (shownWidget(card)) layers.push_back({name, card});
        }
        if (GTK_IS_OVERLAY(w)) {
            GtkWidget* main = gtk_overlay_get_child(GTK_OVERLAY(w));
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) {
                if (c == main || !shownWidget(c)) continue;
                if (hasCssClass(c, "tq-backdrop")) {
                    layers.push_back({"backdrop", c, kBackdropAlpha});
                    for (GtkWidget* held = gtk_widget_get_first_child(c); held; held = gtk_widget_get_next_sibling(held)) {
                        if (shownWidget(held)) layers.push_back({layerWidgetName(held) + " on the backdrop", held});
                    }
                    continue;
                }
                Layer layer{layerWidgetName(c), c, 1.0, GTK_IS_DRAWING_AREA(c)};
                if (gpointer radius = g_object_get_data(G_OBJECT(c), desktop::kCornerRadiusKey)) {
                    layer.cornerRadius = GPOINTER_TO_INT(radius);
                }
                layers.push_back(layer);
            }
        }
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) visit(c);
    };
    visit(stage);
}

// Screens presented over others and drawn by the mirror (alerts and share sheets are the dialogs).
inline void addPresentedScreens(desktop::Mirror& mirror, std::vector<Layer>& layers) {
    std::function<void(ViewController&)> visit = [&](ViewController& screen) {
        if (screen.presentingViewController() && screen.isViewLoaded() && !mirror.isDrawnByPresenter(screen.view())) {
            GtkWidget* widget = mirror.widgetFor(screen.view());
            // Named by its screen when its view has no outlet of its own.
            const std::string name = screen.view().identifier().empty() ? kindName(typeid(screen)) : viewName(screen.view());
            if (shownWidget(widget)) layers.push_back({name, widget, 1.0, false, screen.view().cornerRadius()});
        }
        for (const auto& child : screen.children()) visit(*child);
        auto presented = screen.presentedViewController();
        if (presented && presented->presentingViewController().get() == &screen) visit(*presented);
    };
    if (auto root = mirror.window().rootViewController()) visit(*root);
}

// A panel lies over what was drawn before it when that covers at least this share of it.
constexpr double kPanelOverShare = 0.25;

// Views that paint a ground of their own, hold views, and lie over content drawn before them (not
// over what holds them): a card, a help page, a hint.
inline void addPanels(desktop::Mirror& mirror, GtkWidget* stage, std::vector<Layer>& layers) {
    struct Drawn {
        const View* view;
        Area area;
    };
    std::vector<Drawn> drawn;  // in drawing order
    std::function<void(View&)> visit = [&](View& view) {
        GtkWidget* w = mirror.widgetFor(view);
        if (!w || !shownWidget(w) || view.isHidden() || view.alpha() < 0.01) return;
        const Area area = areaOf(w, stage);
        const auto& ground = view.backgroundColor();
        const bool paints = ground && ground->alpha > 0.01;
        if (paints && !view.subviews().empty() && area.width >= 1 && area.height >= 1) {
            double under = 0;
            for (const auto& before : drawn) {
                if (view.isDescendant(*before.view)) continue;  // what holds the panel
                const Area both = intersection(area, before.area);
                under = std::max(under, both.width * both.height);
            }
            // A ground of translucent black dims what lies beneath on purpose: a backdrop.
            const bool dims = ground->red == 0 && ground->green == 0 && ground->blue == 0 && ground->alpha < 1;
            const double alpha = dims ? ground->alpha * view.alpha() : intendedPanelAlpha(view);
            if (under >= kPanelOverShare * area.width * area.height) {
                layers.push_back({viewName(view), w, alpha, false, view.cornerRadius()});
            }
        }
        const bool shows = paints || view.drawsContent() || view.subviews().empty();
        if (shows) drawn.push_back({&view, area});
        if (!view.drawsSubviews()) return;
        for (const auto& child : view.subviews()) visit(*child);
    };
    visit(mirror.window());
}

// Every layer drawn over another in the window now, each once.
inline std::vector<Layer> layersOverOthers(desktop::DesktopWindow& window) {
    auto& mirror = window.mirror();
    GtkWidget* stage = gtk_widget_get_parent(mirror.rootWidget());
    std::vector<Layer> found;
    addWidgetLayers(mirror, stage, found);
    addPresentedScreens(mirror, found);
    addPanels(mirror, stage, found);
    std::vector<Layer> layers;
    std::set<GtkWidget*> seen;
    for (auto& layer : found) {
        if (seen.insert(layer.widget).second) layers.push_back(std::move(layer));
    }
    return layers;
}

// Whether a pixel lies inside a frame whose corners are rounded by `radius`, a pixel's antialiasing
// left out.
inline bool insideRoundedFrame(int x, int y, int width, int height, double radius) {
    radius = std::min({radius, width / 2.0, height / 2.0});
    if (radius <= 0) return true;
    const double px = x + 0.5, py = y + 0.5;
    const double cx = std::clamp(px, radius, width - radius), cy = std::clamp(py, radius, height - radius);
    return std::hypot(px - cx, py - cy) <= radius - 1;
}

// A shape's antialiased rim: this many pixels at each end of a row or a column are not looked at.
constexpr int kShapeRim = 2;
// A frame's antialiased edge: this many pixels along each side are not looked at.
constexpr int kFrameRim = 1;
// What counts as drawn at all in a shape of its own.
constexpr int kDrawnAlpha = 8;

// What of a layer drawn alone shows what lies beneath it: its pixels drawn with less than its
// alpha, among those looked at, and the box round them (in the layer's own pixels).
struct SeeThrough {
    long pixels = 0;
    long looked = 0;
    int left = 0, top = 0, right = -1, bottom = -1;
    double share() const { return looked ? double(pixels) / double(looked) : 0; }
};

// A frame is looked at whole, its rounded corners and the antialiased rim of its edges left out:
// its header, the gaps between its rows and every other part of it. A shape is looked at between
// the first and the last pixel it draws on each row and on each column, less its rim.
inline SeeThrough seeThrough(const Pixels& alone, double alpha, bool shaped, double cornerRadius) {
    SeeThrough seen;
    if (alone.empty()) return seen;
    const int least = int(std::floor(alpha * 255)) - 8;
    std::vector<char> inside(std::size_t(alone.width) * alone.height, !shaped);
    if (shaped) {
        auto drawnAt = [&](int x, int y) { return alone.at(x, y)[3] >= kDrawnAlpha; };
        for (int y = 0; y < alone.height; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < alone.width; ++x) {
                if (drawnAt(x, y)) last = x, first = first < 0 ? x : first;
            }
            for (int x = first + kShapeRim; first >= 0 && x <= last - kShapeRim; ++x) inside[std::size_t(y) * alone.width + x] = 1;
        }
        for (int x = 0; x < alone.width; ++x) {
            int first = -1, last = -1;
            for (int y = 0; y < alone.height; ++y) {
                if (drawnAt(x, y)) last = y, first = first < 0 ? y : first;
            }
            for (int y = first + kShapeRim; first >= 0 && y <= last - kShapeRim; ++y) inside[std::size_t(y) * alone.width + x] = 1;
        }
    }
    seen.left = alone.width;
    seen.top = alone.height;
    for (int y = 0; y < alone.height; ++y) {
        for (int x = 0; x < alone.width; ++x) {
            if (!inside[std::size_t(y) * alone.width + x]) continue;
            if (!shaped) {
                if (x < kFrameRim || y < kFrameRim || x >= alone.width - kFrameRim || y >= alone.height - kFrameRim) continue;
                if (!insideRoundedFrame(x, y, alone.width, alone.height, cornerRadius)) continue;
            }
            ++seen.looked;
            if (alone.at(x, y)[3] >= least) continue;
            ++seen.pixels;
            seen.left = std::min(seen.left, x), seen.right = std::max(seen.right, x);
            seen.top = std::min(seen.top, y), seen.bottom = std::max(seen.bottom, y);
        }
    }
    return seen;
}

// A shape drawn freely shows a little of what lies beneath along its antialiased outline; more is
// a hole. A frame, its rim left out, shows nothing: a line of one pixel between two rows is a fault.
constexpr double kSeeThroughTolerance = 0.005;
constexpr long kSeeThroughPixels = 8;

inline std::vector<Fault> seeThroughFaults(desktop::DesktopWindow& window) {
    std::vector<Fault> faults;
    for (const auto& layer : layersOverOthers(window)) {
        const Pixels alone = renderAlone(layer.widget);
        if (alone.empty()) {
            faults.push_back({"opaque", layer.name, "shown over what lies beneath it but draws nothing"});
            continue;
        }
        const SeeThrough seen = seeThrough(alone, layer.alpha, layer.shaped, layer.cornerRadius);
        const bool hole = layer.shaped ? seen.share() > kSeeThroughTolerance : seen.pixels > kSeeThroughPixels;
        if (!hole) continue;
        const Area at = areaOf(layer.widget, window.mirror().rootWidget());
        const Area where{at.x + seen.left, at.y + seen.top, double(seen.right - seen.left + 1), double(seen.bottom - seen.top + 1)};
        faults.push_back({"opaque", layer.name,
                          std::to_string(int(std::lround(seen.share() * 100))) + "% of its frame " + describe(at) +
                              " shows what lies beneath it (" + std::to_string(seen.pixels) + " pixels within " +
                              describe(where) + ")"});
    }
    return faults;
}

}  // namespace tq::test

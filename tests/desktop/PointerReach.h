#pragma once

// Check 8 of the window walk, pointer reach, with real pointer events: the X server's test
// extension moves the pointer, turns its wheel and presses its buttons, so that every event takes
// a person's way through the X server, GDK, GTK's picking, the nested scrolled windows and their
// controllers.
//   - The wheel turned over any part of a scrolling screen or list a person can scroll now (a row,
//     a picture, a table or view inside it that does not scroll by itself) moves it, and turned
//     on, brings it to its end.
//   - A drag that starts on a row or a button and moves past the pointer's slack opens nothing.
//   - A button takes clicks only where it is drawn, grown to a fingertip's size at most.
//   - Every control takes a click everywhere it is drawn, unless something a person sees lies over
//     it there: nothing that draws nothing (an empty view, a clear bar) takes its clicks.

#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "KeyboardReach.h"
#include "KnownFaults.h"
#include "WindowClassChecks.h"
#include "desktop/input/PointerInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace tq::test {

// The smallest area a finger can aim at: a control drawn smaller may take clicks up to this size.
constexpr double kFingertip = 44;
// How far past what it draws a control may take clicks: the clear rim of its picture.
constexpr double kRim = 8;

// One step of a person's hand on the mouse, at a point of the window's stage.
struct PointerStep {
    enum class Kind { move, press, release, wheelDown };
    Kind kind;
    double x = 0, y = 0;
    int turns = 1;
};
inline PointerStep moveTo(double x, double y) { return {PointerStep::Kind::move, x, y}; }
inline PointerStep press() { return {PointerStep::Kind::press}; }
inline PointerStep release() { return {PointerStep::Kind::release}; }
inline PointerStep wheelDown(int turns = 1) { return {PointerStep::Kind::wheelDown, 0, 0, turns}; }

// Sends pointer events through the X server (its test extension, as xdotool does), and knows
// when GTK has handled them: each batch ends with a move of the pointer to a mark of its own, and
// a watcher of the window's motion sees the pointer arrive there after everything sent before it.
class PointerEvents {
public:
    explicit PointerEvents(DesktopFixture& app) : app_(app), window_(GTK_WIDGET(app.desktop->gtkWindow())) {
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
        GdkDisplay* display = gtk_widget_get_display(window_);
        if (surface && GDK_IS_X11_SURFACE(surface) && GDK_IS_X11_DISPLAY(display)) {
            xdisplay_ = gdk_x11_display_get_xdisplay(display);
            int event = 0, error = 0, major = 0, minor = 0;
            if (!XTestQueryExtension(xdisplay_, &event, &error, &major, &minor)) xdisplay_ = nullptr;
            xwindow_ = gdk_x11_surface_get_xid(surface);
        }
        motion_ = gtk_event_controller_motion_new();
        gtk_event_controller_set_propagation_phase(motion_, GTK_PHASE_CAPTURE);
        g_signal_connect(motion_, "motion", G_CALLBACK(onMotion), this);
        gtk_widget_add_controller(window_, motion_);
    }
    ~PointerEvents() { gtk_widget_remove_controller(window_, motion_); }
    PointerEvents(const PointerEvents&) = delete;
    PointerEvents& operator=(const PointerEvents&) = delete;

    bool usable() const { return xdisplay_ != nullptr; }

    // Sends `steps`, then waits until GTK has handled every event they made and, if `draw`, the
    // window has drawn what they changed; false when it had not within the bound.
    bool send(std::vector<PointerStep> steps, bool draw = true) {
        GtkWidget* stage = gtk_window_get_child(GTK_WINDOW(window_));
        mark_ = mark_ == 3 ? 6 : 3;  // never where the pointer already is
        steps.push_back(moveTo(mark_, mark_));
        seen_.reset();
        for (const auto& step : steps) {
            switch (step.kind) {
                case PointerStep::Kind::move: {
                    const auto [x, y] = onScreen(stage, step.x, step.y);
                    XTestFakeMotionEvent(xdisplay_, -1, x, y, 0);
                    break;
                }
                case PointerStep::Kind::press: XTestFakeButtonEvent(xdisplay_, 1, True, 0); break;
                case PointerStep::Kind::release: XTestFakeButtonEvent(xdisplay_, 1, False, 0); break;
                case PointerStep::Kind::wheelDown:
                    for (int i = 0; i < step.turns; ++i) {
                        XTestFakeButtonEvent(xdisplay_, 5, True, 0);
                        XTestFakeButtonEvent(xdisplay_, 5, False, 0);
                    }
                    break;
            }
        }
        XFlush(xdisplay_);
        const auto [markX, markY] = inWindow(stage, mark_, mark_);
        const bool arrived = app_.waitFor([&, markX = markX, markY = markY] {
            return seen_ && std::abs(seen_->first - markX) < 1.5 && std::abs(seen_->second - markY) < 1.5;
        }, 5.0);
        if (draw) app_.turn();
        return arrived;
    }

private:
    static void onMotion(GtkEventControllerMotion*, double x, double y, gpointer self) {
        static_cast<PointerEvents*>(self)->seen_ = {x, y};
    }

    // The point (x, y) of `stage` in the window's own coordinates, as its motion watcher hears it.
    std::pair<double, double> inWindow(GtkWidget* stage, double x, double y) const {
        const graphene_point_t in = GRAPHENE_POINT_INIT(float(x), float(y));
        graphene_point_t out = in;
        if (!gtk_widget_compute_point(stage, window_, &in, &out)) out = in;
        return {out.x, out.y};
    }

    // The point (x, y) of `stage` on the X screen.
    std::pair<int, int> onScreen(GtkWidget* stage, double x, double y) const {
        const auto [wx, wy] = inWindow(stage, x, y);
        double sx = 0, sy = 0;
        gtk_native_get_surface_transform(GTK_NATIVE(window_), &sx, &sy);
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(xdisplay_, xwindow_, DefaultRootWindow(xdisplay_), int(std::lround(wx + sx)),
                              int(std::lround(wy + sy)), &rootX, &rootY, &child);
        return {rootX, rootY};
    }

    DesktopFixture& app_;
    GtkWidget* window_;
    Display* xdisplay_ = nullptr;
    ::Window xwindow_ = 0;
    GtkEventController* motion_ = nullptr;
    std::optional<std::pair<double, double>> seen_;
    int mark_ = 3;
};

// The view a widget stands for or lies in, named as a fault names it.
inline std::string pointedName(desktop::Mirror& mirror, GtkWidget* widget) {
    if (auto view = owningView(mirror, widget)) return viewName(*view);
    return G_OBJECT_TYPE_NAME(widget);
}

// ---------------------------------------------------------------------------------------------
// The wheel

// Whether `widget` lies in a scroll view inside `outer` that scrolls by itself: scrolling on and
// something to scroll. The wheel over it is that view's.
inline bool inInnerScroller(desktop::Mirror& mirror, GtkWidget* widget, GtkWidget* outer) {
    for (GtkWidget* w = widget; w && w != outer; w = gtk_widget_get_parent(w)) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(mirror.viewFor(w));
        if (!scroll || !scroll->isScrollEnabled()) continue;
        GtkWidget* scrolled = scrolledWindowOf(mirror, *scroll);
        if (!scrolled) continue;
        for (GtkAdjustment* a : {gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled)),
                                 gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scrolled))}) {
            if (gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a) > 1) return true;
        }
    }
    return false;
}

// Whether `widget` has a controller that may take the wheel's events for itself: GTK hands them
// to no other kind.
inline bool hearsTheWheel(GtkWidget* widget) {
    bool hears = false;
    GListModel* controllers = gtk_widget_observe_controllers(widget);
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !hears; ++i) {
        auto* controller = GTK_EVENT_CONTROLLER(g_list_model_get_item(controllers, i));
        hears = (GTK_IS_EVENT_CONTROLLER_SCROLL(controller) || GTK_IS_EVENT_CONTROLLER_LEGACY(controller)) &&
                gtk_event_controller_get_propagation_phase(controller) != GTK_PHASE_NONE;
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return hears;
}

// A point of a scroll view where the wheel is tried, and what lies under it.
struct WheelPoint {
    double x = 0, y = 0;
    std::string over;
};

// One point for each way the wheel can go where the scroll view is in sight, sampled on a grid: the
// widgets that hear the wheel between what the pointer is over and the scroll view (a table or a
// slider inside it, its scroll bar, or none) decide where the wheel's events go.
inline std::vector<WheelPoint> wheelPoints(desktop::Mirror& mirror, GtkWidget* stage, GtkWidget* scrollWidget,
                                           GtkWidget* scrolled) {
    const Area seen = unclippedArea(scrolled, stage, false);
    constexpr double kStep = 16;
    std::map<std::string, WheelPoint> byKind;
    std::vector<std::string> order;
    for (double y = seen.y + 3; y < seen.bottom() - 2; y += kStep) {
        for (double x = seen.x + 3; x < seen.right() - 2; x += kStep) {
            GtkWidget* picked = gtk_widget_pick(stage, x, y, GTK_PICK_DEFAULT);
            if (!picked || !isAncestorOrSelf(scrollWidget, picked)) continue;  // under something else
            if (inInnerScroller(mirror, picked, scrollWidget)) continue;
            std::string kind;
            for (GtkWidget* w = picked; w && w != scrollWidget; w = gtk_widget_get_parent(w)) {
                if (hearsTheWheel(w)) kind += std::to_string(reinterpret_cast<std::uintptr_t>(w)) + "<";
            }
            if (byKind.emplace(kind, WheelPoint{x, y, pointedName(mirror, picked)}).second) order.push_back(kind);
        }
    }
    std::vector<WheelPoint> points;
    for (const auto& kind : order) points.push_back(byKind[kind]);
    return points;
}

// Wheel turns in quick succession set the content gliding, frame after frame: waits for it to come
// to rest, or to its end.
inline void settleScroll(DesktopFixture& app, GtkAdjustment* v) {
    double last = -1;
    for (int frame = 0; frame < 200 && std::abs(gtk_adjustment_get_value(v) - last) > 0.01; ++frame) {
        last = gtk_adjustment_get_value(v);
        app.turn();
    }
}

// Scrolls `scrolled` to `value` as a test does, stopping first the glide quick wheel turns leave
// it in (which would carry it back).
inline void scrollTo(DesktopFixture& app, GtkWidget* scrolled, double value) {
    const bool kinetic = gtk_scrolled_window_get_kinetic_scrolling(GTK_SCROLLED_WINDOW(scrolled));
    gtk_scrolled_window_set_kinetic_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
    gtk_scrolled_window_set_kinetic_scrolling(GTK_SCROLLED_WINDOW(scrolled), kinetic);
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    if (std::abs(gtk_adjustment_get_value(v) - value) < 0.01) return;
    gtk_adjustment_set_value(v, value);
    app.turn();
}

// Tries the wheel over each kind of thing a scroll view shows, from its top; then turns it on
// over the middle until the view stops, which must be its end.
inline std::vector<Fault> wheelFaults(DesktopFixture& app, PointerEvents& pointer, ScrollView& scroll) {
    auto& mirror = app.mirror();
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
    GtkWidget* scrollWidget = mirror.widgetFor(scroll);
    GtkWidget* scrolled = scrolledWindowOf(mirror, scroll);
    if (!scrollWidget || !scrolled || !gtk_widget_get_mapped(scrolled)) return {};
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    auto end = [&] { return gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v); };
    if (end() < 1) return {};  // nothing to scroll
    const double start = gtk_adjustment_get_value(v);
    const std::string name = viewName(scroll);
    std::vector<Fault> faults;
    scrollTo(app, scrolled, 0);
    double notch = 0;  // how far one turn of the wheel scrolls
    std::optional<WheelPoint> moving;
    for (const auto& point : wheelPoints(mirror, stage, scrollWidget, scrolled)) {
        // GTK moves the adjustment as it handles the turn; the frame can wait for the way back.
        if (!pointer.send({moveTo(point.x, point.y), wheelDown()}, false)) {
            faults.push_back({"pointer", name, "the wheel's events did not reach the window"});
            break;
        }
        // A turn over the scroll bar glides a page along, frame after frame.
        if (gtk_adjustment_get_value(v) < 0.5) app.waitFor([&] { return gtk_adjustment_get_value(v) >= 0.5; }, 0.5);
        const double moved = gtk_adjustment_get_value(v);
        if (moved < 0.5) {
            faults.push_back({"pointer", name + ": the wheel over " + point.over,
                              "does not scroll it: the wheel at " + std::to_string(int(point.x)) + "," +
                                  std::to_string(int(point.y)) + " left it at its top"});
        } else {
            notch = std::max(notch, moved);
            if (!moving) moving = point;
        }
        scrollTo(app, scrolled, 0);
    }
    if (moving && notch > 0) {
        // Over the middle of what it shows if the wheel scrolls it there, else where it did.
        const Area seen = unclippedArea(scrolled, stage, false);
        WheelPoint at = *moving;
        GtkWidget* middle = gtk_widget_pick(stage, seen.x + seen.width / 2, seen.y + seen.height / 2, GTK_PICK_DEFAULT);
        if (middle && isAncestorOrSelf(scrollWidget, middle) && !inInnerScroller(mirror, middle, scrollWidget)) {
            at = {seen.x + seen.width / 2, seen.y + seen.height / 2, pointedName(mirror, middle)};
        }
        // A list lengthens as it makes the rows that come in sight: turned on while it moves.
        double before = -1;
        for (int round = 0; round < 40 && gtk_adjustment_get_value(v) < end() - 0.5; ++round) {
            if (gtk_adjustment_get_value(v) <= before + 0.5) break;  // it stopped
            before = gtk_adjustment_get_value(v);
            const int turns = std::clamp(int(std::ceil((end() - before) / notch)) + 2, 1, 400);
            pointer.send({moveTo(at.x, at.y), wheelDown(turns)});
            settleScroll(app, v);
        }
        const double reached = gtk_adjustment_get_value(v);
        if (reached < end() - 0.5) {
            faults.push_back({"pointer", name + ": the wheel over " + at.over,
                              "stops short of the end: at " + std::to_string(int(reached)) + " of " +
                                  std::to_string(int(end()))});
        }
    }
    scrollTo(app, scrolled, start);
    return faults;
}

// ---------------------------------------------------------------------------------------------
// Drags

// What a click may open or show, as a text to compare: the screens shown and presented, the
// alert, the buttons and popovers in sight, and each table's chosen row.
inline std::string openedState(desktop::DesktopWindow& window) {
    std::string state;
    std::function<void(ViewController&)> visit = [&](ViewController& screen) {
        state += kindName(typeid(screen)) + " ";
        if (auto* nav = dynamic_cast<NavigationController*>(&screen)) {
            state += "[ ";
            for (const auto& child : nav->viewControllers()) visit(*child);
            state += "] ";
        }
        if (auto presented = screen.presentedViewController(); presented && presented->presentingViewController().get() == &screen) {
            state += "presenting ";
            visit(*presented);
        }
    };
    if (auto root = window.mirror().window().rootViewController()) visit(*root);
    if (window.presenters().dialog()) state += "with an alert ";
    auto& mirror = window.mirror();
    int buttons = 0, popovers = 0;
    GtkWidget* stage = gtk_window_get_child(window.gtkWindow());
    // A map's pins come and go from sight as a drag pans it: they open nothing.
    auto isPin = [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "tq-map-marker"; };
    for (GtkWidget* w : mappedWidgets({stage}, [&](GtkWidget* w) { return (GTK_IS_BUTTON(w) && !isPin(w)) || GTK_IS_POPOVER(w); })) {
        (GTK_IS_POPOVER(w) ? popovers : buttons)++;
    }
    state += std::to_string(buttons) + " buttons, " + std::to_string(popovers) + " popovers";
    for (GtkWidget* w : mappedWidgets(reachableRoots(window), [](GtkWidget* w) { return desktop::isViewWidget(w); })) {
        if (auto table = std::dynamic_pointer_cast<TableView>(mirror.viewFor(w))) {
            auto chosen = table->indexPathForSelectedRow();
            state += ", " + viewName(*table) + (chosen ? " row " + std::to_string(chosen->section) + "." +
                                                             std::to_string(chosen->row) + " chosen"
                                                       : " none chosen");
        }
    }
    return state;
}

// The screens presented one over another from the window's root, in order.
inline std::vector<std::shared_ptr<ViewController>> presentedChain(Window& window) {
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto screen = window.rootViewController(); screen; screen = screen->presentedViewController()) {
        chain.push_back(screen);
    }
    return chain;
}

// Puts the window back as it was before a drag opened something: the screens it pushed popped,
// what it presented dismissed, popovers closed.
inline void undoOpening(DesktopFixture& app, const std::vector<std::shared_ptr<ViewController>>& stack,
                        const std::vector<std::shared_ptr<ViewController>>& chain) {
    auto now = presentedChain(*app.tree);
    for (std::size_t i = 1; i < now.size(); ++i) {
        if (i >= chain.size() || now[i] != chain[i]) {
            now[i - 1]->dismiss(false);
            break;
        }
    }
    auto nav = app.navigation();
    if (nav && !stack.empty() && nav->topViewController() != stack.back()) nav->popToViewController(*stack.back(), false);
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
    for (GtkWidget* w : mappedWidgets({stage}, [](GtkWidget* w) { return GTK_IS_POPOVER(w); })) {
        gtk_popover_popdown(GTK_POPOVER(w));
    }
    app.env.advance(1.0);
    app.turn();
}

// Something a person can press: a button's widget, or a row.
struct PressTarget {
    GtkWidget* widget = nullptr;
    std::string name;
};

// What decides how a press on `widget` is heard: its kind, the kind of view it draws, and the
// views above it that hear taps and swipes of their own. Presses alike are handled alike.
inline std::string pressKind(desktop::Mirror& mirror, GtkWidget* widget) {
    std::string kind = G_OBJECT_TYPE_NAME(widget);
    if (auto view = owningView(mirror, widget)) kind += std::string(" ") + gtk_widget_get_name(mirror.widgetFor(*view));
    for (GtkWidget* w = gtk_widget_get_parent(widget); w; w = gtk_widget_get_parent(w)) {
        auto view = mirror.viewFor(w);
        if (view && !view->gestureRecognizers().empty()) kind += " under " + std::to_string(reinterpret_cast<std::uintptr_t>(w));
    }
    return kind;
}

// The rows and buttons a person can reach now, whose middle takes a click: one of each kind of
// press (the first row in sight of each table, one button of each kind).
inline std::vector<PressTarget> pressTargets(desktop::DesktopWindow& window, GtkWidget* stage) {
    auto& mirror = window.mirror();
    std::vector<PressTarget> targets;
    std::set<std::string> kinds;
    const Area whole = areaOf(stage, stage);
    for (GtkWidget* w : mappedWidgets(reachableRoots(window), [&](GtkWidget* w) {
             return GTK_IS_BUTTON(w) || std::dynamic_pointer_cast<TableViewCell>(mirror.viewFor(w)) != nullptr;
         })) {
        if (!gtk_widget_is_sensitive(w) || !gtk_widget_get_can_target(w) || drawnOpacity(w) < 0.01) continue;
        const Area seen = intersection(unclippedArea(w, stage, false), whole);
        if (seen.width < 8 || seen.height < 8) continue;
        const double cx = seen.x + seen.width / 2, cy = seen.y + seen.height / 2;
        if (!isAncestorOrSelf(w, gtk_widget_pick(stage, cx, cy, GTK_PICK_DEFAULT))) continue;
        auto view = owningView(mirror, w);
        if (view && !view->isInteractiveInTree()) continue;
        auto cell = std::dynamic_pointer_cast<TableViewCell>(mirror.viewFor(w));
        if (cell && !cell->superview()) continue;
        const std::string kind = cell ? std::to_string(reinterpret_cast<std::uintptr_t>(cell->superview())) : pressKind(mirror, w);
        if (!kinds.insert(kind).second) continue;
        if (cell) {
            targets.push_back({w, viewName(*cell->superview()) + " row"});
            continue;
        }
        std::string name = view ? viewName(*view) : "button";
        if (const char* label = gtk_button_get_label(GTK_BUTTON(w)); label && *label) name += std::string(" \"") + label + "\"";
        targets.push_back({w, name});
    }
    return targets;
}

// Drags each row and button straight down (or up, at the window's foot) from its middle, past the
// pointer's slack but short of a swipe, ending inside it where it is tall enough: nothing opens.
inline std::vector<Fault> dragFaults(DesktopFixture& app, PointerEvents& pointer) {
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
    const double slack = desktop::pointerSlack();
    std::vector<Fault> faults;
    auto targets = pressTargets(*app.desktop, stage);
    for (auto& target : targets) g_object_ref(target.widget);
    for (const auto& target : targets) {
        if (!gtk_widget_get_mapped(target.widget)) continue;  // an earlier drag took it away
        const Area seen = intersection(unclippedArea(target.widget, stage, false), areaOf(stage, stage));
        const double cx = seen.x + seen.width / 2, cy = seen.y + seen.height / 2;
        double distance = std::min(40.0, seen.height / 2 - 3);
        if (distance < slack + 3) distance = 40;
        const double direction = cy + distance < areaOf(stage, stage).bottom() - 2 ? 1 : -1;
        const auto nav = app.navigation();
        const auto stack = nav ? nav->viewControllers() : std::vector<std::shared_ptr<ViewController>>{};
        const auto chain = presentedChain(*app.tree);
        const std::string before = openedState(*app.desktop);
        std::vector<PointerStep> drag = {moveTo(cx, cy), press()};
        for (int step = 1; step <= 4; ++step) drag.push_back(moveTo(cx, cy + direction * distance * step / 4));
        drag.push_back(release());
        // What a press opens changes the tree at once: the window draws only then.
        const bool delivered = pointer.send(drag, false);
        if (app.desktop->hasPendingChanges()) app.turn();
        if (!delivered) {
            faults.push_back({"pointer", target.name, "the drag's events did not reach the window"});
            undoOpening(app, stack, chain);
            break;
        }
        const std::string after = openedState(*app.desktop);
        if (after != before) {
            faults.push_back({"pointer", target.name + " dragged",
                              "a drag of " + std::to_string(int(distance)) + " points from its middle at " +
                                  std::to_string(int(cx)) + "," + std::to_string(int(cy)) + " opened something: " +
                                  before + " became " + after});
            undoOpening(app, stack, chain);
        }
    }
    for (auto& target : targets) g_object_unref(target.widget);
    return faults;
}

// ---------------------------------------------------------------------------------------------
// Where a button takes clicks

// The part of `widget` that draws something, in `stage` coordinates: the box of its pixels that
// are more than faintly opaque.
inline std::optional<Area> drawnBox(GtkWidget* widget, GtkWidget* stage) {
    const Pixels alone = renderAlone(widget);
    int left = alone.width, top = alone.height, right = -1, bottom = -1;
    for (int y = 0; y < alone.height; ++y) {
        for (int x = 0; x < alone.width; ++x) {
            if (alone.at(x, y)[3] < 64) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    const Area at = areaOf(widget, stage);
    return Area{at.x + left, at.y + top, double(right - left + 1), double(bottom - top + 1)};
}

// Each button takes clicks where it is drawn: a click just outside its drawn box, grown to a
// fingertip where it is smaller, reaches something else.
inline std::vector<Fault> clickAreaFaults(desktop::DesktopWindow& window, GtkWidget* stage) {
    auto& mirror = window.mirror();
    std::vector<Fault> faults;
    for (GtkWidget* w : mappedWidgets(reachableRoots(window), [&](GtkWidget* w) {
             return std::dynamic_pointer_cast<Button>(mirror.viewFor(w)) != nullptr;
         })) {
        auto button = std::dynamic_pointer_cast<Button>(mirror.viewFor(w));
        GtkWidget* clicked = desktop::viewWidgetState(w).content;
        if (!button->canBeTouched() || drawnOpacity(w) < 0.01 || !clicked || !gtk_widget_get_mapped(clicked)) continue;
        const auto drawn = drawnBox(w, stage);
        if (!drawn) continue;  // a clear button over a picture: the picture is what is seen
        // A picture's clear rim is part of it: a few points, or a tenth of what it draws.
        const double rimAcross = std::max(kRim, drawn->width / 10), rimDown = std::max(kRim, drawn->height / 10);
        const double grownWidth = std::max(drawn->width, kFingertip), grownHeight = std::max(drawn->height, kFingertip);
        const Area allowed{drawn->x - (grownWidth - drawn->width) / 2 - rimAcross,
                           drawn->y - (grownHeight - drawn->height) / 2 - rimDown, grownWidth + 2 * rimAcross,
                           grownHeight + 2 * rimDown};
        const Area seen = intersection(unclippedArea(clicked, stage, false), areaOf(stage, stage));
        const double cx = drawn->x + drawn->width / 2, cy = drawn->y + drawn->height / 2;
        const std::pair<double, double> outside[] = {{allowed.x - 2, cy}, {allowed.right() + 2, cy},
                                                     {cx, allowed.y - 2}, {cx, allowed.bottom() + 2}};
        for (const auto& [x, y] : outside) {
            if (x < seen.x || y < seen.y || x >= seen.right() || y >= seen.bottom()) continue;
            if (!isAncestorOrSelf(clicked, gtk_widget_pick(stage, x, y, GTK_PICK_DEFAULT))) continue;
            faults.push_back({"pointer", viewName(*button) + " takes clicks off itself",
                              "takes clicks over " + describe(seen) + " though it is drawn at " + describe(*drawn) +
                                  " (a click at " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " is its)"});
            break;
        }
    }
    return faults;
}

// ---------------------------------------------------------------------------------------------
// Where a control is drawn, a click reaches it

// How opaque a pixel must be for a person to see something there.
constexpr int kSeenAlpha = 64;

// What lies over `control` where a click picked `picked`: the widget holding `picked` whose
// parent also holds the control (drawn after it there).
inline GtkWidget* coverOver(GtkWidget* control, GtkWidget* picked) {
    GtkWidget* cover = picked;
    for (GtkWidget* parent = gtk_widget_get_parent(cover); parent && !isAncestorOrSelf(parent, control);
         parent = gtk_widget_get_parent(parent)) {
        cover = parent;
    }
    return cover;
}

// Where `widget` draws something a person sees, drawn alone, and where it lies in `root`.
struct DrawnAlone {
    Pixels pixels;
    Area at;
    // Within `slack` pixels of (x, y): a click on an edge may be rounded either way.
    bool seenAt(double x, double y, int slack = 0) const {
        const int cx = int(std::floor(x - at.x)), cy = int(std::floor(y - at.y));
        for (int py = cy - slack; py <= cy + slack; ++py) {
            for (int px = cx - slack; px <= cx + slack; ++px) {
                if (px >= 0 && py >= 0 && px < pixels.width && py < pixels.height && pixels.at(px, py)[3] >= kSeenAlpha) return true;
            }
        }
        return false;
    }
};

// Each control a person can press takes a click at every point of its part in sight where it
// draws something, sampled on a grid, unless what takes the click there is something a person
// sees there: a click on what is seen must not go to something that draws nothing over it.
inline std::vector<Fault> unreachedWhereDrawnFaults(desktop::DesktopWindow& window) {
    auto& mirror = window.mirror();
    std::vector<Fault> faults;
    std::map<GtkWidget*, DrawnAlone> covers;
    auto drawnAlone = [](GtkWidget* widget, GtkWidget* root) { return DrawnAlone{renderAlone(widget), areaOf(widget, root)}; };
    for (GtkWidget* stop : mappedWidgets(reachableRoots(window), [&](GtkWidget* w) { return stopOf(mirror, w) == w; })) {
        if (!pressable(mirror, stop)) continue;
        GtkWidget* root = GTK_WIDGET(gtk_widget_get_native(stop));
        const Area seen = unclippedArea(stop, root, false);
        if (seen.width < 1 || seen.height < 1) continue;
        const DrawnAlone control = drawnAlone(stop, root);
        // A few hundred points across it, a few points apart at most.
        const double step = std::max(4.0, std::ceil(std::sqrt(seen.width * seen.height / 400)));
        std::optional<Fault> found;
        // At pixels' middles, clear of the edges of its part in sight.
        for (double y = std::floor(seen.y + step / 2) + 0.5; y < seen.bottom() - 1 && !found; y += step) {
            for (double x = std::floor(seen.x + step / 2) + 0.5; x < seen.right() - 1 && !found; x += step) {
                if (!control.seenAt(x, y)) continue;
                GtkWidget* picked = gtk_widget_pick(root, x, y, GTK_PICK_DEFAULT);
                // Its own, or what holds it (where it draws past its own box).
                if (!picked || isAncestorOrSelf(stop, picked) || isAncestorOrSelf(picked, stop)) continue;
                GtkWidget* cover = coverOver(stop, picked);
                auto drawn = covers.find(cover);
                if (drawn == covers.end()) drawn = covers.emplace(cover, drawnAlone(cover, root)).first;
                if (drawn->second.seenAt(x, y, 1)) continue;
                found = Fault{"pointer", stopName(mirror, stop) + " not reached where it is drawn",
                              "a click at " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " on it goes to " +
                                  pointedName(mirror, picked) + ", which draws nothing there (" +
                                  pointedName(mirror, cover) + " at " + describe(drawn->second.at) + ")"};
            }
        }
        if (found) faults.push_back(*found);
    }
    return faults;
}

// ---------------------------------------------------------------------------------------------
// The check

// Leaves the window's keyboard focus and every scroll where they were, whatever a press moved (a
// press on a button gives it the focus, which scrolls it into sight).
class KeptPlaces {
public:
    explicit KeptPlaces(DesktopFixture& app) : app_(app), window_(GTK_WINDOW(app.desktop->gtkWindow())) {
        focus_ = gtk_window_get_focus(window_);
        if (focus_) g_object_ref(focus_);
        for (const auto& scroll : scrollableViews(*app.desktop)) {
            GtkWidget* scrolled = scrolledWindowOf(app.mirror(), *scroll);
            GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
            offsets_.push_back({GTK_ADJUSTMENT(g_object_ref(v)), gtk_adjustment_get_value(v)});
        }
    }
    ~KeptPlaces() {
        // The focus first: a scrolled window brings the widget given the focus into sight.
        if (gtk_window_get_focus(window_) != focus_) {
            gtk_window_set_focus(window_, focus_ && gtk_widget_get_mapped(focus_) ? focus_ : nullptr);
            app_.turn();
        }
        if (focus_) g_object_unref(focus_);
        bool moved = false;
        for (auto& [adjustment, value] : offsets_) {
            moved = moved || std::abs(gtk_adjustment_get_value(adjustment) - value) > 0.01;
            gtk_adjustment_set_value(adjustment, value);
            g_object_unref(adjustment);
        }
        if (moved) app_.turn();
    }
    KeptPlaces(const KeptPlaces&) = delete;
    KeptPlaces& operator=(const KeptPlaces&) = delete;

private:
    DesktopFixture& app_;
    GtkWindow* window_;
    GtkWidget* focus_ = nullptr;
    std::vector<std::pair<GtkAdjustment*, double>> offsets_;
};

inline std::vector<Fault> pointerReachFaults(DesktopFixture& app) {
    PointerEvents pointer(app);
    if (!pointer.usable()) return {{"pointer", "window", "is not on an X surface: no pointer events"}};
    KeptPlaces kept(app);
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
    std::vector<Fault> faults = clickAreaFaults(*app.desktop, stage);
    auto covered = unreachedWhereDrawnFaults(*app.desktop);
    faults.insert(faults.end(), covered.begin(), covered.end());
    for (const auto& scroll : scrollableViews(*app.desktop)) {
        auto more = wheelFaults(app, pointer, *scroll);
        faults.insert(faults.end(), more.begin(), more.end());
    }
    auto drags = dragFaults(app, pointer);
    faults.insert(faults.end(), drags.begin(), drags.end());
    return faults;
}

}  // namespace tq::test

// The keys the keyboard focus answers besides Tab (the arrows, Page Up and Down), and what keeps
// the focus where it was: across a turn of the device, under a dialog, and while the keyboard is
// in use.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "desktop/input/FocusGeometry.h"
#include "desktop/input/KeyboardFocus.h"
#include "desktop/Mirror.h"
#include "desktop/ViewWidget.h"
#include "desktop/presenters/Presenters.h"
#include "platform/media/PanoramaView.h"
#include "platform/ui/ViewController.h"

namespace tq::desktop {

namespace {

// How far an arrow scrolls a screen, and turns a panorama.
constexpr double kArrowScroll = 40;
constexpr double kArrowTurn = 10;

bool isArrow(guint key) {
    switch (key) {
        case GDK_KEY_Up: case GDK_KEY_Down: case GDK_KEY_Left: case GDK_KEY_Right:
        case GDK_KEY_KP_Up: case GDK_KEY_KP_Down: case GDK_KEY_KP_Left: case GDK_KEY_KP_Right: return true;
        default: return false;
    }
}
bool towardsEnd(guint key) {
    return key == GDK_KEY_Down || key == GDK_KEY_Right || key == GDK_KEY_KP_Down || key == GDK_KEY_KP_Right;
}
bool isVertical(guint key) {
    return key == GDK_KEY_Up || key == GDK_KEY_Down || key == GDK_KEY_KP_Up || key == GDK_KEY_KP_Down;
}

// The first panorama shown in `view`'s tree that a person can turn.
std::shared_ptr<PanoramaView> panoramaIn(const View& view) {
    if (view.isHidden() || view.alpha() < 0.01) return nullptr;
    for (const auto& child : view.subviews()) {
        if (auto panorama = std::dynamic_pointer_cast<PanoramaView>(child); panorama && !panorama->isHidden()) {
            if (panorama->isInteractiveInTree()) return panorama;
        }
        if (auto found = panoramaIn(*child)) return found;
    }
    return nullptr;
}

// The view standing in `identifier`'s place in the other orientation ("btnCatalog" and
// "btnCatalogLand"), shown in `view`'s tree.
std::shared_ptr<View> twinIn(const View& view, const std::string& identifier) {
    constexpr std::string_view kLand = "Land";
    if (identifier.empty()) return nullptr;
    const bool land = identifier.size() > kLand.size() && identifier.ends_with(kLand);
    const std::string twin = land ? identifier.substr(0, identifier.size() - kLand.size()) : identifier + std::string(kLand);
    std::function<std::shared_ptr<View>(const View&)> find = [&](const View& v) -> std::shared_ptr<View> {
        if (v.isHidden()) return nullptr;
        for (const auto& child : v.subviews()) {
            if (child->identifier() == twin && !child->isHidden()) return child;
            if (auto found = find(*child)) return found;
        }
        return nullptr;
    };
    return find(view);
}

}  // namespace

bool KeyboardFocus::takeKey(guint key, GdkModifierType state) {
    if (state & (GDK_CONTROL_MASK | GDK_ALT_MASK)) return false;
    if (key == GDK_KEY_Home || key == GDK_KEY_KP_Home || key == GDK_KEY_End || key == GDK_KEY_KP_End) {
        return jumpToListEnd(key == GDK_KEY_End || key == GDK_KEY_KP_End);
    }
    switch (key) {
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
        case GDK_KEY_KP_Tab:
            // Tab never falls through to GTK's own focus moves, which know nothing of screens underneath.
            move(!(state & GDK_SHIFT_MASK) && key != GDK_KEY_ISO_Left_Tab);
            return true;
        case GDK_KEY_Page_Up:
        case GDK_KEY_KP_Page_Up:
            scrollScreen(-1, 0);
            return true;
        case GDK_KEY_Page_Down:
        case GDK_KEY_KP_Page_Down:
            scrollScreen(1, 0);
            return true;
        default: return isArrow(key) && arrow(key);
    }
}

bool KeyboardFocus::arrow(guint key) {
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
    if (focus && (GTK_IS_TEXT(focus) || gtk_widget_get_ancestor(focus, GTK_TYPE_ENTRY))) return false;  // the caret moves
    if (focus && GTK_IS_RANGE(focus)) {
        moveSlider(GTK_RANGE(focus), key);
        return true;
    }
    const auto stops = chain();
    GtkWidget* stop = gtk_window_get_focus_visible(window_) ? stopHolding(stops, focus) : nullptr;
    auto cell = stop ? std::dynamic_pointer_cast<TableViewCell>(mirror_.viewFor(stop)) : nullptr;
    if (cell) {
        // Up and Down go from row to row; there is nothing beside a row.
        auto* table = dynamic_cast<TableView*>(cell->superview());
        auto at = table ? table->indexPathForCell(*cell) : std::nullopt;
        auto target = at && isVertical(key) ? neighbourRow(*table, *at, towardsEnd(key)) : std::nullopt;
        bool scrolled = false;
        if (GtkWidget* row = target ? rowInSight(*table, *target, towardsEnd(key), stops, scrolled) : nullptr) {
            focusStop(row, towardsEnd(key), !scrolled);
        }
        return true;
    }
    if (!turnPanorama(key) && isVertical(key)) scrollScreen(0, towardsEnd(key) ? kArrowScroll : -kArrowScroll);
    return true;
}

// Right and Up move a slider a step up, Left and Down a step down, as a drag of its thumb would
// (GTK's own keys would move the focus away at either end).
void KeyboardFocus::moveSlider(GtkRange* range, guint key) {
    GtkAdjustment* a = gtk_range_get_adjustment(range);
    const bool up = key == GDK_KEY_Up || key == GDK_KEY_Right || key == GDK_KEY_KP_Up || key == GDK_KEY_KP_Right;
    const double value = gtk_adjustment_get_value(a);
    const double step = gtk_adjustment_get_step_increment(a);
    const double to = std::clamp(value + (up ? step : -step), gtk_adjustment_get_lower(a),
                                 gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
    if (to == value) return;
    gboolean handled = FALSE;
    g_signal_emit_by_name(range, "change-value", up ? GTK_SCROLL_STEP_FORWARD : GTK_SCROLL_STEP_BACKWARD, to, &handled);
}

// Scrolls the screen a person looks at by `pages` and `points`, as the wheel does.
bool KeyboardFocus::scrollScreen(double pages, double points) {
    GtkWidget* scrolled = scrolledWindowFor(gtk_root_get_focus(GTK_ROOT(window_)), topLayer());
    if (!scrolled) return false;
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    // A page keeps a little of the one before in sight.
    const double by = pages * gtk_adjustment_get_page_size(v) * 0.9 + points;
    const double end = gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v);
    gtk_adjustment_set_value(v, std::clamp(gtk_adjustment_get_value(v) + by, gtk_adjustment_get_lower(v), end));
    return true;
}

// The arrows turn a panorama on the screen on top: as a finger would under touch control, as the
// device would under motion control.
bool KeyboardFocus::turnPanorama(guint key) {
    const View* screen = topScreen();
    auto panorama = screen ? panoramaIn(*screen) : nullptr;
    if (!panorama || panorama->frame().width() <= 0) return false;
    const double across = key == GDK_KEY_Left || key == GDK_KEY_KP_Left ? -kArrowTurn
                          : isVertical(key)                             ? 0
                                                                        : kArrowTurn;
    const double down = !isVertical(key) ? 0 : towardsEnd(key) ? -kArrowTurn : kArrowTurn;
    if (panorama->controlMethod() == PanoramaControlMethod::touch) {
        const double degreesPerPoint = panorama->fieldOfView() / panorama->frame().width();
        panorama->drag(-across / degreesPerPoint, down / degreesPerPoint);
    } else {
        panorama->deviceAttitudeChanged(panorama->heading() - panorama->angleOffset() + across, panorama->pitch() + down);
    }
    return true;
}

void KeyboardFocus::keepAcrossTurn() {
    const auto stops = chain();
    GtkWidget* stop = stopHolding(stops, gtk_root_get_focus(GTK_ROOT(window_)));
    // A control the last turn took away gets the focus back when a turn brings it back.
    if (kept_.active && !stop) return;
    kept_ = {};
    if (!gtk_window_get_focus_visible(window_)) return;
    std::shared_ptr<View> view;
    for (GtkWidget* w = stop; w && !view; w = gtk_widget_get_parent(w)) view = mirror_.viewFor(w);
    if (!view) return;
    GtkWidget* holder = mirror_.widgetFor(*view);
    for (GtkWidget* other : stops) {
        if (other == stop) break;
        kept_.part += contains(holder, other);
    }
    kept_.view = view;
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view)) {
        auto* table = dynamic_cast<TableView*>(cell->superview());
        if (table) {
            kept_.table = table->weak_from_this();
            kept_.row = table->indexPathForCell(*cell);
        }
    }
    kept_.active = true;
    // Each time the turned screens are drawn (GTK has placed them), the control takes the focus
    // again if it lost it, and comes into sight.
    if (!frameClock_) frameClock_ = gtk_widget_get_frame_clock(GTK_WIDGET(window_));
    if (frameClock_ && !afterPaint_) {
        afterPaint_ = g_signal_connect_swapped(frameClock_, "after-paint", G_CALLBACK(+[](KeyboardFocus* self) {
                                                   self->restoreKept();
                                               }),
                                               this);
    }
}

// The control the kept focus stands for now: the same row (scrolled into sight), the same view's
// control, or its twin's in the other orientation; null when it is gone from the top screen.
GtkWidget* KeyboardFocus::keptTarget(bool& scrolled) {
    scrolled = false;
    const auto stops = chain();
    if (kept_.row) {
        auto table = std::dynamic_pointer_cast<TableView>(kept_.table.lock());
        GtkWidget* widget = table ? mirror_.widgetFor(*table) : nullptr;
        if (!widget || !contains(topLayer(), widget) || table->numberOfSections() <= kept_.row->section ||
            table->numberOfRows(kept_.row->section) <= kept_.row->row) {
            return nullptr;
        }
        return rowInSight(*table, *kept_.row, true, stops, scrolled);
    }
    auto view = kept_.view.lock();
    if (!view) return nullptr;
    auto holding = [&](const View& v) -> GtkWidget* {
        GtkWidget* holder = mirror_.widgetFor(v);
        int part = 0;
        for (GtkWidget* stop : stops) {
            if (contains(holder, stop) && part++ == kept_.part) return stop;
        }
        return nullptr;
    };
    if (GtkWidget* stop = holding(*view)) return stop;
    const View* screen = topScreen();
    auto twin = screen ? twinIn(*screen, view->identifier()) : nullptr;
    return twin ? holding(*twin) : nullptr;
}

void KeyboardFocus::restoreKept() {
    if (!kept_.active) {
        g_signal_handler_disconnect(frameClock_, afterPaint_);
        afterPaint_ = 0;
        return;
    }
    putKeptBack();
}

// The kept control takes the focus again if it lost it, and comes into sight; the control when it
// had to take the focus back.
GtkWidget* KeyboardFocus::putKeptBack() {
    bool scrolled = false;
    GtkWidget* target = keptTarget(scrolled);
    if (!target) {
        // Gone with the turn: the focus GTK moved elsewhere (the title bar's button) is dropped.
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
        if (focus && !contains(mirror_.rootWidget(), focus)) gtk_window_set_focus(window_, nullptr);
        return nullptr;
    }
    if (!contains(target, gtk_root_get_focus(GTK_ROOT(window_)))) {
        focusStop(target, true, !scrolled);
        return target;
    }
    if (!scrolled) bringIntoSight(target);
    return nullptr;
}

bool KeyboardFocus::forwardToKept(GtkEventControllerKey* controller) {
    gpointer held = g_weak_ref_get(&keyTarget_);
    g_weak_ref_set(&keyTarget_, nullptr);
    if (!held) return false;
    GtkWidget* target = GTK_WIDGET(held);
    const bool taken = target == gtk_root_get_focus(GTK_ROOT(window_)) && gtk_event_controller_key_forward(controller, target);
    g_object_unref(held);
    return taken;
}

// A person's own press (a key, a button, the wheel) ends what a turn kept: from then on the
// focus goes where the person takes it. A key pressed while the turned screens are still being
// made anew (before the next frame gives the control its focus back) first puts the focus back,
// so that it reaches the control the person left it on, not the row that now stands in the old
// row's widget or nothing at all.
void KeyboardFocus::noteInput(GdkEvent* event) {
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type != GDK_KEY_PRESS && type != GDK_BUTTON_PRESS && type != GDK_SCROLL && type != GDK_TOUCH_BEGIN) return;
    if (type == GDK_KEY_PRESS) g_weak_ref_set(&keyTarget_, kept_.active ? putKeptBack() : nullptr);
    kept_.active = false;
    if (type != GDK_BUTTON_PRESS && type != GDK_TOUCH_BEGIN) return;
    hideOutline();
    double x = 0, y = 0;
    GtkNative* native = GTK_NATIVE(window_);
    if (!gdk_event_get_position(event, &x, &y)) return;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    g_weak_ref_set(&pressed_, gtk_widget_pick(GTK_WIDGET(window_), x - sx, y - sy, GTK_PICK_DEFAULT));
}

// Closing a dialog gives the focus back to the control that had it, when it is still there.
void KeyboardFocus::returnFromDialog() {
    gpointer before = g_weak_ref_get(&beforeDialog_);
    if (!before) return;
    GtkWidget* widget = GTK_WIDGET(before);
    const auto stops = chain();
    if (GtkWidget* stop = stopHolding(stops, widget)) giveFocusBack(stop, movedByKeyboard_);
    g_object_unref(before);
}

namespace {

// The first (`last`: the last) row of `table`, across sections; none when it has no row.
std::optional<IndexPath> endRow(const TableView& table, bool last) {
    const int sections = table.numberOfSections();
    for (int i = 0; i < sections; ++i) {
        const int section = last ? sections - 1 - i : i;
        const int rows = table.numberOfRows(section);
        if (rows > 0) return IndexPath{section, last ? rows - 1 : 0};
    }
    return std::nullopt;
}

}  // namespace

// Home and End on a row of a list focus its first and last row, brought into sight; elsewhere
// they are left to the control (a field's caret).
bool KeyboardFocus::jumpToListEnd(bool last) {
    if (!gtk_window_get_focus_visible(window_)) return false;
    const auto stops = chain();
    GtkWidget* stop = stopHolding(stops, gtk_root_get_focus(GTK_ROOT(window_)));
    auto cell = stop ? std::dynamic_pointer_cast<TableViewCell>(mirror_.viewFor(stop)) : nullptr;
    auto* table = cell ? dynamic_cast<TableView*>(cell->superview()) : nullptr;
    if (!table) return false;
    bool scrolled = false;
    const auto target = endRow(*table, last);
    if (GtkWidget* row = target ? rowInSight(*table, *target, last, stops, scrolled) : nullptr) focusStop(row, last, !scrolled);
    return true;
}

}  // namespace tq::desktop

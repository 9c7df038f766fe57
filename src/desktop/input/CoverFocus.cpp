#include "desktop/input/CoverFocus.h"

#include <algorithm>
#include <utility>

#include "desktop/input/FocusGeometry.h"
#include "desktop/Mirror.h"
#include "desktop/renderers/Renderers.h"
#include "desktop/presenters/Presenters.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace tq::desktop {

// A control that opened a cover, and what finds it again once drawn anew: its view, the bar item
// it draws (compared, never read) or the row it is, while the screen it was on lasts.
struct CoverFocus::Opener {
    explicit Opener(GtkWidget* widget) { g_weak_ref_init(&control, widget); }
    ~Opener() { g_weak_ref_clear(&control); }
    Opener(const Opener&) = delete;
    Opener& operator=(const Opener&) = delete;
    GWeakRef control;
    std::weak_ptr<View> view;
    const void* barItem = nullptr;
    // A row: its table and place (a list draws its rows anew in other cells).
    std::weak_ptr<View> table;
    std::optional<IndexPath> row;
    // Return in a text field: what it opens takes the focus at once.
    bool field = false;
    // Reached with the keyboard (else clicked).
    bool outlined = true;
    std::weak_ptr<ViewController> screen;
};

namespace {

// How many openers are remembered: screens opened one over another seldom run deeper.
constexpr std::size_t kMostOpeners = 16;

bool activates(guint key) {
    return key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter || key == GDK_KEY_space ||
           key == GDK_KEY_KP_Space;
}

bool isStopOf(const std::vector<GtkWidget*>& stops, GtkWidget* widget) {
    return widget && std::find(stops.begin(), stops.end(), widget) != stops.end();
}

bool onAStop(const std::vector<GtkWidget*>& stops, GtkWidget* widget) {
    return std::any_of(stops.begin(), stops.end(), [widget](GtkWidget* stop) { return contains(stop, widget); });
}

// The widget held by `ref`, with a reference the caller drops; null when it is gone.
GtkWidget* held(GWeakRef& ref) { return static_cast<GtkWidget*>(g_weak_ref_get(&ref)); }

bool inARow(const std::shared_ptr<View>& view) {
    for (View* v = view.get(); v; v = v->superview()) {
        if (dynamic_cast<TableViewCell*>(v)) return true;
    }
    return false;
}

// What a press of the pointer's main button lands on in `window`, if it lands in the window itself.
GtkWidget* pressedIn(GtkWindow* window, GdkEvent* event) {
    GtkNative* native = GTK_NATIVE(window);
    double x = 0, y = 0, sx = 0, sy = 0;
    if (gdk_button_event_get_button(event) != GDK_BUTTON_PRIMARY || gdk_event_get_surface(event) != gtk_native_get_surface(native) ||
        !gdk_event_get_position(event, &x, &y)) {
        return nullptr;
    }
    gtk_native_get_surface_transform(native, &sx, &sy);
    return gtk_widget_pick(GTK_WIDGET(window), x - sx, y - sy, GTK_PICK_DEFAULT);
}

}  // namespace

std::shared_ptr<ViewController> screenShown(Mirror& mirror) {
    auto top = mirror.window().topPresentedViewController();
    auto* nav = dynamic_cast<NavigationController*>(top.get());
    return nav && nav->topViewController() ? nav->topViewController() : top;
}

CoverFocus::CoverFocus(GtkWindow* window, Mirror& mirror, Presenters& presenters, Focus focus)
    : window_(window), mirror_(mirror), presenters_(presenters), focus_(std::move(focus)) {
    g_weak_ref_init(&panel_, nullptr);
    g_weak_ref_init(&frameClock_, nullptr);
    input_ = gtk_event_controller_legacy_new();
    gtk_event_controller_set_name(input_, "tq-cover-focus-input");
    gtk_event_controller_set_propagation_phase(input_, GTK_PHASE_CAPTURE);
    g_signal_connect(input_, "event", G_CALLBACK(+[](GtkEventControllerLegacy*, GdkEvent* event, gpointer data) -> gboolean {
                         static_cast<CoverFocus*>(data)->noteInput(event);
                         return FALSE;
                     }),
                     this);
    gtk_widget_add_controller(GTK_WIDGET(window_), input_);
}

CoverFocus::~CoverFocus() {
    activated_.reset();
    openers_.clear();
    if (gpointer clock = g_weak_ref_get(&frameClock_)) {
        g_signal_handler_disconnect(clock, afterPaint_);
        g_object_unref(clock);
    }
    gtk_widget_remove_controller(GTK_WIDGET(window_), input_);
    g_weak_ref_clear(&panel_);
    g_weak_ref_clear(&frameClock_);
}

void CoverFocus::sync() {
    changed_ = true;
    if (!waiting()) return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_));
    if (!clock) return;  // not shown yet: the next flush tries again
    gpointer followed = g_weak_ref_get(&frameClock_);
    if (followed != clock) {
        if (followed) g_signal_handler_disconnect(followed, afterPaint_);
        afterPaint_ = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](CoverFocus* self) {
                                                   self->afterPaint();
                                               }),
                                               this);
        g_weak_ref_set(&frameClock_, clock);
    }
    if (followed) g_object_unref(followed);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

// Return or Space on an outlined control, or a click on a control, marks it as what may open a
// cover; any other key or press ends that, and a panel still to take the focus no longer does. A
// modifier pressed alone (Shift, the first half of a Shift+Tab) does nothing by itself: it ends
// neither.
void CoverFocus::noteInput(GdkEvent* event) {
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type != GDK_KEY_PRESS && type != GDK_BUTTON_PRESS && type != GDK_TOUCH_BEGIN) return;
    if (type == GDK_KEY_PRESS && gdk_key_event_is_modifier(event)) return;
    g_weak_ref_set(&panel_, nullptr);
    activated_.reset();
    if (presenters_.dialog()) return;
    if (type == GDK_BUTTON_PRESS) {
        noteOpener(pressedIn(window_, event), false);
        return;
    }
    if (type != GDK_KEY_PRESS || !activates(gdk_key_event_get_keyval(event))) return;
    if (gdk_event_get_modifier_state(event) & (GDK_CONTROL_MASK | GDK_ALT_MASK)) return;
    if (gtk_window_get_focus_visible(window_)) noteOpener(gtk_root_get_focus(GTK_ROOT(window_)), true);
}

// The control of the chain holding `widget` may open a cover; `outlined`: it was reached with the
// keyboard, and gets its outline back with the focus.
void CoverFocus::noteOpener(GtkWidget* widget, bool outlined) {
    if (!widget) return;
    const auto stops = focus_.chain();
    const auto stop = std::find_if(stops.begin(), stops.end(), [widget](GtkWidget* s) { return contains(s, widget); });
    if (stop == stops.end()) return;
    auto opener = std::make_unique<Opener>(*stop);
    opener->outlined = outlined;
    opener->view = drawnFor(*stop);
    for (GtkWidget* w = *stop; w && !opener->view.lock(); w = gtk_widget_get_parent(w)) opener->view = mirror_.viewFor(w);
    const auto view = opener->view.lock();
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view)) {
        // A list draws its rows anew in other cells: the row is found again by its place.
        auto* table = dynamic_cast<TableView*>(cell->superview());
        opener->row = table ? table->indexPathForCell(*cell) : std::nullopt;
        if (!opener->row) return;
        opener->table = table->weak_from_this();
    } else if (inARow(view)) {
        return;  // a control of a row, whose cell may stand for another row once back
    }
    opener->field = GTK_IS_ENTRY(*stop);
    activated_ = std::move(opener);
    activated_->barItem = g_object_get_data(G_OBJECT(*stop), kBarItemKey);
    activated_->screen = screenShown(mirror_);
}

void CoverFocus::afterPaint() {
    if (!changed_) return;
    changed_ = false;
    follow();
}

// Whether a control may have opened a cover, a panel is to take the focus or an opener to get it back.
bool CoverFocus::waiting() {
    GtkWidget* panel = held(panel_);
    if (panel) g_object_unref(panel);
    return activated_ || panel || !openers_.empty();
}

void CoverFocus::follow() {
    if (presenters_.dialog() || !waiting()) return;  // a dialog gives the focus back by itself
    const auto stops = focus_.chain();
    noteCover(stops);
    enterPanel(stops);
    giveBack(stops);
}

// The control Return or Space was pressed on (or clicked) is no longer reached: when something
// covers it, it is the opener of that cover. (A screen underneath may have its controls drawn anew
// when it shows again: the opener is found again then by its view, bar item or row.) Only what the
// keyboard opened takes the focus at once.
void CoverFocus::noteCover(const std::vector<GtkWidget*>& stops) {
    if (!activated_) return;
    GtkWidget* control = held(activated_->control);
    if (control) g_object_unref(control);
    if (isStopOf(stops, control)) return;  // still reached: nothing covers it (yet)
    GtkWidget* panel = nullptr;
    bool covered = false;
    if (activated_->screen.lock() == screenShown(mirror_)) {
        // Its own screen is still on top: a panel of that screen lies over it, or it went.
        panel = control ? coverOver(control) : nullptr;
        covered = panel != nullptr;
    } else if (stillUnder(activated_->screen.lock())) {
        covered = true;
        panel = screenEntered();
    }
    if (!covered) {
        activated_.reset();
        return;
    }
    const bool entered = activated_->outlined;
    if (openers_.size() == kMostOpeners) openers_.erase(openers_.begin());
    openers_.push_back(std::move(activated_));
    g_weak_ref_set(&panel_, entered ? panel : nullptr);
}

// The screen just opened over the opener's when its first control is to take the focus (see the
// header); null when it leaves the focus for the first Tab.
GtkWidget* CoverFocus::screenEntered() const {
    auto top = mirror_.window().topPresentedViewController();
    if (!top) return nullptr;
    if (top->presentingViewController()) return focus_.topLayer();
    auto* nav = dynamic_cast<NavigationController*>(top.get());
    if (activated_->field || (nav && !nav->isBackButtonShown())) return focus_.topLayer();
    return nullptr;
}

// Whether `screen` still lies under what is shown now (it opened it rather than went away).
bool CoverFocus::stillUnder(const std::shared_ptr<ViewController>& screen) const {
    if (!screen) return false;
    for (auto shown = mirror_.window().topPresentedViewController(); shown; shown = shown->presentingViewController()) {
        if (shown == screen) return true;
        auto* nav = dynamic_cast<NavigationController*>(shown.get());
        if (!nav) continue;
        const auto& pushed = nav->viewControllers();
        if (std::find(pushed.begin(), pushed.end(), screen) != pushed.end()) return true;
    }
    return false;
}

// What lies over `control` where a click would reach it: the outermost widget holding what a click
// there picks that does not hold the control, drawn over the control. Null when nothing covers it:
// it was hidden, faded out or disabled rather than covered.
GtkWidget* CoverFocus::coverOver(GtkWidget* control) const {
    GtkWidget* window = GTK_WIDGET(window_);
    if (!gtk_widget_get_mapped(control) || !gtk_widget_is_sensitive(control)) return nullptr;
    for (GtkWidget* w = control; w; w = gtk_widget_get_parent(w)) {
        if (auto view = mirror_.viewFor(w)) {
            if (!view->isInteractiveInTree()) return nullptr;
            break;
        }
    }
    const graphene_rect_t part = partInSight(control, window);
    if (part.size.width < 1 || part.size.height < 1) return nullptr;
    GtkWidget* picked =
        gtk_widget_pick(window, part.origin.x + part.size.width / 2, part.origin.y + part.size.height / 2, GTK_PICK_DEFAULT);
    if (!picked || contains(picked, control) || contains(control, picked)) return nullptr;
    GtkWidget* cover = picked;
    for (GtkWidget* w = gtk_widget_get_parent(picked); w && !contains(w, control); w = gtk_widget_get_parent(w)) cover = w;
    // Of two siblings, the later is drawn over the earlier.
    GtkWidget* under = control;
    while (gtk_widget_get_parent(under) && gtk_widget_get_parent(under) != gtk_widget_get_parent(cover)) under = gtk_widget_get_parent(under);
    for (GtkWidget* w = gtk_widget_get_next_sibling(under); w; w = gtk_widget_get_next_sibling(w)) {
        if (w == cover) return cover;
    }
    return nullptr;
}

// A panel opened with the keyboard takes the focus on its first control once one shows.
void CoverFocus::enterPanel(const std::vector<GtkWidget*>& stops) {
    GtkWidget* panel = held(panel_);
    if (!panel) return;
    const auto first = std::find_if(stops.begin(), stops.end(), [panel](GtkWidget* stop) { return contains(panel, stop); });
    if (first != stops.end()) {
        g_weak_ref_set(&panel_, nullptr);
        focus_.enter(*first);
    }
    g_object_unref(panel);
}

// The latest opener reached again takes the focus back, unless the person put it on a control;
// the openers of covers closed since go with it, and so do those whose screen went.
void CoverFocus::giveBack(const std::vector<GtkWidget*>& stops) {
    for (std::size_t i = openers_.size(); i-- > 0;) {
        if (openers_[i]->screen.expired()) {
            openers_.erase(openers_.begin() + long(i));
            continue;
        }
        GtkWidget* stop = stopNow(*openers_[i], stops);
        if (!stop) continue;
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
        if (!onAStop(stops, focus) || !focus_.placedByPerson(focus)) focus_.giveBack(stop, openers_[i]->outlined);
        openers_.erase(openers_.begin() + long(i), openers_.end());
        return;
    }
}

// The stop standing for `opener` now: the same widget, else its bar item's, its row's or its
// view's, when Tab reaches it.
GtkWidget* CoverFocus::stopNow(const Opener& opener, const std::vector<GtkWidget*>& stops) const {
    if (opener.row) {
        auto table = std::dynamic_pointer_cast<TableView>(opener.table.lock());
        auto cell = table ? table->cellForRowAt(*opener.row) : nullptr;
        GtkWidget* drawn = cell ? mirror_.widgetFor(*cell) : nullptr;
        return isStopOf(stops, drawn) ? drawn : nullptr;
    }
    GtkWidget* control = held(const_cast<GWeakRef&>(opener.control));
    const bool same = isStopOf(stops, control);
    if (control) g_object_unref(control);
    if (same) return control;
    if (opener.barItem) {
        const auto found = std::find_if(stops.begin(), stops.end(), [&](GtkWidget* stop) {
            return g_object_get_data(G_OBJECT(stop), kBarItemKey) == opener.barItem;
        });
        return found == stops.end() ? nullptr : *found;
    }
    auto view = opener.view.lock();
    GtkWidget* drawn = view ? mirror_.widgetFor(*view) : nullptr;
    const auto found = std::find_if(stops.begin(), stops.end(), [&](GtkWidget* stop) {
        return (drawn && contains(drawn, stop)) || (view && drawnFor(stop) == view);
    });
    return found == stops.end() ? nullptr : *found;
}

}  // namespace tq::desktop

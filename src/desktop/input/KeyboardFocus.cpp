#include "desktop/input/KeyboardFocus.h"

#include <algorithm>
#include <functional>

#include "desktop/input/CoverFocus.h"
#include "desktop/input/FocusAfter.h"
#include "desktop/input/FocusGeometry.h"
#include "desktop/KeyboardAccessory.h"
#include "desktop/Mirror.h"
#include "desktop/input/PageFocus.h"
#include "desktop/input/RowFocus.h"
#include "desktop/input/ScreenKeys.h"
#include "desktop/ViewWidget.h"
#include "desktop/presenters/PlayerControls.h"
#include "desktop/presenters/Presenters.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace tq::desktop {

namespace {

gboolean onKey(GtkEventControllerKey* controller, guint key, guint, GdkModifierType state, gpointer data) {
    auto* focus = static_cast<KeyboardFocus*>(data);
    return handToScreenKeys(controller, focus->topLayer()) || focus->takeKey(key, state) || focus->forwardToKept(controller);
}

// A widget Tab stops at, when it can take the focus; its parts are not stops of their own.
bool isStop(GtkWidget* widget) {
    return GTK_IS_BUTTON(widget) || GTK_IS_SWITCH(widget) || GTK_IS_RANGE(widget) || GTK_IS_ENTRY(widget);
}

struct Placed {
    GtkWidget* widget;
    graphene_rect_t bounds;
};

// Reading order: lines from top to bottom, each from left to right. A line is the first control
// not yet placed and every control whose top lies level with its top (within half the height of
// the lower of the two), so that a column beside a tall control reads down before it goes on.
std::vector<GtkWidget*> inReadingOrder(std::vector<Placed> placed) {
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.bounds.origin.y != b.bounds.origin.y ? a.bounds.origin.y < b.bounds.origin.y
                                                      : a.bounds.origin.x < b.bounds.origin.x;
    });
    std::vector<GtkWidget*> order;
    for (std::size_t i = 0; i < placed.size();) {
        const graphene_rect_t& first = placed[i].bounds;
        std::size_t end = i + 1;
        while (end < placed.size() && placed[end].bounds.origin.y - first.origin.y <
                                          std::min(first.size.height, placed[end].bounds.size.height) / 2) {
            ++end;
        }
        std::stable_sort(placed.begin() + long(i), placed.begin() + long(end),
                         [](const Placed& a, const Placed& b) { return a.bounds.origin.x < b.bounds.origin.x; });
        for (; i < end; ++i) order.push_back(placed[i].widget);
    }
    return order;
}

// The outermost scrolled window holding `widget` below `block` (the window when null); null if none.
GtkWidget* scrollerOf(GtkWidget* widget, GtkWidget* block) {
    GtkWidget* outermost = nullptr;
    for (GtkWidget* w = gtk_widget_get_parent(widget); w && w != block; w = gtk_widget_get_parent(w)) {
        if (GTK_IS_SCROLLED_WINDOW(w)) outermost = w;
    }
    return outermost;
}

// The widget a scrolled window scrolls: what lies in it keeps its place there whatever the scroll.
GtkWidget* scrolledContent(GtkWidget* scroller) {
    GtkWidget* child = gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(scroller));
    if (child && GTK_IS_VIEWPORT(child) && gtk_viewport_get_child(GTK_VIEWPORT(child))) {
        return gtk_viewport_get_child(GTK_VIEWPORT(child));
    }
    return child ? child : scroller;
}

// Reading order, where a scrolled window reads as one block in its place, and what it holds in
// the order of its content, wherever a scroll has put it (above or below what shows). `place` gives
// where a stop's bounds stand in that order (a page's along its top edge).
std::vector<GtkWidget*> readInBlocks(std::vector<Placed> placed, GtkWidget* window,
                                     const std::function<graphene_rect_t(GtkWidget*, graphene_rect_t)>& place) {
    std::function<std::vector<GtkWidget*>(GtkWidget*)> read = [&](GtkWidget* block) {
        GtkWidget* reference = block ? scrolledContent(block) : window;
        std::vector<Placed> here;
        for (const auto& stop : placed) {
            if (block && !contains(block, stop.widget)) continue;
            GtkWidget* item = scrollerOf(stop.widget, block);
            if (!item) item = stop.widget;
            if (std::any_of(here.begin(), here.end(), [&](const Placed& p) { return p.widget == item; })) continue;
            graphene_rect_t bounds;
            if (!gtk_widget_compute_bounds(item, reference, &bounds)) bounds = stop.bounds;
            here.push_back({item, item == stop.widget ? place(item, bounds) : bounds});
        }
        std::vector<GtkWidget*> order;
        for (GtkWidget* item : inReadingOrder(std::move(here))) {
            if (!GTK_IS_SCROLLED_WINDOW(item)) {
                order.push_back(item);
                continue;
            }
            auto inner = read(item);
            order.insert(order.end(), inner.begin(), inner.end());
        }
        return order;
    };
    return read(nullptr);
}

// The stop after (before) the one at `at` of `count`, round the ends; from none, the first (last).
std::size_t nextStop(long at, long count, bool forward) {
    return std::size_t(at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : -1) + count) % count);
}

const TextField* firstResponderIn(const View& view) {
    if (view.isHidden()) return nullptr;
    if (auto* field = dynamic_cast<const TextField*>(&view)) return field->isFirstResponder() ? field : nullptr;
    for (const auto& child : view.subviews()) {
        if (const auto* found = firstResponderIn(*child)) return found;
    }
    return nullptr;
}

}  // namespace

KeyboardFocus::KeyboardFocus(GtkWindow* window, Mirror& mirror, Presenters& presenters, KeyboardAccessory& accessory)
    : window_(window), mirror_(mirror), presenters_(presenters), accessory_(accessory) {
    keys_ = gtk_event_controller_key_new();
    gtk_event_controller_set_name(keys_, "tq-focus-keys");
    gtk_event_controller_set_propagation_phase(keys_, GTK_PHASE_CAPTURE);
    g_signal_connect(keys_, "key-pressed", G_CALLBACK(onKey), this);
    gtk_widget_add_controller(GTK_WIDGET(window_), keys_);
    focusHandler_ = g_signal_connect_swapped(window_, "notify::focus-widget", G_CALLBACK(+[](KeyboardFocus* self) {
                                                 self->focusChanged();
                                             }),
                                             this);
    focusVisibleHandler_ = g_signal_connect_swapped(window_, "notify::focus-visible", G_CALLBACK(+[](KeyboardFocus* self) {
                                                        self->focusVisibleChanged();
                                                    }),
                                                    this);
    gtk_window_set_focus_visible(window_, FALSE);
    g_weak_ref_init(&placed_, nullptr);
    g_weak_ref_init(&pressed_, nullptr);
    g_weak_ref_init(&beforeDialog_, nullptr);
    g_weak_ref_init(&ringed_, nullptr);
    g_weak_ref_init(&keyTarget_, nullptr);
    // Every press of a key or a button, and the wheel, before any widget takes it.
    input_ = gtk_event_controller_legacy_new();
    gtk_event_controller_set_name(input_, "tq-focus-input");
    gtk_event_controller_set_propagation_phase(input_, GTK_PHASE_CAPTURE);
    g_signal_connect(input_, "event", G_CALLBACK(+[](GtkEventControllerLegacy*, GdkEvent* event, gpointer data) -> gboolean {
                         static_cast<KeyboardFocus*>(data)->noteInput(event);
                         return FALSE;
                     }),
                     this);
    gtk_widget_add_controller(GTK_WIDGET(window_), input_);
    pages_ = std::make_unique<PageFocus>(window_, mirror_,
                                         PageFocus::Moves{[this](GtkWidget* page, bool forward) { leavePage(page, forward); },
                                                          [this](bool forward) { move(forward); }});
    covers_ = std::make_unique<CoverFocus>(
        window_, mirror_, presenters_,
        CoverFocus::Focus{[this] { return chain(); }, [this] { return topLayer(); },
                          [this](GtkWidget* stop) { focusStop(stop, true); },
                          [this](GtkWidget* stop, bool outlined) { giveFocusBack(stop, outlined); },
                          [this](GtkWidget* focus) { return placedByPerson(focus); }});
    rows_ = std::make_unique<RowFocus>(mirror_);
}

KeyboardFocus::~KeyboardFocus() {
    rows_.reset();
    covers_.reset();
    pages_.reset();
    if (afterPaint_) g_signal_handler_disconnect(frameClock_, afterPaint_);
    gtk_widget_remove_controller(GTK_WIDGET(window_), input_);
    g_weak_ref_clear(&placed_);
    g_weak_ref_clear(&pressed_);
    g_weak_ref_clear(&beforeDialog_);
    g_weak_ref_clear(&ringed_);
    g_weak_ref_clear(&keyTarget_);
    g_signal_handler_disconnect(window_, focusVisibleHandler_);
    g_signal_handler_disconnect(window_, focusHandler_);
    gtk_widget_remove_controller(GTK_WIDGET(window_), keys_);
}

const View* KeyboardFocus::topScreen() const {
    if (presenters_.dialog()) return nullptr;
    auto top = mirror_.window().topPresentedViewController();
    return top && top->isViewLoaded() ? &top->view() : nullptr;
}

GtkWidget* KeyboardFocus::topLayer() const {
    if (GtkWidget* dialog = presenters_.dialog()) return dialog;
    if (const View* screen = topScreen()) {
        if (GtkWidget* widget = mirror_.widgetFor(*screen)) return widget;
    }
    return mirror_.rootWidget();
}

bool KeyboardFocus::canTakeFocus(GtkWidget* widget) const {
    if (!gtk_widget_get_mapped(widget) || !gtk_widget_is_sensitive(widget)) return false;
    if (!GTK_IS_ENTRY(widget) && !gtk_widget_get_focusable(widget)) return false;
    if (gtk_widget_get_width(widget) <= 0 || gtk_widget_get_height(widget) <= 0) return false;
    // What a touch could not reach, a key cannot either.
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        if (auto view = mirror_.viewFor(w)) return view->isInteractiveInTree();
    }
    return true;  // a dialog's own control
}

// A click at the middle of the part of `widget` in sight reaches it (not something over it); one
// wholly scrolled out of sight is reached once a scroll brings it.
bool KeyboardFocus::reachedByClick(GtkWidget* widget) const {
    GtkWidget* window = GTK_WIDGET(window_);
    const graphene_rect_t part = partInSight(widget, window);
    if (part.size.width < 1 || part.size.height < 1) return gtk_widget_get_ancestor(widget, GTK_TYPE_SCROLLED_WINDOW);
    GtkWidget* picked = gtk_widget_pick(window, part.origin.x + part.size.width / 2, part.origin.y + part.size.height / 2,
                                        GTK_PICK_DEFAULT);
    return contains(widget, picked);
}

// What the focus may go through: the top layer, and the system player's bar over its picture.
std::vector<GtkWidget*> KeyboardFocus::layers() const {
    std::vector<GtkWidget*> found = {topLayer()};
    GtkWidget* player = presenters_.playerControls().bar();
    if (!presenters_.dialog() && player && gtk_widget_get_mapped(player)) found.push_back(player);
    return found;
}

std::vector<GtkWidget*> KeyboardFocus::chain() const {
    GtkWidget* window = GTK_WIDGET(window_);
    std::vector<Placed> placed;
    auto visit = [&](auto& self, GtkWidget* widget) -> void {
        if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget) || GTK_IS_SCROLLBAR(widget)) return;
        const bool row = isViewWidget(widget) && std::dynamic_pointer_cast<TableViewCell>(mirror_.viewFor(widget));
        const bool page = pages_->isPage(widget);
        if (page || row || isStop(widget)) {
            graphene_rect_t bounds;
            if (canTakeFocus(widget) && reachedByClick(widget) && gtk_widget_compute_bounds(widget, window, &bounds)) {
                placed.push_back({widget, bounds});
            }
            if (!row) return;  // a row's own controls are stops too
        }
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
            self(self, child);
        }
    };
    for (GtkWidget* layer : layers()) visit(visit, layer);
    auto order = readInBlocks(std::move(placed), window, [this](GtkWidget* stop, graphene_rect_t bounds) {
        return pages_->isPage(stop) ? PageFocus::readingBounds(bounds) : bounds;
    });
    placeAfterAnchors(order);
    // The keyboard toolbar's items come right after the field they belong to.
    auto field = accessory_.field();
    GtkWidget* fieldWidget = field ? mirror_.widgetFor(*field) : nullptr;
    auto at = std::find_if(order.begin(), order.end(), [&](GtkWidget* w) { return contains(fieldWidget, w); });
    if (accessory_.bar() && at != order.end()) {
        std::vector<GtkWidget*> items;
        for (GtkWidget* item = gtk_widget_get_first_child(accessory_.bar()); item; item = gtk_widget_get_next_sibling(item)) {
            if (GTK_IS_BUTTON(item) && gtk_widget_is_sensitive(item) && gtk_widget_get_mapped(item)) items.push_back(item);
        }
        order.insert(at + 1, items.begin(), items.end());
    }
    return order;
}

void KeyboardFocus::move(bool forward) {
    if (pages_->defer(forward)) return;  // a page has yet to answer the last Tab
    const auto stops = chain();
    if (stops.empty()) return;
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
    // A focus the window placed by itself (on showing, or when the focused control went) is
    // nobody's: Tab starts from the first control, as it does with no focus.
    if (!gtk_window_get_focus_visible(window_) && !placedByPerson(focus)) focus = nullptr;
    const long count = long(stops.size());
    long at = -1;
    for (long i = 0; i < count; ++i) {
        if (contains(stops[std::size_t(i)], focus)) at = i;
    }
    // A page's own controls come before what follows the page.
    if (at >= 0 && pages_->isPage(stops[std::size_t(at)])) {
        movedByKeyboard_ = true;
        gtk_window_set_focus_visible(window_, TRUE);
        pages_->step(stops[std::size_t(at)], forward);
        return;
    }
    // Rows of a table out of sight come before what follows the table.
    if (at >= 0 && moveAlongTable(stops[std::size_t(at)], forward, stops)) return;
    focusStop(stops[nextStop(at, count, forward)], forward);
}

// The focus goes to `stop` (into its page, for a web view), outlined, and the stop comes into sight
// (`intoSight` false: a row just scrolled into sight, which GTK has not placed yet).
void KeyboardFocus::focusStop(GtkWidget* stop, bool forward, bool intoSight) {
    if (pages_->isPage(stop)) {
        pages_->enter(stop, forward);
    } else {
        gtk_widget_grab_focus(stop);
    }
    g_weak_ref_set(&placed_, stop);
    movedByKeyboard_ = true;
    gtk_window_set_focus_visible(window_, TRUE);
    if (intoSight) bringIntoSight(stop);
}

// The page of `page` ran past its end: the stop after (before) it takes the focus.
void KeyboardFocus::leavePage(GtkWidget* page, bool forward) {
    const auto stops = chain();
    if (stops.empty()) return;
    const auto found = std::find(stops.begin(), stops.end(), page);
    const long at = found == stops.end() ? -1 : long(found - stops.begin());
    focusStop(stops[nextStop(at, long(stops.size()), forward)], forward);
}

bool KeyboardFocus::placedByPerson(GtkWidget* focus) const {
    if (!focus) return false;
    if (fieldOf(focus)) return true;  // a field being edited
    bool placed = false;
    for (GWeakRef* ref : {const_cast<GWeakRef*>(&placed_), const_cast<GWeakRef*>(&pressed_)}) {
        if (gpointer widget = g_weak_ref_get(ref)) {
            placed = placed || contains(GTK_WIDGET(widget), focus) || contains(focus, GTK_WIDGET(widget));
            g_object_unref(widget);
        }
    }
    return placed;
}

// The stop of `stops` that holds `widget`, if any.
GtkWidget* KeyboardFocus::stopHolding(const std::vector<GtkWidget*>& stops, GtkWidget* widget) const {
    for (GtkWidget* stop : stops) {
        if (contains(stop, widget)) return stop;
    }
    return nullptr;
}

// Tab on the last row in sight of a table (Shift+Tab on the first) scrolls the next row into sight,
// as a person would, and gives it the focus.
bool KeyboardFocus::moveAlongTable(GtkWidget* from, bool forward, const std::vector<GtkWidget*>& stops) {
    auto cell = std::dynamic_pointer_cast<TableViewCell>(mirror_.viewFor(from));
    auto* table = cell ? dynamic_cast<TableView*>(cell->superview()) : nullptr;
    auto at = table ? table->indexPathForCell(*cell) : std::nullopt;
    auto target = at ? neighbourRow(*table, *at, forward) : std::nullopt;
    if (!target) return false;
    if (auto shown = table->cellForRowAt(*target)) {
        GtkWidget* widget = mirror_.widgetFor(*shown);
        if (widget && stopHolding(stops, widget)) return false;  // reached by a click: the chain goes there
    }
    bool scrolled = false;
    GtkWidget* widget = rowInSight(*table, *target, forward, stops, scrolled);
    if (!widget) return false;
    focusStop(widget, forward, !scrolled);
    return true;
}

// The widget of the row `at`, scrolled wholly into sight unless a click reaches it already (at the
// bottom of the table going `forward`, else at its top); null when it cannot be shown.
GtkWidget* KeyboardFocus::rowInSight(TableView& table, IndexPath at, bool forward, const std::vector<GtkWidget*>& stops,
                                      bool& scrolled) {
    scrolled = false;
    if (auto shown = table.cellForRowAt(at)) {
        GtkWidget* widget = mirror_.widgetFor(*shown);
        if (widget && stopHolding(stops, widget)) return widget;
    }
    auto rect = table.rectForRow(at);
    if (!rect) return nullptr;
    Point offset = table.contentOffset();
    offset.y = forward ? std::max(offset.y, rect->origin.y + rect->height() - table.frame().height())
                       : std::min(offset.y, rect->origin.y);
    if (offset.y != table.contentOffset().y) {
        if (!table.scrollTo(offset)) return nullptr;
        scrolled = true;
        mirror_.flush();
    }
    auto shown = table.cellForRowAt(at);
    GtkWidget* widget = shown ? mirror_.widgetFor(*shown) : nullptr;
    return widget && gtk_widget_get_mapped(widget) ? widget : nullptr;
}

void KeyboardFocus::sync() {
    noteScreenShown();
    covers_->sync();
    pages_->sync(topLayer());
    const bool dialog = presenters_.dialog() != nullptr;
    if (dialogShown_ && !dialog) returnFromDialog();
    dialogShown_ = dialog;
    focusFirstResponder();
    findRowAgain();
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
    if (!focus || !contains(mirror_.rootWidget(), focus)) return;  // none, or the window's own (the header bar)
    if (contains(topLayer(), focus)) return;
    // The screen that held the focus is underneath now (or gone): its controls take no keys.
    gtk_window_set_focus(window_, nullptr);
}

// A screen newly shown on top (pushed, presented, or shown again by a back) starts with no
// outline and no focus of GTK's placing: the first Tab goes to its first control. What opened a
// panel, or the control a back comes to, takes the focus then (CoverFocus).
void KeyboardFocus::noteScreenShown() {
    if (presenters_.dialog()) return;  // a dialog gives the focus back by itself
    auto shown = screenShown(mirror_);
    if (shown == shown_.lock()) return;
    const bool first = shown_.expired() && !hadScreen_;
    shown_ = shown;
    hadScreen_ = hadScreen_ || shown;
    if (first) return;
    hideOutline();
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
    if (focus && contains(mirror_.rootWidget(), focus) && !fieldOf(focus)) gtk_window_set_focus(window_, nullptr);
}

// A field that became first responder while it could not take the focus (its view was still
// hidden when it was drawn) takes it once it is shown: the keys typed go to it.
void KeyboardFocus::focusFirstResponder() {
    const View* screen = topScreen();
    const TextField* field = screen ? firstResponderIn(*screen) : nullptr;
    GtkWidget* widget = field ? mirror_.widgetFor(*field) : nullptr;
    GtkWidget* entry = widget ? viewWidgetState(widget).content : nullptr;
    if (!entry || !GTK_IS_ENTRY(entry) || !gtk_widget_get_mapped(entry) || !gtk_widget_is_sensitive(entry)) return;
    if (!contains(entry, gtk_root_get_focus(GTK_ROOT(window_)))) gtk_widget_grab_focus(entry);
}

std::shared_ptr<TextField> KeyboardFocus::fieldOf(GtkWidget* widget) const {
    bool inEntry = false;
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        inEntry = inEntry || GTK_IS_ENTRY(w);
        if (auto view = mirror_.viewFor(w)) return inEntry ? std::dynamic_pointer_cast<TextField>(view) : nullptr;
    }
    return nullptr;
}

namespace {

// The view widget holding `widget` draws its focus ring: it is drawn again when the focus or its
// mark changes.
void redrawRing(GtkWidget* widget) {
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        if (isViewWidget(w)) {
            gtk_widget_queue_draw(w);
            return;
        }
    }
}

}  // namespace

void KeyboardFocus::hideOutline() {
    movedByKeyboard_ = false;
    kept_.active = false;
    gtk_window_set_focus_visible(window_, FALSE);
}

// GTK shows the outline on any key press; here only Tab's moves show it, until the pointer hides
// it. GTK also hides it a few seconds after a key that moves no focus (Return, Space): the person
// is still at the keyboard, so it stays.
void KeyboardFocus::focusVisibleChanged() {
    redrawRing(gtk_root_get_focus(GTK_ROOT(window_)));
    const bool visible = gtk_window_get_focus_visible(window_);
    if (visible != movedByKeyboard_) gtk_window_set_focus_visible(window_, movedByKeyboard_);
}

void KeyboardFocus::focusChanged() {
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
    // GTK moves the focus to the title bar's button when the focused control goes (a screen
    // leaves, a turn hides it); Tab never goes there, and Return must not turn the device.
    if (focus && contains(gtk_window_get_titlebar(window_), focus) && !placedByPerson(focus)) {
        gtk_window_set_focus(window_, nullptr);
        return;
    }
    // GTK's own choice of a focus when the focused row went with its table's old rows.
    if (findRowAgain()) return;
    rows_->focusChanged(focus);
    if (gpointer before = g_weak_ref_get(&ringed_)) {
        redrawRing(GTK_WIDGET(before));
        g_object_unref(before);
    }
    redrawRing(focus);
    g_weak_ref_set(&ringed_, focus);
    // What a dialog gives the focus back to.
    if (focus && !presenters_.dialog() && contains(mirror_.rootWidget(), focus)) g_weak_ref_set(&beforeDialog_, focus);
    if (focus && contains(accessory_.bar(), focus)) return;  // on the field's own toolbar
    auto now = focus ? fieldOf(focus) : nullptr;
    auto before = focusedField_.lock();
    focusedField_ = now;
    if (before && before != now && before->isFirstResponder()) before->resignFirstResponder();
}

// The row the focus was on, made anew by its table, takes it back unless a person has put it
// elsewhere meanwhile; whether it did.
bool KeyboardFocus::findRowAgain() {
    GtkWidget* row = rows_->rowFoundAgain(topLayer());
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
    if (!row || contains(row, focus) || (focus && placedByPerson(focus))) return false;
    gtk_widget_grab_focus(row);
    g_weak_ref_set(&placed_, row);
    return true;
}

// The focus goes back to `stop` (what a dialog or a cover was opened from), in sight, with its
// outline when the person reached it with the keyboard. A page gives it back to its own control.
void KeyboardFocus::giveFocusBack(GtkWidget* stop, bool outlined) {
    if (pages_->isPage(stop) && outlined) {
        pages_->back(stop);
    } else {
        gtk_widget_grab_focus(stop);
    }
    g_weak_ref_set(&placed_, stop);
    movedByKeyboard_ = outlined;
    gtk_window_set_focus_visible(window_, outlined);
    bringIntoSight(stop);
}

}  // namespace tq::desktop

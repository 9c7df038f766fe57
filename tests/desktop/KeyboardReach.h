#pragma once

// Check 7 of the window walk, keyboard reach, on the screen, panel or dialog on top:
//   - Tab and Shift+Tab visit exactly the controls a click reaches there (the pointer's notion of a
//     control a person can press, `takesTouches`, reached by a click at the middle of its part in
//     sight; a table's rows and a web view count as one stop each), in reading order, nothing under
//     a panel, card or dialog; the first Tab lands on the first of them;
//   - each focused control shows an outline a person can see against its own colour: the pixels
//     that change when it takes the focus differ from what they cover by a contrast of 3 to 1 or
//     more, as many as a ring of one pixel round its part in sight;
//   - a turn of the device (and back) keeps the focus on its control (the same row, or the control
//     standing in its place in the other orientation), outlined and in sight;
//   - a screen with a back or close control has a way out for Escape.
// What the screen does by itself meanwhile (the visitor's position coming in as they walk) can be
// made to happen before each key, so that the focus is held to all this while the screen changes.
// The check moves the focus and scrolls; it puts the focus, the scrolling and the device back as
// they were. Its turn is made once per screen on top.

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BlankStop.h"
#include "DesktopFixture.h"
#include "KnownFaults.h"
#include "PointerClicks.h"
#include "ReadsAfter.h"
#include "WindowClassChecks.h"
#include "app/AppDelegate.h"
#include "desktop/DesktopWindow.h"
#include "desktop/input/KeyboardFocus.h"
#include "desktop/presenters/PlayerControls.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/web/WebView.h"

namespace tq::test {

// The stop a person reaches `widget` by: the widget of the control view holding it, one segment of
// a segmented control, a table row (with the editing controls on it), a web view, or a control of
// the window's own (a dialog's button, a bar item, a pin, the player's controls). Null: none.
inline GtkWidget* stopOf(desktop::Mirror& mirror, GtkWidget* widget) {
    GtkWidget* control = nullptr;  // the outermost GTK control below the nearest view
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        if (GTK_IS_SCROLLBAR(w)) return nullptr;  // the keyboard scrolls by its keys, not by the bar
        auto view = desktop::isViewWidget(w) ? mirror.viewFor(w) : nullptr;
        if (!view) {
            if (GTK_IS_BUTTON(w) || GTK_IS_RANGE(w) || GTK_IS_SWITCH(w) || GTK_IS_ENTRY(w)) control = w;
            continue;
        }
        if (dynamic_cast<SegmentedControl*>(view.get())) return control;
        if (dynamic_cast<Control*>(view.get()) || dynamic_cast<TableViewCell*>(view.get()) ||
            dynamic_cast<WebView*>(view.get())) {
            return w;
        }
        return control;
    }
    return control;
}

inline std::string stopName(desktop::Mirror& mirror, GtkWidget* stop) {
    if (!stop) return "nothing";
    if (auto view = desktop::isViewWidget(stop) ? mirror.viewFor(stop) : nullptr) {
        if (auto* cell = dynamic_cast<TableViewCell*>(view.get())) {
            auto* table = dynamic_cast<TableView*>(cell->superview());
            auto at = table ? table->indexPathForCell(*cell) : std::nullopt;
            return (table ? viewName(*table) : std::string("table")) + " row" +
                   (at ? " " + std::to_string(at->section) + "." + std::to_string(at->row) : std::string());
        }
        return viewName(*view);
    }
    auto holder = owningView(mirror, stop);
    std::string label;
    if (GTK_IS_BUTTON(stop) && gtk_button_get_label(GTK_BUTTON(stop))) label = gtk_button_get_label(GTK_BUTTON(stop));
    if (label.empty() && GTK_IS_BUTTON(stop)) {
        // The text it draws (a back button draws one of its titles).
        GtkWidget* text = findWidget(stop, [](GtkWidget* w) { return GTK_IS_LABEL(w) && gtk_widget_get_child_visible(w); });
        if (text) label = gtk_label_get_text(GTK_LABEL(text));
    }
    // A pin names itself in its tooltip.
    if (const char* tip = label.empty() ? gtk_widget_get_tooltip_text(stop) : nullptr; tip && *tip) label = tip;
    if (label.empty() && *gtk_widget_get_name(stop) && std::string(gtk_widget_get_name(stop)).rfind("tq-", 0) == 0) {
        label = gtk_widget_get_name(stop);
    }
    const std::string kind = GTK_IS_BUTTON(stop) ? "button" : GTK_IS_RANGE(stop) ? "slider" : "control";
    return kind + (label.empty() ? "" : " \"" + label + "\"") + (holder ? " in " + viewName(*holder) : "");
}

// Whether a click at the middle of the part of `widget` a person sees reaches it; one wholly
// scrolled out of sight is reached once a scroll brings it.
inline bool reachedInSight(GtkWidget* widget, GtkWidget* stage) {
    const Area part = unclippedArea(widget, stage, false);
    if (part.width < 1 || part.height < 1) return gtk_widget_get_ancestor(widget, GTK_TYPE_SCROLLED_WINDOW) != nullptr;
    return isAncestorOrSelf(widget, gtk_widget_pick(stage, part.x + part.width / 2, part.y + part.height / 2, GTK_PICK_DEFAULT));
}

// Whether a person can press the stop now, wherever it lies.
inline bool pressable(desktop::Mirror& mirror, GtkWidget* stop) {
    if (!gtk_widget_get_mapped(stop) || drawnOpacity(stop) < 0.01) return false;
    if (auto view = desktop::isViewWidget(stop) ? mirror.viewFor(stop) : nullptr) {
        if (auto* cell = dynamic_cast<TableViewCell*>(view.get())) {
            auto* table = dynamic_cast<TableView*>(cell->superview());
            return table && table->allowsSelection() && cell->isInteractiveInTree();
        }
        if (dynamic_cast<WebView*>(view.get())) return view->isInteractiveInTree() && gtk_widget_get_can_target(stop);
        return takesTouches(*view, stop);
    }
    auto holder = owningView(mirror, stop);
    if (auto* segments = holder ? dynamic_cast<SegmentedControl*>(holder.get()) : nullptr) {
        GtkWidget* drawn = mirror.widgetFor(*segments);
        if (!drawn || !takesTouches(*segments, drawn)) return false;
    } else if (holder && !holder->isInteractiveInTree()) {
        return false;
    }
    return gtk_widget_is_sensitive(stop) && gtk_widget_get_can_target(stop);
}

// What a person reaches now: the screen or dialog on top, the keyboard's toolbar and the system
// player's bar.
inline std::vector<GtkWidget*> keyboardRoots(desktop::DesktopWindow& window) {
    std::vector<GtkWidget*> roots = {window.keyboardFocus().topLayer()};
    if (!window.presenters().dialog()) {
        if (GtkWidget* bar = window.keyboardAccessory().bar()) roots.push_back(bar);
        if (GtkWidget* player = window.presenters().playerControls().bar()) roots.push_back(player);
    }
    return roots;
}

// The stops a click reaches now, in drawing order.
inline std::vector<GtkWidget*> clickReachableStops(desktop::DesktopWindow& window, GtkWidget* stage) {
    auto& mirror = window.mirror();
    std::vector<GtkWidget*> stops;
    for (GtkWidget* w : mappedWidgets(keyboardRoots(window), [&](GtkWidget* w) { return stopOf(mirror, w) == w; })) {
        if (pressable(mirror, w) && reachedInSight(w, stage)) stops.push_back(w);
    }
    return stops;
}

// The contrast of two colours as a person sees it (1 to 21), from premultiplied B, G, R, A pixels
// drawn on an opaque window.
inline double contrast(const guchar* a, const guchar* b) {
    auto luminance = [](const guchar* p) {
        auto channel = [](guchar c) {
            const double v = c / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(p[2]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[0]);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
constexpr double kOutlineContrast = 3.0;

// The window's last drawn frame, `area` of it.
inline Pixels renderedArea(GtkWidget* stage, const Area& area) {
    if (area.width < 1 || area.height < 1) return {};
    return renderAlone(stage, GRAPHENE_RECT_INIT(float(std::floor(area.x)), float(std::floor(area.y)),
                                                 float(std::ceil(area.width)), float(std::ceil(area.height))));
}

// How a focused control's outline shows: the pixels round it that change visibly when it takes the
// focus, and how many a ring of one pixel round its part in sight holds.
struct OutlineSeen {
    long changed = 0;
    long ring = 0;
    // Drawn without its outline, the part the outline goes round shows one flat colour.
    bool roundNothing = false;
    bool seen() const { return ring > 0 && changed >= ring; }
};

// The part of `stop` the outline goes round: the GTK control that takes its clicks (a button's
// clickable part may be smaller than the view's frame), or the stop itself.
inline GtkWidget* ringedPart(GtkWidget* focus, GtkWidget* stop) {
    GtkWidget* ringed = stop;
    for (GtkWidget* w = focus; w && w != stop; w = gtk_widget_get_parent(w)) {
        if (GTK_IS_BUTTON(w) || GTK_IS_RANGE(w) || GTK_IS_SWITCH(w) || GTK_IS_ENTRY(w)) ringed = w;
    }
    return focus && (focus == stop || gtk_widget_is_ancestor(focus, stop)) ? ringed : stop;
}

// Draws the window with the focus on `stop` as it is now and with the focus's marks taken off it
// for a frame (`drawn` lets the window draw), and compares the two round the stop.
inline OutlineSeen focusOutline(GtkWidget* stage, GtkWidget* focus, GtkWidget* stop, const std::function<void()>& drawn) {
    OutlineSeen seen;
    const Area part = unclippedArea(ringedPart(focus, stop), stage, false);
    if (part.width < 1 || part.height < 1) return seen;
    seen.ring = long(2 * (std::floor(part.width) + std::floor(part.height)));
    constexpr double kAround = 4;  // an outline may lie just outside
    const Area whole = areaOf(stage, stage);
    const Area area = intersection({part.x - kAround, part.y - kAround, part.width + 2 * kAround, part.height + 2 * kAround}, whole);
    // The window's last frame; a widget queued for drawing leaves none until the next is drawn.
    const auto lastFrame = [&] {
        Pixels frame = renderedArea(stage, area);
        for (int again = 0; again < 3 && frame.empty(); ++again) {
            drawn();
            frame = renderedArea(stage, area);
        }
        return frame;
    };
    const Pixels outlined = lastFrame();
    // The marks GTK's style draws the focus by, on the focused widget and what holds it.
    constexpr auto kMarks = GtkStateFlags(GTK_STATE_FLAG_FOCUSED | GTK_STATE_FLAG_FOCUS_VISIBLE | GTK_STATE_FLAG_FOCUS_WITHIN);
    std::vector<std::pair<GtkWidget*, GtkStateFlags>> marked;
    const auto unmark = [&] {
        bool any = false;
        for (GtkWidget* w = focus; w; w = gtk_widget_get_parent(w)) {
            const GtkStateFlags flags = gtk_widget_get_state_flags(w);
            if (flags & kMarks) {
                if (std::none_of(marked.begin(), marked.end(), [w](const auto& m) { return m.first == w; })) marked.push_back({w, flags});
                gtk_widget_unset_state_flags(w, kMarks);
                any = true;
            }
        }
        return any;
    };
    // A view widget draws the ring of the control it holds.
    const auto redraw = [&] {
        for (GtkWidget* w = focus; w; w = gtk_widget_get_parent(w)) gtk_widget_queue_draw(w);
        drawn();
    };
    unmark();
    redraw();
    // GTK takes the window's outline off a few seconds after the last key, and the program puts it
    // back at once, marking the focus again: on a busy machine that can fall within this frame.
    for (int again = 0; again < 3 && unmark(); ++again) redraw();
    const Pixels plain = lastFrame();
    for (const auto& [w, flags] : marked) gtk_widget_set_state_flags(w, GtkStateFlags(flags & kMarks), FALSE);
    redraw();
    if (plain.empty() || outlined.empty() || plain.width != outlined.width || plain.height != outlined.height) return seen;
    seen.roundNothing = flatPart(plain, std::floor(area.x), std::floor(area.y), part);
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) seen.changed += contrast(plain.at(x, y), outlined.at(x, y)) >= kOutlineContrast;
    }
    return seen;
}

// Which control a stop stands for, kept across a turn: its view (or its twin in the other
// orientation), its row, or its own widget and title.
struct StopIdentity {
    std::weak_ptr<View> view;
    std::string identifier;
    std::weak_ptr<View> table;
    std::optional<IndexPath> row;
    GtkWidget* widget = nullptr;  // compared, never read: it may be gone after the turn
    bool viewsOwn = false;        // the view's own widget, not a part of it
    std::string title;
};

inline StopIdentity identityOf(desktop::Mirror& mirror, GtkWidget* stop) {
    StopIdentity id;
    id.widget = stop;
    id.viewsOwn = desktop::isViewWidget(stop);
    id.title = stopName(mirror, stop);
    auto view = owningView(mirror, stop);
    if (!view) return id;
    id.view = view;
    id.identifier = view->identifier();
    if (auto* cell = dynamic_cast<TableViewCell*>(view.get())) {
        if (auto* table = dynamic_cast<TableView*>(cell->superview())) {
            id.table = table->weak_from_this();
            id.row = table->indexPathForCell(*cell);
        }
    }
    return id;
}

inline bool sameControl(const StopIdentity& was, const StopIdentity& now) {
    if (was.row || now.row) return was.row == now.row && !was.table.expired() && was.table.lock() == now.table.lock();
    auto a = was.view.lock(), b = now.view.lock();
    if (!a && !b) return was.widget == now.widget || was.title == now.title;  // a control of the window's own
    if (a != b) {
        const auto twin = [](const std::string& x, const std::string& y) { return !x.empty() && y == x + "Land"; };
        return twin(was.identifier, now.identifier) || twin(now.identifier, was.identifier);
    }
    // The view's own control, or one of its parts (a segment, a bar item) by its title.
    return was.viewsOwn || was.title == now.title;
}

// A screen as a person reading a fault would look for it: its class.
inline std::string screenName(const ViewController& screen) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(screen).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(screen).name();
    std::free(demangled);
    return name.rfind("tq::", 0) == 0 ? name.substr(4) : name;
}

// The check, one per window walk: it remembers the screens whose turn it has made.
class KeyboardReach {
public:
    explicit KeyboardReach(DesktopFixture& app) : app_(app) {}

    // `happening` runs before each Tab and Shift+Tab from now on (none: nothing).
    void beforeEachKey(std::function<void()> happening) { beforeKey_ = std::move(happening); }

    std::vector<Fault> faults() {
        faults_.clear();
        auto& window = *app_.desktop;
        stage_ = gtk_window_get_child(window.gtkWindow());
        const auto offsets = scrollOffsets();
        const auto expected = clickReachableStops(window, stage_);
        const auto stops = chainStops();
        compareSets(expected, stops);
        checkOrder(stops);
        checkEscape(expected);
        // The first Tab from the window as it is: the focus the window put somewhere by itself
        // (no outline) is nobody's; one outlined (given back to what opened a screen, or put on a
        // panel's first control) is the person's, and Tab goes on from it.
        // Each stop the chain holds now is visited (one it lacks is told above already).
        std::vector<Visited> reached;
        for (GtkWidget* stop : expected) {
            if (std::find(stops.begin(), stops.end(), stop) != stops.end()) reached.push_back(visited(stop));
        }
        GtkWidget* outlined = gtk_window_get_focus_visible(app_.desktop->gtkWindow()) ? stopOf(mirror(), focused()) : nullptr;
        const bool goesOn = outlined && std::find(stops.begin(), stops.end(), outlined) != stops.end() && wholeInSight(outlined);
        focus().hideOutline();  // as a key press does, it ends what a turn kept
        if (goesOn) {
            // The first Tab goes on from there; the walk round then starts from the window's top.
            walkChain(reached, true, stopKey(outlined), 1);
            restoreScrolling(offsets);
            clearFocus();
        }
        walkChain(reached, true);
        clearFocus();
        walkChain(reached, false);
        if (!stops.empty() && firstTurnOf(app_.tree->topPresentedViewController())) checkTurn(stops);
        clearFocus();
        restoreScrolling(offsets);
        return faults_;
    }

private:
    desktop::Mirror& mirror() { return app_.desktop->mirror(); }
    desktop::KeyboardFocus& focus() { return app_.desktop->keyboardFocus(); }
    GtkWidget* focused() { return gtk_root_get_focus(GTK_ROOT(app_.desktop->gtkWindow())); }
    std::string name(GtkWidget* stop) { return stopName(mirror(), stop); }
    void fault(const std::string& subject, const std::string& detail) { faults_.push_back({"keys", subject, detail}); }

    // The chain as stops, in order.
    std::vector<GtkWidget*> chainStops() {
        std::vector<GtkWidget*> stops;
        for (GtkWidget* w : focus().chain()) stops.push_back(stopOf(mirror(), w) ? stopOf(mirror(), w) : w);
        return stops;
    }

    // Whether the screen on top has not had its turn yet.
    bool firstTurnOf(const std::shared_ptr<ViewController>& top) {
        if (!top) return false;
        for (const auto& screen : turned_) {
            if (screen.lock() == top) return false;
        }
        turned_.push_back(top);
        return true;
    }

    void clearFocus() {
        gtk_window_set_focus(app_.desktop->gtkWindow(), nullptr);
        focus().hideOutline();
        app_.turn();
    }

    // The offsets of the scroll views on top, to put back.
    // Hidden ones too: a turn shows the other orientation's twin, which the walk's turns scroll.
    std::map<std::shared_ptr<ScrollView>, Point> scrollOffsets() {
        std::map<std::shared_ptr<ScrollView>, Point> offsets;
        std::function<void(const std::shared_ptr<View>&)> visit = [&](const std::shared_ptr<View>& view) {
            if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view)) offsets[scroll] = scroll->contentOffset();
            for (const auto& child : view->subviews()) visit(child);
        };
        for (GtkWidget* root : keyboardRoots(*app_.desktop)) {
            if (auto view = root ? mirror().viewFor(root) : nullptr) visit(view);
        }
        return offsets;
    }
    void restoreScrolling(const std::map<std::shared_ptr<ScrollView>, Point>& offsets) {
        bool moved = false;
        for (const auto& [scroll, offset] : offsets) {
            if (scroll->contentOffset() != offset) {
                scroll->setContentOffset(offset);
                moved = true;
            }
        }
        if (moved) app_.settle();
    }

    void compareSets(const std::vector<GtkWidget*>& expected, const std::vector<GtkWidget*>& stops) {
        for (GtkWidget* stop : expected) {
            if (std::find(stops.begin(), stops.end(), stop) == stops.end()) {
                fault(name(stop) + " not reached by Tab", "a click reaches it at " + describe(unclippedArea(stop, stage_, false)) +
                                                               ", Tab and Shift+Tab pass it by");
            }
        }
        for (GtkWidget* stop : stops) {
            if (std::find(expected.begin(), expected.end(), stop) == expected.end()) {
                fault(name(stop) + " reached by Tab, not by a click",
                      "Tab stops at " + describe(areaOf(stop, stage_)) + ", where a click does not reach it");
            }
        }
    }

    // Reading order, between two stops of one place (the window, or the content of one scrolled
    // window, wherever a scroll put it): from one to the next, never back up, nor back left along
    // a line. A scrolled window reads as one block where it lies.
    // Where a stop stands in the reading order: a web view along its top edge, as Tab enters its
    // page from there.
    Area readingArea(GtkWidget* stop, GtkWidget* content) {
        Area area = areaOf(stop, content);
        auto view = desktop::isViewWidget(stop) ? mirror().viewFor(stop) : nullptr;
        if (view && dynamic_cast<WebView*>(view.get())) area.height = std::min(area.height, 1.0);
        return area;
    }

    void checkOrder(const std::vector<GtkWidget*>& stops) {
        auto scroller = [](GtkWidget* w) { return gtk_widget_get_ancestor(gtk_widget_get_parent(w), GTK_TYPE_SCROLLED_WINDOW); };
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            GtkWidget* block = scroller(stops[i]);
            if (block != scroller(stops[i + 1]) || readsRightAfter(stops[i], stops[i + 1])) continue;
            GtkWidget* content = block ? gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(block)) : stage_;
            if (content && GTK_IS_VIEWPORT(content) && gtk_viewport_get_child(GTK_VIEWPORT(content))) {
                content = gtk_viewport_get_child(GTK_VIEWPORT(content));
            }
            const Area a = readingArea(stops[i], content), b = readingArea(stops[i + 1], content);
            // Lines as the window reads them: tops level within half the lower control's height,
            // so that a column beside a tall control reads down before it goes on.
            const bool above = b.bottom() <= a.y + 1 && b.y < a.y - 0.5;
            const bool sameLine = std::abs(b.y - a.y) < std::min(a.height, b.height) / 2;
            const bool left = sameLine && b.right() <= a.x + 1;
            if (above || left) {
                fault("order " + name(stops[i]) + " then " + name(stops[i + 1]),
                      "Tab goes from " + describe(a) + " to " + describe(b) + (above ? ", back up" : ", back left"));
            }
        }
    }

    // A screen with a back or close control has a way out for Escape.
    void checkEscape(const std::vector<GtkWidget*>& expected) {
        if (app_.desktop->presenters().dialog()) return;
        auto top = app_.tree->topPresentedViewController();
        if (!top) return;
        auto* nav = dynamic_cast<NavigationController*>(top.get());
        auto shown = nav ? nav->topViewController() : top;
        if (!shown) return;
        const auto& item = shown->navigationItem();
        const bool backPlace = (nav && nav->isBackButtonShown()) ||
                               (item.leftBarButtonItem() && !item.leftItemsSupplementBackButton() && !item.leftBarButtonItem()->isHidden());
        const bool leavable = top->presentingViewController() || (nav && nav->viewControllers().size() > 1);
        const std::string close = AppDelegate::shared().text("Close");
        std::string closeName;
        for (GtkWidget* stop : expected) {
            auto view = desktop::isViewWidget(stop) ? mirror().viewFor(stop) : nullptr;
            const std::string title = GTK_IS_BUTTON(stop) && gtk_button_get_label(GTK_BUTTON(stop)) ? gtk_button_get_label(GTK_BUTTON(stop)) : "";
            auto* button = view ? dynamic_cast<Button*>(view.get()) : nullptr;
            if ((view && view->identifier().rfind("btnClose", 0) == 0) || (button && button->currentTitle() == close) ||
                (!close.empty() && title == close)) {
                closeName = name(stop);
            }
        }
        if ((backPlace || (leavable && !closeName.empty())) && !app_.desktop->wayBack()) {
            fault(screenName(*shown) + ": Escape leaves nothing",
                  "the screen has " + (closeName.empty() ? std::string("a back control") : closeName) + ", but Escape does not leave it");
        }
    }

    // Whether the stop lies wholly in sight (or, taller than the scrolled window showing it, from
    // its top down the whole window).
    bool wholeInSight(GtkWidget* stop) {
        const Area at = areaOf(stop, stage_), seen = unclippedArea(stop, stage_, false);
        GtkWidget* scroller = gtk_widget_get_ancestor(gtk_widget_get_parent(stop), GTK_TYPE_SCROLLED_WINDOW);
        const double room = scroller ? unclippedArea(scroller, stage_, false).height : areaOf(stage_, stage_).height;
        return std::abs(seen.y - at.y) <= 1.5 && (std::abs(seen.bottom() - at.bottom()) <= 1.5 || seen.height >= room - 1.5);
    }

    void checkFocusedStop(GtkWidget* stop, const std::string& how) {
        const Area part = unclippedArea(stop, stage_, false);
        if (!pressable(mirror(), stop) || part.width < 1 || part.height < 1 || !reachedInSight(stop, stage_)) {
            fault(name(stop) + " focused where a click does not reach it", how + " focuses it at " + describe(areaOf(stop, stage_)));
            return;
        }
        if (!wholeInSight(stop)) {
            fault(name(stop) + " focused out of sight", how + " focuses it at " + describe(areaOf(stop, stage_)) + ", in sight " +
                                                            describe(unclippedArea(stop, stage_, false)));
        }
        if (!gtk_window_get_focus_visible(app_.desktop->gtkWindow())) {
            fault(name(stop) + " focused without an outline", how + " leaves the window's outline off");
            return;
        }
        const auto seen = focusOutline(stage_, focused(), stop, [this] { app_.turn(); });
        if (!seen.seen()) {
            fault(name(stop) + " outline not seen", how + ": " + std::to_string(seen.changed) + " pixels change visibly round it, " +
                                                        "fewer than the " + std::to_string(seen.ring) + " of a ring of one pixel");
        }
        checkSomethingOutlined(stop, seen, how);
    }

    // A stop as the walk remembers it: widgets of rows go and come back as the list scrolls.
    struct Visited {
        std::string key, name;
        std::shared_ptr<View> table;
        std::optional<IndexPath> row;
    };
    Visited visited(GtkWidget* stop) {
        const StopIdentity id = identityOf(mirror(), stop);
        return {stopKey(stop), name(stop), id.table.lock(), id.row};
    }

    // Tab (or Shift+Tab) until it comes round: each step goes to the next stop of the chain as it
    // stands (or to the neighbouring row, brought into sight), and every stop a click reached at
    // the start is visited.
    // `start`: the stop the focus is on at first (else the first Tab goes to the first control);
    // `steps`: how many Tabs to check (none: round the chain, and every stop is visited).
    void walkChain(const std::vector<Visited>& expected, bool forward, const std::string& start = {}, std::size_t steps = 0) {
        const std::string key = forward ? "Tab" : "Shift+Tab";
        std::set<std::string> seen;
        const std::size_t cap = steps ? steps : expected.size() + 80;
        std::optional<Visited> previous;
        // Tab goes on from a field being edited, or from the control outlined at the start.
        GtkWidget* field = focused() && gtk_widget_get_ancestor(focused(), GTK_TYPE_ENTRY) ? stopOf(mirror(), focused()) : nullptr;
        const std::string editedField = field ? stopKey(field) : start;
        for (std::size_t step = 0; step < cap; ++step) {
            if (beforeKey_) beforeKey_();
            std::vector<Visited> before;
            for (GtkWidget* stop : chainStops()) before.push_back(visited(stop));
            if (before.empty()) return;
            focus().move(forward);
            app_.turn();
            GtkWidget* stop = stopOf(mirror(), focused());
            if (!stop) {
                fault(key + " focuses nothing", key + " after " + (previous ? previous->name : "nothing") + " leaves no control focused");
                return;
            }
            const Visited now = visited(stop);
            if (seen.count(now.key)) break;  // round the end
            // The next of the chain as it stood, or the neighbouring row; the first Tab goes to the
            // first control, or on from a field being edited.
            const std::string from = previous ? previous->key : editedField;
            auto at = std::find_if(before.begin(), before.end(), [&](const Visited& v) { return v.key == from; });
            const long n = long(before.size());
            const Visited& next = at == before.end() ? (forward ? before.front() : before.back())
                                                     : before[std::size_t((long(at - before.begin()) + (forward ? 1 : -1) + n) % n)];
            if (now.key != next.key && !(previous && neighbourRows(*previous, now))) {
                fault(key + " from " + (previous ? previous->name : "the start") + " goes to " + now.name,
                      "the next control in reading order is " + next.name);
            }
            checkFocusedStop(stop, key);
            seen.insert(now.key);
            previous = now;
        }
        if (steps) return;
        for (const auto& stop : expected) {
            if (!seen.count(stop.key)) {
                fault(stop.name + " skipped by " + key, key + " went round " + std::to_string(seen.size()) + " controls without it");
            }
        }
    }

    // What a stop stands for: its row; a control a view's renderer draws (a pin, a bar item), by
    // its view and its name, as it is made anew when the view changes (the pins as the visitor's
    // position comes in); else itself.
    std::string stopKey(GtkWidget* stop) {
        const StopIdentity id = identityOf(mirror(), stop);
        if (id.row) {
            return "row " + std::to_string(reinterpret_cast<std::uintptr_t>(id.table.lock().get())) + " " +
                   std::to_string(id.row->section) + "." + std::to_string(id.row->row);
        }
        auto holder = desktop::isViewWidget(stop) ? nullptr : id.view.lock();
        if (!holder) return std::to_string(reinterpret_cast<std::uintptr_t>(stop));
        // Alike ones of a view told apart by their order.
        int alike = 0;
        for (GtkWidget* other : chainStops()) {
            if (other == stop) break;
            alike += !desktop::isViewWidget(other) && owningView(mirror(), other) == holder && name(other) == id.title;
        }
        return "part " + std::to_string(reinterpret_cast<std::uintptr_t>(holder.get())) + " " + id.title + " " +
               std::to_string(alike);
    }

    static bool neighbourRows(const Visited& a, const Visited& b) {
        if (!a.row || !b.row || !a.table || a.table != b.table) return false;
        return a.row->section == b.row->section ? std::abs(a.row->row - b.row->row) == 1 : b.row->row == 0 || a.row->row == 0;
    }

    // Whether the control `was` stands for (or its twin) can still be pressed somewhere on top.
    bool stillPressable(const StopIdentity& was) {
        for (GtkWidget* stop : clickReachableStops(*app_.desktop, stage_)) {
            if (sameControl(was, identityOf(mirror(), stop))) return true;
        }
        return false;
    }

    // The stop halfway along the chain takes the focus; the device turns and turns back.
    void checkTurn(const std::vector<GtkWidget*>& stops) {
        clearFocus();
        const std::size_t index = stops.size() / 2;
        for (std::size_t i = 0; i <= index; ++i) focus().move(true);
        app_.turn();
        GtkWidget* stop = stopOf(mirror(), focused());
        if (!stop) return;
        const StopIdentity was = identityOf(mirror(), stop);
        // Turned and turned back, the focus is where it was; turned once, on the same control, or
        // nowhere when the turn took that control away.
        for (int turn = 0; turn < 2; ++turn) {
            app_.desktop->rotate();
            app_.env.advance(1.0);
            app_.settle();
            app_.turn();  // the focus found again is drawn
            const std::string how = turn == 0 ? "a turn" : "a turn back";
            GtkWidget* now = stopOf(mirror(), focused());
            if (!now || !sameControl(was, identityOf(mirror(), now))) {
                // A control the turn disabled or hid cannot keep it.
                if (stillPressable(was)) {
                    fault(was.title + " loses the focus in a turn", how + " moves the focus from " + was.title + " to " + name(now));
                }
                continue;
            }
            checkFocusedStop(now, how);
        }
    }

    // The outline goes round something a person sees. A page is a stop whoever draws it (the
    // headless engine draws none).
    void checkSomethingOutlined(GtkWidget* stop, const OutlineSeen& seen, const std::string& how) {
        auto view = desktop::isViewWidget(stop) ? mirror().viewFor(stop) : nullptr;
        if (!seen.roundNothing || (view && dynamic_cast<WebView*>(view.get()))) return;
        fault(name(stop) + " outlined round nothing", how + " outlines " + describe(unclippedArea(stop, stage_, false)) +
                                                          ", where nothing is drawn");
    }

    DesktopFixture& app_;
    GtkWidget* stage_ = nullptr;
    std::vector<Fault> faults_;
    std::vector<std::weak_ptr<ViewController>> turned_;
    std::function<void()> beforeKey_;
};

}  // namespace tq::test

#pragma once

// Check 8 of the window walk, the focus across what a control opens: the walk opens a screen or
// panel from another as a person at the keyboard does (Tab to its opener, Return), and leaves it
// with Escape.
//   - opened, a screen pushed with a back button shows no outline until Tab; a panel, a sheet, a
//     viewer or what a text field's Return opens takes the focus on its first control, outlined;
//   - back, the control that opened it has the focus again (the same row, the same pin, the same
//     button drawn anew), outlined and in sight.
// Real key presses go through the X server, as a person's do.

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "KeyboardReach.h"
#include "KnownFaults.h"
#include "PointerClicks.h"

namespace tq::test {

// What a control opens: the control as drawn now, whether what it opens shows, and how that
// receives the focus.
struct Opening {
    enum class Focus { forTheFirstTab, onTheFirstControl };
    std::function<GtkWidget*()> opener;
    std::function<bool()> opened;
    Focus focus = Focus::forTheFirstTab;
};

class BackFocus {
public:
    explicit BackFocus(DesktopFixture& app) : app_(app) {}

    // Tab until the opener holds the focus, then Return, until what it opens shows; its focus is
    // held to the rule above. False when it could not be opened (a fault says why).
    bool open(const Opening& opening, std::vector<Fault>& faults) {
        GtkWidget* opener = opening.opener ? opening.opener() : nullptr;
        const std::string name = opener ? stopName(app_.mirror(), opener) : "its opener";
        if (!opener || !tabTo(opener)) {
            faults.push_back({"back", name + " not reached by Tab", "Tab never reached the control that opens the screen"});
            return false;
        }
        if (!pressKeys(window(), {"Return"}) || !app_.waitFor(opening.opened, 5.0)) {
            faults.push_back({"back", name + " opens nothing", "Return on it opened nothing"});
            return false;
        }
        opened_.push_back({opening, name});
        app_.env.advance(1.0);
        app_.settle();
        app_.turn();
        if (opening.focus == Opening::Focus::forTheFirstTab) {
            if (gtk_window_get_focus_visible(app_.desktop->gtkWindow()) && stop()) {
                faults.push_back({"back", "outline on " + stopName(app_.mirror(), stop()) + " once opened by " + name,
                                  "a newly shown screen shows no outline until Tab"});
            }
            return true;
        }
        const auto chain = app_.desktop->keyboardFocus().chain();
        GtkWidget* first = chain.empty() ? nullptr : stopOf(app_.mirror(), chain.front());
        if (!first || !app_.waitFor([&] { return stop() == first; }, 5.0)) {
            faults.push_back({"back", "first control without the focus once opened by " + name,
                              "the focus is on " + stopName(app_.mirror(), stop()) + ", not on " + stopName(app_.mirror(), first)});
            return true;
        }
        checkOutlined(first, "once opened by " + name, faults);
        return true;
    }

    // Escape from what was opened last, until `closed` holds: its opener has the focus again,
    // outlined.
    void back(const std::function<bool()>& closed, std::vector<Fault>& faults) {
        if (opened_.empty()) return;
        const auto [opening, name] = opened_.back();
        opened_.pop_back();
        // A first Escape may close a panel the screen showed by itself (a hint) first.
        bool left = false;
        for (int escapes = 0; escapes < 3 && !left; ++escapes) {
            if (!pressKeys(window(), {"Escape"})) break;
            left = app_.waitFor(closed, 2.0);
        }
        if (!left) {
            faults.push_back({"back", "Escape from what " + name + " opened", "Escape did not close it"});
            return;
        }
        app_.env.advance(1.0);
        app_.settle();
        app_.turn();
        if (!app_.waitFor([&] { return stop() && stop() == opening.opener(); }, 5.0)) {
            faults.push_back({"back", "focus back on " + stopName(app_.mirror(), stop()) + ", not on " + name,
                              "back from what " + name + " opened, the focus is not on it"});
            return;
        }
        checkOutlined(stop(), "back on " + name, faults);
    }

private:
    GtkWidget* window() { return GTK_WIDGET(app_.desktop->gtkWindow()); }
    GtkWidget* stage() { return gtk_window_get_child(app_.desktop->gtkWindow()); }
    GtkWidget* focused() { return gtk_root_get_focus(GTK_ROOT(window())); }
    GtkWidget* stop() { return stopOf(app_.mirror(), focused()); }

    bool tabTo(GtkWidget* opener) {
        const std::size_t most = app_.desktop->keyboardFocus().chain().size() + 8;
        for (std::size_t tabs = 0; tabs < most && stop() != opener; ++tabs) {
            if (!pressKeys(window(), {"Tab"})) return false;
            app_.waitFor([&, before = focused()] { return focused() != before; }, 2.0);
            app_.turn();
        }
        return stop() == opener;
    }

    void checkOutlined(GtkWidget* focusedStop, const std::string& when, std::vector<Fault>& faults) {
        const std::string name = stopName(app_.mirror(), focusedStop);
        if (!gtk_window_get_focus_visible(app_.desktop->gtkWindow())) {
            faults.push_back({"back", name + " without an outline " + when, "the window's outline is off"});
            return;
        }
        // A busy machine may draw the focus's new state a frame or two late.
        OutlineSeen seen;
        for (int frame = 0; frame < 5 && !seen.seen(); ++frame) {
            if (frame > 0) app_.turn();
            seen = focusOutline(stage(), focused(), focusedStop, [this] { app_.turn(); });
        }
        if (!seen.seen()) {
            faults.push_back({"back", name + " outline not seen " + when,
                              std::to_string(seen.changed) + " pixels change visibly round it, fewer than the " +
                                  std::to_string(seen.ring) + " of a ring of one pixel"});
        }
    }

    DesktopFixture& app_;
    // What was opened and not left yet, with its opener's name, the latest last.
    std::vector<std::pair<Opening, std::string>> opened_;
};

}  // namespace tq::test

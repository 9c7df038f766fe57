#pragma once

// The keyboard's way through the web pages of the window. A web view is one stop of the Tab chain
// (KeyboardFocus), read at its top edge, so that the controls lying over a page come after it.
// When its engine shows a page with controls of its own (links, map pins, a callout's button), Tab
// takes the focus into the page at its first control (Shift+Tab: its last), moves through the
// page's controls in the page's order, and past the last (before the first) leaves the page for
// the chain's next (previous) stop. A page with no control, or an engine that draws no page (the
// headless one), holds the focus itself, as one stop, outlined. The page's widget holds the window's
// focus meanwhile, so that Return and Space reach the page, whose engine makes them a click on its
// focused control (see FocusablePage.h).
//
// A page answers in its own time: a Tab pressed meanwhile waits its turn, and a page that does not
// answer within three seconds (a hung or dead web process) is left as if it had run past its end.

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <memory>

#include "desktop/input/FocusablePage.h"

namespace tq::desktop {

class Mirror;

class PageFocus {
public:
    struct Moves {
        // The page shown by `stop` ran past its end: the chain's stop after (before) it takes the focus.
        std::function<void(GtkWidget* stop, bool forward)> leave;
        // A Tab that waited for a page's answer.
        std::function<void(bool forward)> move;
    };

    PageFocus(GtkWindow* window, Mirror& mirror, Moves moves);
    ~PageFocus();
    PageFocus(const PageFocus&) = delete;
    PageFocus& operator=(const PageFocus&) = delete;

    // Whether `widget` is a web view's own widget: a stop of the chain.
    bool isPage(GtkWidget* widget) const;
    // Where a page stands in reading order: along its top edge.
    static graphene_rect_t readingBounds(graphene_rect_t bounds);
    // True (and the Tab is kept for later) while a page has yet to answer.
    bool defer(bool forward);
    // The focus comes to the page of `stop` from another stop.
    void enter(GtkWidget* stop, bool forward);
    // Tab (`forward`) or Shift+Tab while the page of `stop` holds the focus.
    void step(GtkWidget* stop, bool forward);
    // The focus comes back to the page of `stop` after a screen or panel covered it: to the page's
    // control that held it last (see FocusablePage::Step::back), else to the page itself.
    void back(GtkWidget* stop);
    // An answer awaited from a page that is no longer in `layer` (what a person reaches) is dropped,
    // with the Tabs that waited for it.
    void sync(GtkWidget* layer);

private:
    struct Pending;
    FocusablePage* pageOf(GtkWidget* stop) const;
    void ask(GtkWidget* stop, FocusablePage::Step step, bool forward, bool entering);
    void answered(unsigned request, bool inside);
    void showPageFocus(GtkWidget* page);
    void focusChanged();

    GtkWindow* window_;
    Mirror& mirror_;
    Moves moves_;
    std::unique_ptr<Pending> pending_;
    unsigned requests_ = 0;
    std::deque<bool> waiting_;
    // The page that holds the focus itself (no control of its own), outlined.
    GtkWidget* outlined_ = nullptr;
    gulong focusHandler_ = 0;
    std::shared_ptr<PageFocus*> self_;
};

}  // namespace tq::desktop

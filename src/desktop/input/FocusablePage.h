#pragma once

#include <functional>

namespace tq::desktop {

// An engine's page whose own controls (links, buttons, map pins) the keyboard goes through. The
// window gives the page's widget the focus first; the page then moves its own focus among its
// controls (see PageFocus.h).
class FocusablePage {
public:
    // `back`: to the control that held the page's focus last (or, gone from sight, the one that
    // owns it), as when the page shows again under a screen that covered it.
    enum class Step { first, last, next, previous, back };
    virtual ~FocusablePage() = default;
    // Moves the page's focus: to its first or last control, or to the control after or before the
    // one that holds it. `done(true)` when a control of the page holds the focus then, `done(false)`
    // when none does (the page has none, or the step ran past its end). `done` is not called once
    // the page is gone.
    virtual void movePageFocus(Step step, std::function<void(bool inside)> done) = 0;
};

}  // namespace tq::desktop

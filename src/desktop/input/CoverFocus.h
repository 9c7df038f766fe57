#pragma once

// What the keyboard focus does when something covers the control that opened it: a screen pushed
// or presented over it, or a panel laid over it on its own screen (an options card, a popover, a
// sheet). A control opened with the keyboard (Return or Space on it, outlined) is remembered as the
// opener of what covers it. A panel takes the focus at once, on its first control in reading order,
// outlined, and so does a screen presented over another (a viewer such as the picture zoom), one
// pushed with a close control in place of the back button (the panorama), and what Return in a
// text field opens (a search's results). A screen pushed with a back button leaves the focus for
// the first Tab, as any newly shown screen does. When the cover goes and the opener can be reached
// again, the opener takes the focus back, outlined as it was, unless the person put it on a
// control meanwhile. A control drawn anew meanwhile (a bar drawn again, a row, a callout) is found
// again by its view (for a callout's button, the accessory it draws), its bar item or its row; in
// a page, the page gives the focus back to its own control (PageFocus). Dialogs keep their own way
// of giving the focus back (KeyboardFocus).
//
// The checks run once the window has been drawn after a change of the view tree, so that what is
// covered is judged by where GTK has placed it.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

namespace tq {
class ViewController;
}  // namespace tq

namespace tq::desktop {

class Mirror;
class Presenters;

// The screen a person sees on top: the top screen of a navigation, else the screen presented last.
std::shared_ptr<ViewController> screenShown(Mirror& mirror);

class CoverFocus {
public:
    struct Focus {
        // The controls Tab goes through now, in order.
        std::function<std::vector<GtkWidget*>()> chain;
        // What a person reaches now.
        std::function<GtkWidget*()> topLayer;
        // The focus goes to a control of a panel just opened with the keyboard, outlined.
        std::function<void(GtkWidget* stop)> enter;
        // The focus goes back to the opener, outlined when it was opened from the keyboard.
        std::function<void(GtkWidget* stop, bool outlined)> giveBack;
        // Whether the person put the focus where it is (by Tab or a click), not GTK by itself.
        std::function<bool(GtkWidget* focus)> placedByPerson;
    };

    CoverFocus(GtkWindow* window, Mirror& mirror, Presenters& presenters, Focus focus);
    ~CoverFocus();
    CoverFocus(const CoverFocus&) = delete;
    CoverFocus& operator=(const CoverFocus&) = delete;

    // After each flush of the mirror: the next drawn frame looks at what changed.
    void sync();

private:
    struct Opener;

    void noteInput(GdkEvent* event);
    void noteOpener(GtkWidget* widget, bool outlined);
    bool waiting();
    void afterPaint();
    void follow();
    void noteCover(const std::vector<GtkWidget*>& stops);
    bool stillUnder(const std::shared_ptr<ViewController>& screen) const;
    GtkWidget* coverOver(GtkWidget* control) const;
    GtkWidget* screenEntered() const;
    void enterPanel(const std::vector<GtkWidget*>& stops);
    void giveBack(const std::vector<GtkWidget*>& stops);
    GtkWidget* stopNow(const Opener& opener, const std::vector<GtkWidget*>& stops) const;

    GtkWindow* window_;
    Mirror& mirror_;
    Presenters& presenters_;
    Focus focus_;
    GtkEventController* input_ = nullptr;
    GWeakRef frameClock_;  // the clock whose frames are followed, while it lasts
    gulong afterPaint_ = 0;
    bool changed_ = false;
    // The control Return or Space was last pressed on, as an opener of what it may open.
    std::unique_ptr<Opener> activated_;
    // The panel opened with the keyboard whose first control is to take the focus once it shows.
    GWeakRef panel_;
    // The openers of what covers them, the latest last.
    std::vector<std::unique_ptr<Opener>> openers_;
};

}  // namespace tq::desktop

#pragma once

// The keyboard focus of the window. Tab and Shift+Tab move it through the controls of the screen on
// top (or of the dialog shown), in reading order: top to bottom, then left to right. Buttons, the
// segments of a segmented control, switches, sliders, text fields and table rows take it; hidden,
// disabled or untouchable ones and anything of a screen underneath do not. Tab past the last row
// in sight of a table brings its next row into sight first. A focus left on a screen that is no
// longer on top is dropped, so that Return and Space never reach it. A text field that loses the
// focus (other than to its keyboard toolbar) gives up first responder, as its keyboard would go.
// The focus outline shows only once Tab has moved the focus: a click, or a key that moves nothing
// (Ctrl+R turning the device), leaves it hidden, as on a touch screen. A web view is a stop too,
// and Tab goes through its page's own controls before it leaves it (PageFocus).
//
// A control takes the focus only where a click reaches it: a click at the middle of its part in
// sight, so nothing under a panel, card or dialog, and a row half scrolled away by its part in
// sight (the reading order goes by that part too); the system player's bar is reached as the
// screen under it. The first Tab starts from the first control unless a person put the focus
// somewhere (a click, a field being edited). Up and Down on a row move to the row above or below,
// the arrows move a slider (and stop at its ends), and elsewhere they turn a panorama or scroll the
// screen, as Page Up and Page Down do: GTK's own arrow moves never run. A turn keeps the focus on
// its control (the same row, or the control standing in its place in the new orientation) and in
// sight; closing a dialog gives the focus back to the control that had it; a table making its rows
// anew keeps it on the row in the same place (RowFocus).

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/TableView.h"

namespace tq {
class TextField;
class View;
class ViewController;
}  // namespace tq

namespace tq::desktop {

class CoverFocus;
class KeyboardAccessory;
class RowFocus;
class Mirror;
class PageFocus;
class Presenters;

class KeyboardFocus {
public:
    KeyboardFocus(GtkWindow* window, Mirror& mirror, Presenters& presenters, KeyboardAccessory& accessory);
    ~KeyboardFocus();
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

    // The view of the screen on top, where the focus may go (null while a dialog is shown).
    const View* topScreen() const;
    // What a person reaches now: the dialog shown, else the screen on top's widget.
    GtkWidget* topLayer() const;
    // The controls Tab goes through now, in order.
    std::vector<GtkWidget*> chain() const;
    // Tab (`forward`) or Shift+Tab: the next control of the chain takes the focus, round the ends.
    void move(bool forward);
    // The keys the focus answers (Tab, the arrows, Page Up and Down); whether one was taken.
    bool takeKey(guint key, GdkModifierType state);
    // Before the device turns: the focused control is found again once the screens are laid out
    // for the new orientation, and kept until the person next presses a key or a button. A key
    // pressed before that control has the focus back (typed right behind the turn) goes to it.
    void keepAcrossTurn();
    // A key the turned control was given back the focus for, handed to it; whether it took it.
    bool forwardToKept(GtkEventControllerKey* controller);
    // As a click does: the outline goes until Tab moves the focus again.
    void hideOutline();
    // After each flush of the mirror.
    void sync();

private:
    // The control the focus stood on before a turn.
    struct Kept {
        std::weak_ptr<View> view;   // the view the control belongs to
        int part = 0;               // which of that view's controls (a segment, a bar item)
        std::weak_ptr<View> table;  // for a row: its table and place
        std::optional<IndexPath> row;
        bool active = false;
    };

    bool canTakeFocus(GtkWidget* widget) const;
    bool reachedByClick(GtkWidget* widget) const;
    std::vector<GtkWidget*> layers() const;
    GtkWidget* stopHolding(const std::vector<GtkWidget*>& stops, GtkWidget* widget) const;
    bool placedByPerson(GtkWidget* focus) const;
    void focusStop(GtkWidget* stop, bool forward, bool intoSight = true);
    void leavePage(GtkWidget* page, bool forward);
    bool moveAlongTable(GtkWidget* from, bool forward, const std::vector<GtkWidget*>& stops);
    GtkWidget* rowInSight(TableView& table, IndexPath at, bool forward, const std::vector<GtkWidget*>& stops,
                          bool& scrolled);
    bool arrow(guint key);
    void moveSlider(GtkRange* range, guint key);
    bool scrollScreen(double pages, double points);
    bool turnPanorama(guint key);
    GtkWidget* keptTarget(bool& scrolled);
    GtkWidget* putKeptBack();
    void restoreKept();
    void noteInput(GdkEvent* event);
    void returnFromDialog();
    std::shared_ptr<TextField> fieldOf(GtkWidget* widget) const;
    void focusFirstResponder();
    void focusChanged();
    void focusVisibleChanged();
    void giveFocusBack(GtkWidget* stop, bool outlined);
    void noteScreenShown();
    bool findRowAgain();
    bool jumpToListEnd(bool last);

    GtkWindow* window_;
    Mirror& mirror_;
    Presenters& presenters_;
    KeyboardAccessory& accessory_;
    GtkEventController* keys_ = nullptr;
    GtkEventController* input_ = nullptr;
    gulong focusHandler_ = 0;
    gulong focusVisibleHandler_ = 0;
    GdkFrameClock* frameClock_ = nullptr;
    gulong afterPaint_ = 0;
    bool movedByKeyboard_ = false;
    bool dialogShown_ = false;
    std::weak_ptr<TextField> focusedField_;
    // Weak references: where the focus was put by us or by a click, what a click last pressed, and
    // the focus before a dialog took it.
    GWeakRef placed_;
    GWeakRef pressed_;
    GWeakRef beforeDialog_;
    GWeakRef ringed_;  // the focus whose ring is drawn
    // The control a key press just gave the kept focus back to: GTK had already aimed the key
    // elsewhere (at no control, or at a row's old widget standing for another row now).
    GWeakRef keyTarget_;
    Kept kept_;
    // The screen shown on top at the last flush.
    std::weak_ptr<ViewController> shown_;
    bool hadScreen_ = false;
    std::unique_ptr<PageFocus> pages_;
    std::unique_ptr<CoverFocus> covers_;
    std::unique_ptr<RowFocus> rows_;
};

}  // namespace tq::desktop

/*
 * Draws presented alerts and share sheets as modal dialog cards on an overlay layer, and mirrors
 * the shared progress overlay there too. Each sync finds the topmost alert or activity screen in
 * the presentation chain and rebuilds the dialog only when that screen has changed. It then lets
 * the popovers and player controls follow, marks screens that cover the whole window, and updates
 * the progress widget. Dialog buttons and fields call back through weak pointers, so a click after
 * the screen is gone does nothing. cancel sends Escape to the dialog first, else to the player
 * controls, then to the popovers.
 */
#include "desktop/presenters/Presenters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "desktop/Mirror.h"
#include "desktop/Signals.h"
#include "desktop/input/Accessibility.h"
#include "desktop/presenters/PlayerControls.h"
#include "desktop/presenters/Popovers.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/Window.h"

namespace tq::desktop {

namespace {

// Walks from the topmost presented screen down through each presenter and returns the first alert
// or activity sheet it meets. Screens of other kinds above it are passed over, so an alert under a
// popover still gets its dialog.
std::shared_ptr<ViewController> topPresentedByKind(const Window& window) {
    for (auto screen = window.topPresentedViewController(); screen; screen = screen->presentingViewController()) {
        if (std::dynamic_pointer_cast<AlertController>(screen) || std::dynamic_pointer_cast<ActivityViewController>(screen)) {
            return screen;
        }
    }
    return nullptr;
}

// Whether a screen presented in `style` hides the screen under it. A popover is drawn on its own
// card, and an "over" presentation leaves what lies under it in sight on purpose.
bool coversWholeWindow(ModalPresentationStyle style) {
    return style != ModalPresentationStyle::popover && style != ModalPresentationStyle::overFullScreen &&
           style != ModalPresentationStyle::overCurrentContext;
}

// A card with its title and message, read as a dialog in `role` named by its title and described by
// its message.
GtkWidget* dialogCard(const std::string& title, const std::string& message, GtkAccessibleRole role) {
    // The accessible role is given at construction. An empty title or message adds no label, and
    // nameAlert then receives null for that part.
    GtkWidget* card = GTK_WIDGET(g_object_new(GTK_TYPE_BOX, "orientation", GTK_ORIENTATION_VERTICAL, "spacing", 8,
                                              "accessible-role", role, nullptr));
    GtkWidget* titleLabel = nullptr;
    GtkWidget* messageLabel = nullptr;
    gtk_widget_add_css_class(card, "tq-dialog");
    gtk_widget_set_halign(card, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(card, GTK_ALIGN_CENTER);
    // At least 280 wide; the height follows the labels, entries and buttons inside.
    gtk_widget_set_size_request(card, 280, -1);
    if (!title.empty()) {
        GtkWidget* label = gtk_label_new(title.c_str());
        gtk_widget_add_css_class(label, "tq-dialog-title");
        gtk_label_set_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
        gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
        gtk_box_append(GTK_BOX(card), label);
        titleLabel = label;
    }
    if (!message.empty()) {
        GtkWidget* label = gtk_label_new(message.c_str());
        gtk_label_set_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
        gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
        gtk_box_append(GTK_BOX(card), label);
        messageLabel = label;
    }
    nameAlert(card, titleLabel, messageLabel);
    return card;
}

// Buttons are appended in call order below any labels and entries, so the card's last child is the
// last button added.
GtkWidget* actionButton(GtkWidget* card, const std::string& title, const char* style) {
    GtkWidget* button = gtk_button_new_with_label(title.c_str());
    if (style) gtk_widget_add_css_class(button, style);
    gtk_box_append(GTK_BOX(card), button);
    return button;
}

}  // namespace

// window_ is declared before playerControls_, so it copies the pointer before the move hands it
// over; reordering the members would leave window_ empty.
Presenters::Presenters(GtkWidget* layer, std::shared_ptr<Window> window, Mirror& mirror)
    : layer_(layer),
      mirror_(mirror),
      window_(window),
      popovers_(std::make_unique<Popovers>(layer, mirror)),
      playerControls_(std::make_unique<PlayerControls>(layer, std::move(window))) {}

// Popovers and player controls go first, then the dialog is taken off the layer and the progress
// style released.
Presenters::~Presenters() {
    popovers_.reset();
    playerControls_.reset();
    clear();
    g_clear_object(&progressLook_);
}

void Presenters::clear() {
    // The pointer is nulled so a later clear or the destructor does not remove the same overlay
    // twice.
    if (dialog_) gtk_overlay_remove_overlay(GTK_OVERLAY(layer_), dialog_);
    dialog_ = nullptr;
    shown_.reset();
}

void Presenters::sync() {
    auto screen = topPresentedByKind(*window_);
    // Rebuilds only when the topmost dialog screen changed. The second clause covers a shown
    // screen that has since been freed: shown_.lock() and screen are then both null, yet the stale
    // dialog still sits on the layer and must go.
    if (screen != shown_.lock() || (!screen && dialog_)) {
        clear();
        if (screen) show(screen);
    }
    // Runs after the dialog so popovers, player controls, backings and progress all see the same
    // presentation chain this turn.
    popovers_->sync();
    playerControls_->sync();
    backCoveringScreens();
    syncProgress();
}

// The progress overlay as the application holds it now (none without an environment).
Presenters::ProgressShown Presenters::progressNow() {
    // Without an environment the defaults stand (hidden, no text, zero offset and radius), so
    // hasPendingChanges compares against a hidden overlay.
    ProgressShown shown;
    if (!Environment::hasCurrent()) return shown;
    const auto& overlay = ProgressOverlay::shared();
    shown.visible = overlay.isVisible();
    shown.text = overlay.text().value_or("");
    shown.offset = overlay.offset();
    shown.cornerRadius = overlay.cornerRadius();
    return shown;
}

// The whole snapshot is compared, so a change to the text, offset or radius alone also counts as
// pending.
bool Presenters::hasPendingChanges() const { return progressNow() != progressShown_; }

// The overlay lies at the window's centre moved by its offset, with the corners it is given.
void Presenters::syncProgress() {
    const auto now = progressNow();
    // Stored before any widget work, so hasPendingChanges reads false until the overlay changes
    // again.
    progressShown_ = now;
    // The box is built once when the overlay turns visible; later syncs only update its text,
    // corners and margins.
    if (now.visible && !progress_) {
        progress_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
        gtk_widget_set_name(progress_, "tq-progress");
        gtk_widget_add_css_class(progress_, "tq-progress");
        gtk_widget_set_halign(progress_, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(progress_, GTK_ALIGN_CENTER);
        // Read as busy, by its text when it has one: the spinner itself says nothing.
        gtk_accessible_update_state(GTK_ACCESSIBLE(progress_), GTK_ACCESSIBLE_STATE_BUSY, TRUE, -1);
        // No role, so the spinner is not read; the busy state and the label speak for the box.
        GtkWidget* spinner = GTK_WIDGET(g_object_new(GTK_TYPE_SPINNER, "accessible-role", GTK_ACCESSIBLE_ROLE_NONE, nullptr));
        gtk_widget_set_size_request(spinner, 32, 32);
        gtk_spinner_start(GTK_SPINNER(spinner));
        gtk_box_append(GTK_BOX(progress_), spinner);
        progressLabel_ = gtk_label_new("");
        gtk_box_append(GTK_BOX(progress_), progressLabel_);
        // One provider per box carries its corner radius. At one above application priority, it
        // wins over the application's own stylesheet rules for the same class.
        progressLook_ = gtk_css_provider_new();
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_style_context_add_provider(gtk_widget_get_style_context(progress_), GTK_STYLE_PROVIDER(progressLook_),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        G_GNUC_END_IGNORE_DEPRECATIONS
        gtk_overlay_add_overlay(GTK_OVERLAY(layer_), progress_);
    } else if (!now.visible && progress_) {
        // Only the provider is held by a reference here, so only it is unreffed; the box, spinner
        // and label go with the layer's hold.
        gtk_overlay_remove_overlay(GTK_OVERLAY(layer_), progress_);
        g_clear_object(&progressLook_);
        progress_ = progressLabel_ = nullptr;
    }
    if (!progress_) return;
    gtk_label_set_text(GTK_LABEL(progressLabel_), now.text.c_str());
    // With empty text the label is hidden, so the box shrinks to the spinner.
    gtk_widget_set_visible(progressLabel_, !now.text.empty());
    // A negative radius is clamped to 0. std::to_string writes six decimals, so 12 becomes
    // "12.000000px".
    const std::string look = ".tq-progress { border-radius: " + std::to_string(std::max(0.0, now.cornerRadius)) + "px; }";
    gtk_css_provider_load_from_data(progressLook_, look.c_str(), -1);
    // Stored as whole points, rounded: a radius of 7.5 is stored as 8, and a negative one as 0.
    g_object_set_data(G_OBJECT(progress_), kCornerRadiusKey, GINT_TO_POINTER(int(std::lround(std::max(0.0, now.cornerRadius)))));
    // A centred widget moves by half of a margin on one side.
    gtk_widget_set_margin_top(progress_, int(std::max(0.0, 2 * now.offset.y)));
    // For offset.y = 20, the top margin is 40 and the bottom margin 0, so the centred box moves 20
    // down; for -20 the bottom margin is 40 and the box moves 20 up.
    gtk_widget_set_margin_bottom(progress_, int(std::max(0.0, -2 * now.offset.y)));
    gtk_widget_set_margin_start(progress_, int(std::max(0.0, 2 * now.offset.x)));
    gtk_widget_set_margin_end(progress_, int(std::max(0.0, -2 * now.offset.x)));
}

void Presenters::backCoveringScreens() {
    // Stops before the root screen, which has no presenter, so the window's own first screen is
    // never given the backing.
    for (auto screen = window_->topPresentedViewController(); screen && screen->presentingViewController();
         screen = screen->presentingViewController()) {
        // Passes over screens whose view is not loaded and those the mirror leaves to a presenter
        // to draw.
        if (!screen->isViewLoaded() || mirror_.isDrawnByPresenter(screen->view())) continue;
        GtkWidget* widget = mirror_.widgetFor(screen->view());
        if (!widget) continue;
        // The class is also removed, so a screen whose style in effect changes to one that leaves
        // the screen under it in sight loses its backing.
        if (coversWholeWindow(screen->presentationStyleInEffect())) {
            gtk_widget_add_css_class(widget, "tq-presented-screen");
        } else {
            gtk_widget_remove_css_class(widget, "tq-presented-screen");
        }
    }
}

void Presenters::show(const std::shared_ptr<ViewController>& screen) {
    shown_ = screen;
    GtkWidget* card = nullptr;
    GtkWidget* safe = nullptr;  // the action Return takes first: cancel, never a destructive one
    if (auto alert = std::dynamic_pointer_cast<AlertController>(screen)) {
        card = dialogCard(alert->shownTitle(), alert->shownMessage(), GTK_ACCESSIBLE_ROLE_ALERT_DIALOG);
        std::weak_ptr<AlertController> weak = alert;
        // Each text field becomes an entry seeded with the field's current text. Every change
        // pushes the entry's whole text back through typeText.
        for (const auto& field : alert->textFields()) {
            GtkWidget* entry = gtk_entry_new();
            gtk_editable_set_text(GTK_EDITABLE(entry), field->text().c_str());
            gtk_entry_set_placeholder_text(GTK_ENTRY(entry), field->placeholder().c_str());
            setAccessibleName(entry, fieldName(*field));
            std::weak_ptr<TextField> weakField = field;
            onSignal(entry, "changed", [weakField, entry] {
                if (auto f = weakField.lock()) f->typeText(gtk_editable_get_text(GTK_EDITABLE(entry)));
            });
            gtk_box_append(GTK_BOX(card), entry);
        }
        for (const auto& action : alert->actions()) {
            // Destructive maps to the destructive look, cancel to a plain button, and every other
            // style to the suggested look.
            const char* style = action.style == AlertActionStyle::destructive ? "destructive-action"
                                : action.style == AlertActionStyle::cancel    ? nullptr
                                                                              : "suggested-action";
            GtkWidget* button = actionButton(card, action.title, style);
            gtk_widget_set_sensitive(button, action.enabled);
            // With more than one cancel-style action, the last one becomes the safe one.
            if (action.style == AlertActionStyle::cancel) safe = button;
            std::string title = action.title;
            // The closure keeps its own copy of the title and only a weak alert, so a click after
            // the alert is gone does nothing.
            onTap(button, [weak, title] {
                if (auto a = weak.lock()) a->tap(title);
            });
        }
    } else if (auto sheet = std::dynamic_pointer_cast<ActivityViewController>(screen)) {
        std::string items;
        // Joins the items with newlines: {"a", "b"} gives "a\nb". No items give an empty message,
        // and so no message label.
        for (const auto& item : sheet->placeholderItems()) items += (items.empty() ? "" : "\n") + item;
        card = dialogCard(systemText(SystemText::share), items, GTK_ACCESSIBLE_ROLE_DIALOG);
        std::weak_ptr<ActivityViewController> weak = sheet;
        if (!sheet->isExcluded(activity_type::copyToPasteboard)) {
            GtkWidget* copy = actionButton(card, systemText(SystemText::copyLink), "suggested-action");
            // The placeholder text is the fallback. Only when choose succeeds and the shared items
            // are not empty do those replace it. Either way the text goes to the copy button's
            // clipboard.
            onTap(copy, [weak, copy] {
                auto s = weak.lock();
                if (!s) return;
                std::string text;
                for (const auto& item : s->placeholderItems()) text += (text.empty() ? "" : "\n") + item;
                if (s->choose(activity_type::copyToPasteboard) && !s->sharedItems().empty()) {
                    text.clear();
                    for (const auto& item : s->sharedItems()) text += (text.empty() ? "" : "\n") + item;
                }
                gdk_clipboard_set_text(gtk_widget_get_clipboard(copy), text.c_str());
            });
        }
        GtkWidget* cancel = actionButton(card, systemText(SystemText::cancel), nullptr);
        onTap(cancel, [weak] {
            if (auto s = weak.lock()) s->cancel();
        });
    }
    // A screen of neither kind draws nothing and leaves no backdrop.
    if (!card) return;
    // The dim backdrop takes every click meant for the views below: the dialog is modal.
    dialog_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_add_css_class(dialog_, "tq-backdrop");
    gtk_widget_set_hexpand(dialog_, TRUE);
    gtk_widget_set_vexpand(dialog_, TRUE);
    // The card expands inside the full-size backdrop while staying centred, so it sits in the
    // window's middle.
    gtk_widget_set_vexpand(card, TRUE);
    gtk_box_append(GTK_BOX(dialog_), card);
    gtk_overlay_add_overlay(GTK_OVERLAY(layer_), dialog_);
    // Focus goes to the cancel button, else to the card's last child: the last button added, or
    // the last entry or label when the alert has no actions.
    if (GtkWidget* first = safe ? safe : gtk_widget_get_last_child(card)) gtk_widget_grab_focus(first);
}

bool Presenters::cancel() {
    auto screen = shown_.lock();
    // With no dialog, the player controls get Escape before the popovers; the || stops at the
    // first one that takes it.
    if (!screen) return playerControls_->cancel() || popovers_->cancel();
    if (auto alert = std::dynamic_pointer_cast<AlertController>(screen)) {
        for (const auto& action : alert->actions()) {
            // The first cancel-style action takes Escape, and whatever its tap reports is
            // returned.
            if (action.style == AlertActionStyle::cancel) return alert->tap(action.title);
        }
        // With no cancel action, a lone action such as a single OK is tapped. With two or more,
        // Escape does nothing and returns false.
        if (alert->actions().size() == 1) return alert->tap(alert->actions().front().title);
        return false;
    }
    if (auto sheet = std::dynamic_pointer_cast<ActivityViewController>(screen)) {
        // A share sheet always takes Escape.
        sheet->cancel();
        return true;
    }
    return false;
}

}  // namespace tq::desktop

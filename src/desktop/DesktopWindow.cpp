/*
 * Shows the application's view tree in a GTK window sized to the chosen device and ties the
 * window's parts together. The constructor mirrors the tree into widgets, puts the mirror's root
 * in an overlay stage, and builds the presenters, keyboard accessory, keyboard focus and
 * covered-content helpers over that stage; later helpers take the earlier ones by reference, and
 * the destructor drops them in reverse. Each turn of the loop calls flush, which applies the
 * mirror's changes, pins the root to the device's size and syncs the helpers in a fixed order.
 * Keys on the window call rotate, close and goBack; goBack tries a cancel, then the screen's own
 * escape, then wayBack.
 */
#include "desktop/DesktopWindow.h"

#include "desktop/FirstFrame.h"
#include "desktop/Images.h"
#include "desktop/KeyboardAccessory.h"
#include "desktop/input/Accessibility.h"
#include "desktop/input/KeyboardFocus.h"
#include "desktop/LostDisplay.h"
#include "desktop/Mirror.h"
#include "desktop/StartTrace.h"
#include "desktop/ViewWidget.h"
#include "desktop/presenters/PlayerControls.h"
#include "desktop/presenters/Presenters.h"
#include "platform/foundation/Environment.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/UiApplication.h"
#include "platform/ui/Window.h"

namespace tq::desktop {

namespace {

// Buttons and bars look like the device's, not like the desktop theme's.
constexpr const char* kStyle = R"css(
button.tq-button { padding: 0; margin: 0; min-width: 0; min-height: 0; border: none; border-radius: 0;
                   background: none; box-shadow: none; outline-offset: -2px; }
button.tq-button:active:hover { background-color: alpha(#808080, 0.2); }
button.tq-bar-button { padding: 2px 8px; min-height: 0; border: none; background: none; box-shadow: none;
                       color: #007aff; }
.tq-navigation-bar { background-color: #f8f8f8; border-bottom: 1px solid #c8c8c8; }
.tq-navigation-title { font-weight: bold; font-size: 17px; color: black; }
.tq-backdrop { background-color: rgba(0, 0, 0, 0.4); }
.tq-dialog { background-color: #f2f2f2; border-radius: 14px; padding: 16px; }
.tq-dialog-title { font-weight: bold; font-size: 17px; }
.tq-player-controls { background-color: #1a1a1a; color: white; padding: 6px 12px; }
.tq-player-controls button { color: white; background: rgba(255, 255, 255, 0.12); border: none; box-shadow: none; }
.tq-player-controls button:hover { background: rgba(255, 255, 255, 0.25); }
.tq-callout { background-color: white; border-radius: 10px; padding: 8px 10px;
              box-shadow: 0 2px 8px rgba(0, 0, 0, 0.4); color: black; }
.tq-map-pin-holder { border-radius: 14px; }
.tq-callout-title { font-weight: bold; font-size: 15px; }
.tq-callout-subtitle { font-size: 13px; color: #555555; }
.tq-presented-screen { background-color: white; }
.tq-popover { background-color: white; box-shadow: 0 2px 12px rgba(0, 0, 0, 0.35); }
.tq-progress { background-color: #404040; padding: 20px; color: white; }
.tq-cell-selected { background-color: rgba(0, 0, 0, 0.12); }
.tq-delete-control { background: #ff3b30; color: white; border: none; box-shadow: none; border-radius: 11px;
                     min-width: 22px; min-height: 22px; padding: 0; font-weight: bold; }
.tq-delete-confirmation { background: #ff3b30; color: white; border: none; box-shadow: none; border-radius: 0;
                          padding: 0 18px; }
popover#tq-swipe-actions > contents { padding: 0; border: none; border-radius: 0; box-shadow: none; }
tqview { color: black; }
button:focus:focus-visible, switch:focus:focus-visible, scale:focus:focus-visible,
entry:focus-within { outline: 2px solid #007aff; outline-offset: -2px; }
tqview button:focus:focus-visible, tqview switch:focus:focus-visible, tqview scale:focus:focus-visible,
tqview entry:focus-within { outline: none; }
.tq-player-controls button:focus:focus-visible, .tq-player-controls scale:focus:focus-visible { outline-color: white; }
button.suggested-action:focus:focus-visible, button.destructive-action:focus:focus-visible {
  outline: 2px solid white; outline-offset: -5px; box-shadow: 0 0 0 2px #007aff; }
button, switch, scale, entry { transition: none; }
)css";

// Runs at most once per process, guarded by the static flag; later windows reuse the provider
// already on the default display.
void installStyle() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kStyle, -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The display keeps its own reference to the provider, so this one can be dropped at once.
    g_object_unref(provider);
    // Only where the desktop asks for the dark variant: setting the property, even to the value it
    // has, makes GTK parse its whole theme a second time, a sixth of the program's start.
    GtkSettings* settings = gtk_settings_get_default();
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    // Only a true value is written back as false, so the common case never touches the property.
    if (dark) g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
}

// Returning TRUE stops the key from reaching other widgets; Escape passes on goBack's result, so
// an Escape with nowhere to go still reaches the focused widget.
gboolean onKey(GtkEventControllerKey*, guint key, guint, GdkModifierType state, gpointer data) {
    auto* window = static_cast<DesktopWindow*>(data);
    if (key == GDK_KEY_Escape) return window->goBack();
    if ((state & GDK_CONTROL_MASK) && (key == GDK_KEY_r || key == GDK_KEY_R)) {
        window->rotate();
        return TRUE;
    }
    // Ctrl+Q quits, as closing the window does.
    if ((state & GDK_CONTROL_MASK) && (key == GDK_KEY_q || key == GDK_KEY_Q)) {
        window->close();
        return TRUE;
    }
    return FALSE;
}

// Returning TRUE stops GTK from destroying the window on its own; data points at the
// DesktopWindow's onClose_ member, so it is valid while that object lives.
gboolean onCloseRequest(GtkWindow*, gpointer data) {
    auto* close = static_cast<std::function<void()>*>(data);
    if (*close) (*close)();
    return TRUE;  // the program closes the window itself, after the application terminates
}

// The navigation controller a person sees now, if any.
NavigationController* visibleNavigation(const Window& window) {
    // The top presented controller is itself the navigation controller, or the one it sits in;
    // that second lookup may also give null.
    auto top = window.topPresentedViewController();
    if (!top) return nullptr;
    if (auto* nav = dynamic_cast<NavigationController*>(top.get())) return nav;
    return top->navigationController().get();
}

}  // namespace

// The orientation follows the size: the phone's 375 by 812 gives portrait and the tablet's 1024 by
// 768 gives landscapeRight; a square size counts as portrait.
void DeviceChoice::applyTo(DeviceDescription& device) const {
    device.idiom = idiom;
    device.screenBounds = size;
    device.orientation = size.width > size.height ? DeviceOrientation::landscapeRight : DeviceOrientation::portrait;
    device.showsStatusBar = false;
}

// On success the lost-display handler is installed before any window exists.
bool openDisplay() {
    if (!gtk_init_check()) return false;
    sayWhenTheDisplayIsLost();
    return true;
}

DesktopWindow::DesktopWindow(Environment& env, std::shared_ptr<Window> window, std::function<void()> onClose)
    : env_(env), tree_(std::move(window)), onClose_(std::move(onClose)) {
    images_ = std::make_unique<Images>(env_.bundle());
    // The first screen's pictures are decoded on another thread while GTK reads its theme.
    images_->prefetch(picturesShownIn(*tree_));
    installStyle();
    traceStart("style installed");
    // The mirror is made first, since the stage, presenters, accessory, focus and covered content
    // are all built on its root widget.
    mirror_ = Mirror::attach(tree_, *images_);
    traceStart("view tree mirrored");

    window_ = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window_), "TrelvoQuest");
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    GtkWidget* header = gtk_header_bar_new();
    GtkWidget* rotate = gtk_button_new_from_icon_name("object-rotate-right-symbolic");
    gtk_widget_set_tooltip_text(rotate, "Rotate (Ctrl+R)");
    setAccessibleName(rotate, systemText(SystemText::turnDevice));
    g_signal_connect_swapped(rotate, "clicked", G_CALLBACK(+[](DesktopWindow* w) { w->rotate(); }), this);
    gtk_header_bar_pack_start(GTK_HEADER_BAR(header), rotate);
    gtk_window_set_titlebar(GTK_WINDOW(window_), header);

    stage_ = gtk_overlay_new();
    setAccessibleName(stage_, "");  // the screen, which its views name
    gtk_overlay_set_child(GTK_OVERLAY(stage_), mirror_->rootWidget());
    gtk_window_set_child(GTK_WINDOW(window_), stage_);
    presenters_ = std::make_unique<Presenters>(stage_, tree_, *mirror_);
    accessory_ = std::make_unique<KeyboardAccessory>(stage_, *mirror_);
    focus_ = std::make_unique<KeyboardFocus>(GTK_WINDOW(window_), *mirror_, *presenters_, *accessory_);
    // Built last: its callbacks read focus_, accessory_ and presenters_ on each call, which is why
    // the destructor resets it before any of them.
    covered_ = std::make_unique<CoveredContent>(
        GTK_WINDOW(window_), *mirror_, *presenters_, [this] { return focus_->topLayer(); },
        [this] {
            std::vector<GtkWidget*> layers;
            for (GtkWidget* bar : {accessory_->bar(), presenters_->playerControls().bar()}) {
                if (bar) layers.push_back(bar);
            }
            return layers;
        });

    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_name(keys, "tq-keys");
    g_signal_connect(keys, "key-pressed", G_CALLBACK(onKey), this);
    gtk_widget_add_controller(window_, keys);
    // The handler gets the address of onClose_ rather than a copy, so the callback a person
    // triggers is the one this object holds.
    g_signal_connect(window_, "close-request", G_CALLBACK(onCloseRequest), &onClose_);

    // A first flush before presenting gives the root its exact device size, so the first frame is
    // drawn at that size.
    flush();
    gtk_window_present(GTK_WINDOW(window_));
    // The first frame does not wait for the HTTP client's libraries; the screens after it should
    // not either: they are loaded in the background once it is drawn.
    onFirstFrame(window_, [environment = &env_] {
        environment->loop().post([environment] { environment->shared<HttpClient>().prepare(); });
    });
}

// Helpers go first, in reverse of their creation, while the window and mirror they use still
// exist; the window is destroyed before this object lets go of the mirror that made its widgets.
DesktopWindow::~DesktopWindow() {
    covered_.reset();
    focus_.reset();
    accessory_.reset();
    presenters_.reset();
    gtk_window_destroy(GTK_WINDOW(window_));
    mirror_.reset();
    // Let GTK finish with the widgets it was told to drop.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

GtkWidget* DesktopWindow::screen() const { return mirror_->rootWidget(); }

// True when either the mirror or the presenters have changes not yet drawn.
bool DesktopWindow::hasPendingChanges() const { return mirror_->hasPendingChanges() || presenters_->hasPendingChanges(); }

void DesktopWindow::flush() {
    mirror_->flush();
    // The root is given the tree's frame size exactly, and the layout manager reports it as the
    // root's minimum and natural size.
    const Size size = tree_->frame().size;
    auto& state = viewWidgetState(mirror_->rootWidget());
    // A resize is queued only when the size changed, so a turn with no change in size starts no
    // new layout.
    if (state.exactSize != size) {
        state.exactSize = size;
        gtk_widget_queue_resize(mirror_->rootWidget());
    }
    presenters_->sync();
    // The accessory follows the screen the focus currently has on top; covered content runs last
    // because its callbacks read the focus's top layer and the accessory and player bars.
    accessory_->sync(focus_->topScreen());
    focus_->sync();
    covered_->sync();
}

// Focus is told before the turn so it can hold on to the focused view; the flush afterwards sizes
// the root to the turned frame.
void DesktopWindow::rotate() {
    focus_->keepAcrossTurn();
    auto& device = env_.device();
    // A landscape device becomes portrait and any other becomes landscapeRight, so two turns
    // return to the start.
    UiApplication::shared().rotate(device.isLandscape() ? DeviceOrientation::portrait : DeviceOrientation::landscapeRight);
    flush();
}

void DesktopWindow::close() {
    if (onClose_) onClose_();
}

// The steps go from the innermost thing on screen outwards; false means Escape did nothing and the
// key goes on to GTK.
bool DesktopWindow::goBack() {
    if (presenters_->cancel()) return true;
    auto* nav = visibleNavigation(*tree_);
    auto shown = nav ? nav->topViewController() : tree_->topPresentedViewController();
    // A screen may close something of its own first (a panel over a map).
    if (shown && shown->accessibilityPerformEscape()) return true;
    auto leave = wayBack();
    return leave && leave();
}

// Builds the action without running it, so a caller can learn whether Escape would go anywhere;
// the returned function reports whether the step happened.
std::function<bool()> DesktopWindow::wayBack() const {
    auto* nav = visibleNavigation(*tree_);
    if (nav && nav->isBackButtonShown()) {
        // The weak pointer keeps the action from holding the controller alive; weak_from_this
        // gives the base type, hence the cast back before tapping.
        return [weak = nav->weak_from_this()] {
            auto held = std::dynamic_pointer_cast<NavigationController>(weak.lock());
            return held && held->tapBackButton();
        };
    }
    // An item in the back button's place (a screen's close button) is the way back.
    auto shown = nav ? nav->topViewController() : tree_->topPresentedViewController();
    const auto* item = shown ? &shown->navigationItem() : nullptr;
    // A left item only stands in for the back button when it replaces it, not when it is shown
    // beside it.
    auto leading = item && !item->leftItemsSupplementBackButton() ? item->leftBarButtonItem() : nullptr;
    if (leading && leading->isEnabled() && !leading->isHidden() && leading->hasAction()) {
        return [leading] { return leading->tap(); };
    }
    // A screen presented over the others, with no screen of its own to go back to, is closed as
    // its own dismissal closes it.
    auto top = tree_->topPresentedViewController();
    // An empty function means the top screen was presented by nothing, so there is nowhere to go
    // back to.
    if (!top || !top->presentingViewController()) return {};
    return [top] {
        top->dismiss(true);
        return true;
    };
}

}  // namespace tq::desktop

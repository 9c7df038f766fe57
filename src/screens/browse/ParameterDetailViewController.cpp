/*
 * Shows one information page in a full-screen web view, and sends tapped web links out of the app.
 * Its caller sets textInfo and titleInfo before the view loads. loadView builds the web view,
 * viewDidLoad fills it with the HTML from informationPageHtml, and the navigation callback uses
 * urlScheme to choose between the web view and the system. Leaving the screen also closes the
 * shared progress overlay if it is still showing.
 */
#include "screens/browse/ParameterDetailViewController.h"

#include <cctype>

#include "app/AppDelegate.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiApplication.h"

namespace tq {

// Wraps the page text, with no escaping, in a centred grey page; any markup in the text is
// rendered as HTML.
std::string informationPageHtml(const std::string& text) {
    return "<html> <style> body { font-size:18px; font-family: -apple-system, Helvetica; sans-serif; "
           "background-color:rgb(235, 235, 235)); text-align:center;  -webkit-text-size-adjust: none; }</style><head> "
           "<meta name='viewport' content='initial-scale=1.0'/><meta charset=\"UTF-8\"></head><body><font "
           "face='Helvetica' color='#474747' size='4px'>" +
           text + "</font></body></html>";
}

std::optional<std::string> urlScheme(const std::string& address) {
    auto colon = address.find(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(address[0]))) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        auto c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    // Blanks and controls make an address whose components cannot be read.
    for (unsigned char c : address) {
        if (c <= ' ' || c == 0x7f) return std::nullopt;
    }
    std::string scheme = address.substr(0, colon);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// The same factory is registered under both storyboard names, so either storyboard can instantiate
// this screen.
void ParameterDetailViewController::registerIn(StoryboardRegistry& registry) {
    for (const char* name : {"Settings-ipad", "Main"}) {
        registry.storyboard(name).registerScreen("ParameterDetailViewController",
                                                 [] { return std::make_shared<ParameterDetailViewController>(); });
    }
}

// The root takes the device's screen size; the web view gets the root's bounds and the overlay
// arrangement, so it covers the whole screen.
void ParameterDetailViewController::loadView() {
    auto size = Environment::current().device().screenBounds;
    auto root = std::make_shared<View>(Rect(0, 0, size.width, size.height));
    setView(root);
    root->setArrangement(Arrangement::overlay());
    webView = std::make_shared<WebView>(root->bounds());
    webView->setIdentifier("webView");
    root->addSubview(webView);
}

// Runs after loadView has created webView, and reads textInfo and titleInfo, which must be set
// before the view loads.
void ParameterDetailViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    webView->setUIDelegate(this);
    webView->setNavigationDelegate(this);
    webView->loadHTMLString(informationPageHtml(textInfo));
    // An untitled page is still announced, as the localized "About".
    webView->setAccessibilityLabel(titleInfo.empty() ? AppDelegate::shared().text("About") : titleInfo);
    setTitle(titleInfo);
}

// The overlay is shared across the app, so an indicator started for this page would otherwise stay
// up over the next screen.
void ParameterDetailViewController::viewDidDisappear(bool animated) {
    auto& overlay = ProgressOverlay::shared();
    if (overlay.isVisible()) overlay.dismiss();
    ViewController::viewDidDisappear(animated);
}

void ParameterDetailViewController::decidePolicyForNavigationAction(WebView&, const NavigationAction& action,
                                                                    DecisionHandler decisionHandler) {
    const auto& address = action.request.url;
    // Only a tapped link with a URL is judged; the initial HTML load and any other navigation go
    // ahead.
    if (action.navigationType != NavigationType::linkActivated || !address) {
        decisionHandler(NavigationActionPolicy::allow);
        return;
    }
    auto scheme = urlScheme(*address);
    // An address with no readable scheme yields an empty optional, which matches neither string,
    // so it ends up allowed inside the web view.
    if (scheme == "http" || scheme == "https") {
        // Holds the screen weakly, so a page closed before the system answers gets no alert.
        std::weak_ptr<ViewController> weak = weak_from_this();
        UiApplication::shared().open(*address, [weak](bool opened) {
            auto self = weak.lock();
            if (opened || !self) return;
            // Nothing on the device shows web pages: the visitor is told, not left with a dead tap.
            auto& app = AppDelegate::shared();
            auto alert = std::make_shared<AlertController>(app.text("Notice"), app.text("LinkUnavailable"));
            alert->addAction({"OK", AlertActionStyle::cancel, {}});
            self->present(alert, true);
        });
        // The web view never follows an http or https link itself; it is handed to the system in
        // every case.
        decisionHandler(NavigationActionPolicy::cancel);
        return;
    }
    decisionHandler(NavigationActionPolicy::allow);
}

}  // namespace tq

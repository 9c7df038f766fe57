/*
 * Checks the information page, a ParameterDetailViewController that shows a given HTML text inside
 * a fixed template under a given title. Each test starts from the fixture: the app delegate has
 * finished launching, the storyboards are registered, and a navigation controller is shown in a
 * mirrored window. The test then pushes a page with openPage and drives it through its web view's
 * driver. It checks each navigation's phase, the addresses handed to the shared application, any
 * alert the page presents, the page's HTML, and whether a showing progress overlay is dismissed
 * when the page is popped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/services/SystemURLOpener.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiApplication.h"
#include "screens/browse/ParameterDetailViewController.h"
#include "app/storyboards/Storyboards.h"
#include "support/MirroredScreenTest.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelpers.h"

namespace tq {
namespace {

using Phase = WebNavigationRecord::Phase;

class InformationPageTest : public test::MirroredScreenTest {
protected:
    InformationPageTest() {
        env->shared<AppDelegate>().didFinishLaunching();
        registerStoryboards(StoryboardRegistry::shared());
        // The navigation controller starts on a plain root view controller, so each pushed page
        // has a screen beneath it and can be popped back to it.
        nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        window = test::showInWindow(nav);
        mirrorWindow(env, window);
    }

    // Text and title are set before the push, and the environment is settled after it so the push
    // and the page's load have run. Returns null, with a failure recorded, when the storyboard
    // gives no such controller.
    std::shared_ptr<ParameterDetailViewController> openPage(const std::string& text, const std::string& title) {
        auto page = StoryboardRegistry::shared().named("Settings-ipad")->instantiate<ParameterDetailViewController>(
            "ParameterDetailViewController");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; callers assert on the returned pointer instead.
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        page->textInfo = text;
        page->titleInfo = title;
        nav->pushViewController(page, true);
        env.settle();
        return page;
    }

    test::TestEnvironment env;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<Window> window;
};

// Web addresses (http or https, in any letter case) are cancelled in the page and handed to the
// application exactly once. Every other address is left to the page, and nothing is handed out for
// it.
TEST_F(InformationPageTest, WebLinksOpenOutsideAndOtherLinksLoadInThePage) {
    struct Case {
        std::string address;
        bool outside;
    };
    const std::vector<Case> cases = {
        {"https://www.trelvoquest.com/contact", true},
        {"http://www.openstreetmap.org/copyright", true},
        {"HTTPS://www.trelvoquest.es/", true},
        {"mailto:contact@trelvoquest.com", false},
        {"tel:+33102030405", false},
        {"about:blank#top", false},
        {"/relative/page.html", false},
        {"https://www.trelvoquest.com/a page with blanks", false},
    };
    // One page serves every case, so the application's opened addresses pile up across cases.
    auto page = openPage(R"(<p><a href="https://www.trelvoquest.com/contact">contact</a></p>)", "Contact");
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Each case records the count before its tap and checks only its own addition.
        auto opened = UiApplication::shared().openedAddresses().size();
        int link = page->webView->driver().tapLink(c.address);
        env.settle();
        const auto* navigation = page->webView->navigation(link);
        ASSERT_TRUE(navigation);
        if (c.outside) {
            EXPECT_EQ(navigation->phase, Phase::cancelled);
            ASSERT_EQ(UiApplication::shared().openedAddresses().size(), opened + 1);
            EXPECT_EQ(UiApplication::shared().openedAddresses().back(), c.address);
        } else {
            EXPECT_NE(navigation->phase, Phase::cancelled);
            EXPECT_EQ(UiApplication::shared().openedAddresses().size(), opened);
        }
    }
}

// A web link that nothing on the device opens is told to the visitor in the interface language;
// one that opens shows nothing more, and the page stays.
TEST_F(InformationPageTest, AWebLinkNothingOpensIsToldInANotice) {
    auto& app = env->shared<AppDelegate>();
    // Spanish is made both the interface and the temporary language and its dictionary is loaded,
    // so the notice's message is expected in Spanish.
    app.lang = app.tempLang = kSpanish;
    app.loadLanguageDictionary();
    auto page = openPage(R"(<p><a href="https://www.trelvoquest.com/contact">contact</a></p>)", "Contacto");
    ASSERT_TRUE(page);
    // The opening case runs first, so nothing has been presented yet when it checks that no alert
    // appears.
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "a browser takes it" : "nothing takes it");
        // The hand-off replaces the system opener's answer: returning false reports that nothing
        // on the device took the address.
        env->shared<SystemURLOpener>().setHandOff([opens](const std::string&) { return opens; });
        page->webView->driver().tapLink("https://www.trelvoquest.com/contact");
        env.settle();
        auto alert = std::dynamic_pointer_cast<AlertController>(page->presentedViewController());
        // In both cases the page stays on top; only the alert differs.
        EXPECT_EQ(nav->topViewController(), page);
        if (opens) {
            EXPECT_FALSE(alert);
            continue;
        }
        ASSERT_TRUE(alert) << "nothing tells the visitor";
        EXPECT_EQ(alert->alertTitle(), app.text("Notice"));
        EXPECT_EQ(alert->message(), "Ninguna aplicación de este dispositivo puede abrir este enlace.");
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0].title, "OK");
    }
}

// Navigations that are not link taps finish normally, even to a web address. A navigation without
// an address is not cancelled.
TEST_F(InformationPageTest, NavigationsOtherThanALinkAreAllowed) {
    auto page = openPage("<p>text</p>", "Title");
    ASSERT_TRUE(page);
    for (auto type : {NavigationType::formSubmitted, NavigationType::backForward, NavigationType::reload,
                      NavigationType::other}) {
        int navigation = page->webView->driver().tapLink("https://www.trelvoquest.com/form", type);
        env.settle();
        EXPECT_EQ(page->webView->navigation(navigation)->phase, Phase::finished);
    }
    int withoutAddress = page->webView->driver().navigateWithoutAddress();
    env.settle();
    EXPECT_NE(page->webView->navigation(withoutAddress)->phase, Phase::cancelled);

    // A link activation without an address goes straight to the policy method. The decision is
    // captured in an optional, so a method that never answers leaves nullopt and fails the
    // comparison.
    NavigationAction linkWithoutAddress;
    linkWithoutAddress.navigationType = NavigationType::linkActivated;
    std::optional<NavigationActionPolicy> decision;
    page->decidePolicyForNavigationAction(*page->webView, linkWithoutAddress,
                                          [&](NavigationActionPolicy policy) { decision = policy; });
    EXPECT_EQ(decision, NavigationActionPolicy::allow);
    EXPECT_TRUE(UiApplication::shared().openedAddresses().empty());
}

TEST_F(InformationPageTest, ThePageShowsItsTextInTheTemplateAndItsTitle) {
    auto page = openPage("<p>Écrivez-nous</p>", "Contact");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "Contact");
    EXPECT_EQ(page->webView->lastHTML(), informationPageHtml("<p>Écrivez-nous</p>"));
    EXPECT_EQ(page->webView->navigations().front().phase, Phase::finished) << "the page's own load is allowed";
    // The page's own load carries no base URL.
    EXPECT_FALSE(page->webView->navigations().front().baseURL);

    // An empty text still yields the whole template, with an empty font element in the body. The
    // exact string pins the template, so any change to it fails here.
    auto empty = openPage("", "");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), "");
    auto html = empty->webView->lastHTML();
    ASSERT_TRUE(html);
    EXPECT_EQ(*html,
              "<html> <style> body { font-size:18px; font-family: -apple-system, Helvetica; sans-serif; "
              "background-color:rgb(235, 235, 235)); text-align:center;  -webkit-text-size-adjust: none; }</style><head> "
              "<meta name='viewport' content='initial-scale=1.0'/><meta charset=\"UTF-8\"></head><body><font "
              "face='Helvetica' color='#474747' size='4px'></font></body></html>");
}

TEST_F(InformationPageTest, LeavingThePageDismissesTheProgressOverlay) {
    auto page = openPage("<p>text</p>", "Title");
    ASSERT_TRUE(page);
    // The overlay is shown before the pop, so its hiding can only come from leaving the page.
    ProgressOverlay::shared().show();
    nav->popViewController(true);
    EXPECT_FALSE(ProgressOverlay::shared().isVisible());

    // Without an overlay up, leaving dismisses nothing.
    auto again = openPage("<p>text</p>", "Title");
    // With no overlay up, visibility cannot tell whether a dismissal happened, so the dismissal
    // count is compared instead.
    int dismissals = ProgressOverlay::shared().dismissCount();
    nav->popViewController(true);
    EXPECT_EQ(ProgressOverlay::shared().dismissCount(), dismissals);
}

}  // namespace
}  // namespace tq

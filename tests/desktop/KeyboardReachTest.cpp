#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "KeyboardReach.h"
#include "NativeMapScene.h"
#include "PointerClicks.h"
#include "WebMapScene.h"
#include "app/AppDelegate.h"
#include "desktop/presenters/PlayerControls.h"
#include "desktop/renderers/Renderers.h"
#include "platform/ui/AlertController.h"
#include "screens/browse/CatalogController.h"
#include "screens/browse/HomeController.h"
#include "screens/maps/MapLeafletController.h"
#include "screens/maps/PoiSelectController.h"
#include "screens/tour/ContentController.h"
#include "screens/tour/PanoramaViewController.h"
#include "screens/tour/RateTourController.h"
#include "screens/tour/TourDetailController.h"
#include "screens/tour/ZoomImageController.h"
#include "support/ContentFixtures.h"
#include "support/MediaFixtures.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// Counts the keys (other than Shift, Ctrl and the like) let go of that GDK hands to GTK, on any
// surface of the program: the count moves once GTK has been given a key's whole press.
class KeysDelivered {
public:
    KeysDelivered() : signal_(g_signal_lookup("event", GDK_TYPE_SURFACE)) {
        hook_ = g_signal_add_emission_hook(signal_, 0, &KeysDelivered::seen, this, nullptr);
    }
    ~KeysDelivered() { g_signal_remove_emission_hook(signal_, hook_); }
    KeysDelivered(const KeysDelivered&) = delete;
    KeysDelivered& operator=(const KeysDelivered&) = delete;

    int released() const { return released_; }

private:
    static gboolean seen(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
        auto* event = count > 1 ? static_cast<GdkEvent*>(g_value_peek_pointer(&values[1])) : nullptr;
        if (event && gdk_event_get_event_type(event) == GDK_KEY_RELEASE && !gdk_key_event_is_modifier(event)) {
            ++static_cast<KeysDelivered*>(data)->released_;
        }
        return TRUE;  // stays for the next event
    }

    guint signal_;
    gulong hook_ = 0;
    int released_ = 0;
};

// The keyboard on the real screens, with real key presses: where the focus goes, that its outline
// shows, and what the keys do there.
class KeyboardOnScreens {
public:
    explicit KeyboardOnScreens(DesktopFixture& app) : app_(app) {}

    GtkWidget* window() const { return GTK_WIDGET(app_.desktop->gtkWindow()); }
    GtkWidget* stage() const { return gtk_window_get_child(app_.desktop->gtkWindow()); }
    GtkWidget* focus() const { return gtk_root_get_focus(GTK_ROOT(window())); }
    GtkWidget* stop() const { return stopOf(app_.mirror(), focus()); }
    std::string focusName() const { return stopName(app_.mirror(), stop()); }
    bool focusIn(const View& view) const {
        GtkWidget* widget = app_.widgetOf(view);
        return widget && focus() && (focus() == widget || gtk_widget_is_ancestor(focus(), widget));
    }

    // Presses `keys` and waits until the window has had them, then for `done`, or fails naming
    // `what`. xdotool returns once the X server has the keys, before GTK has read them: a `done`
    // that held before the keys (the focus on its row before a turn) must not let the next press
    // overtake them.
    void press(const std::vector<std::string>& keys, const std::function<bool()>& done, const std::string& what) {
        const int before = delivered_.released();
        // A modifier pressed alone ("Shift_L") is not counted among the keys delivered.
        const auto counted = std::count_if(keys.begin(), keys.end(), [](const std::string& key) {
            static const std::set<std::string> modifiers = {"Shift_L", "Shift_R", "Control_L", "Control_R",
                                                            "Alt_L", "Alt_R", "Super_L", "Super_R"};
            return modifiers.count(key) == 0;
        });
        ASSERT_TRUE(pressKeys(window(), keys)) << "xdotool could not press the keys";
        ASSERT_TRUE(app_.waitFor([&] { return delivered_.released() >= before + int(counted); }, 5.0))
            << "the window never had " << keys.front();
        EXPECT_TRUE(app_.waitFor(done, 5.0)) << "after " << keys.front() << ", " << what << " (focus on " << focusName() << ")";
        app_.turn();
    }
    // Presses Tab until `reached` holds; false when it never does.
    bool tabTo(const std::function<bool()>& reached, int most = 40) {
        for (int tabs = 0; tabs < most && !reached(); ++tabs) {
            if (!pressKeys(window(), {"Tab"})) return false;
            app_.waitFor([&, before = focus()] { return focus() != before; }, 2.0);
        }
        app_.turn();
        return reached();
    }
    // The focused control shows an outline a person sees, and lies wholly in sight.
    void expectOutlined(const std::string& where) {
        GtkWidget* focused = stop();
        ASSERT_TRUE(focused) << where << ": no control has the focus";
        EXPECT_TRUE(gtk_window_get_focus_visible(app_.desktop->gtkWindow())) << where << ": the outline is off";
        // A busy machine may draw the focus's new state a frame or two late.
        OutlineSeen seen;
        for (int frame = 0; frame < 5 && !seen.seen(); ++frame) {
            if (frame > 0) app_.turn();
            seen = focusOutline(stage(), focus(), focused, [this] { app_.turn(); });
        }
        EXPECT_TRUE(seen.seen()) << where << ": " << focusName() << " shows " << seen.changed << " outline pixels of "
                                 << seen.ring;
        const Area at = areaOf(focused, stage()), shown = unclippedArea(focused, stage(), false);
        EXPECT_NEAR(shown.y, at.y, 1.5) << where << ": " << focusName() << " is not wholly in sight";
        EXPECT_NEAR(shown.bottom(), at.bottom(), 1.5) << where << ": " << focusName() << " is not wholly in sight";
    }

private:
    DesktopFixture& app_;
    KeysDelivered delivered_;
};

// A catalogue longer than the screen, its rows of two heights.
std::string catalogueReply() {
    nlohmann::json tours = nlohmann::json::array();
    for (int i = 0; i < 14; ++i) {
        nlohmann::json tour = {{"circuit_id", std::to_string(900 + i)}, {"title", "Tour " + std::to_string(900 + i)},
                               {"language", "fr"}, {"rating_total_score", std::to_string(i)}, {"rating_total_counter", "3"},
                               {"city_name_fr", "Québec"}, {"country_nom_fr", "Canada"}};
        if (i % 2) tour["distance"] = "3.5";
        tours.push_back(tour);
    }
    return nlohmann::json{{"results", tours}, {"status", "success"}}.dump();
}

std::shared_ptr<CatalogController> openCatalogue(DesktopFixture& app, NavigationController& nav, const char* board) {
    app.service.replyToPrefix("/public/webservice/getSimpleListCatalogV2/", ScriptedReply::json(catalogueReply()));
    auto screen = StoryboardRegistry::shared().named(board)->instantiate<CatalogController>("CatalogController");
    if (!screen) return nullptr;
    nav.pushViewController(screen, false);
    app.env.advance(2.0);  // the rows come in
    app.settle();
    return screen;
}

// The catalogue as the one screen of the window's navigation.
std::shared_ptr<CatalogController> openCatalogueAlone(DesktopFixture& app) {
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    app.open(showInWindow(nav));
    return openCatalogue(app, *nav, "Main-ipad");
}

std::optional<IndexPath> rowOf(DesktopFixture& app, TableView& table, GtkWidget* widget) {
    auto cell = widget ? std::dynamic_pointer_cast<TableViewCell>(app.mirror().viewFor(widget)) : nullptr;
    return cell ? table.indexPathForCell(*cell) : std::nullopt;
}

// The arrows move the rating slider by half a star, each press a step a person sees, and stop at
// its ends, where the focus and its outline stay on the slider.
TEST(KeyboardSliderTest, TheArrowsMoveTheRatingByHalfAStar) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto screen = StoryboardRegistry::shared().named("Main-ipad")->instantiate<RateTourController>("RateTourController");
    ASSERT_TRUE(screen);
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    app.env.settle();
    app.turn();
    KeyboardOnScreens keys(app);
    ASSERT_TRUE(keys.tabTo([&] { return keys.focusIn(*screen->sliderRating); })) << "Tab never reached the slider";
    const struct {
        const char* key;
        float value;
    } steps[] = {{"Right", 0.5f}, {"Right", 1.0f}, {"Up", 1.5f}, {"Left", 1.0f}, {"Down", 0.5f}, {"Left", 0.0f}, {"Left", 0.0f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " to " + std::to_string(step.value));
        keys.press({step.key}, [&] { return std::abs(screen->sliderRating->value() - step.value) < 0.01; }, "the rating did not move");
        EXPECT_EQ(screen->ratingView->rating(), step.value);
        EXPECT_TRUE(keys.focusIn(*screen->sliderRating)) << "the focus left the slider for " << keys.focusName();
        keys.expectOutlined(step.key);
    }
}

// A turn of the device, and a turn back, keep the focus on its control, outlined and in sight: a
// home button on the one standing in its place in the other orientation, a row on the same row.
// Return typed right behind a turn, while the turned rows are still being made anew, opens that
// row's tour.
TEST(KeyboardTurnTest, ATurnKeepsTheFocusOnItsControl) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    app.launch();
    auto nav = app.navigation();
    auto home = std::dynamic_pointer_cast<HomeController>(nav->topViewController());
    ASSERT_TRUE(home);
    KeyboardOnScreens keys(app);
    ASSERT_TRUE(keys.tabTo([&] { return keys.focusIn(*home->btnSearchLand); })) << "Tab never reached the search button";
    keys.press({"ctrl+r"}, [&] { return keys.focusIn(*home->btnSearch); }, "the focus left the search button upright");
    keys.expectOutlined("home upright");
    keys.press({"ctrl+r"}, [&] { return keys.focusIn(*home->btnSearchLand); }, "the focus left the search button turned");
    keys.expectOutlined("home turned back");

    auto catalogue = openCatalogue(app, *nav, "Main-ipad");
    ASSERT_TRUE(catalogue);
    auto& table = *catalogue->tableView;
    const auto inSight = table.indexPathsForVisibleRows();
    ASSERT_GE(inSight.size(), 4u);
    const IndexPath chosen = inSight[inSight.size() - 2];
    ASSERT_TRUE(keys.tabTo([&] { return rowOf(app, table, keys.stop()) == chosen; })) << "Tab never reached the row";
    const std::string tourId = catalogue->catalogue[std::size_t(chosen.row)]->circuit_id.value_or("");
    for (const char* how : {"upright", "turned back"}) {
        keys.press({"ctrl+r"}, [&] { return rowOf(app, table, keys.stop()) == chosen; }, std::string("the row lost the focus ") + how);
        keys.expectOutlined(std::string("catalogue ") + how);
    }
    // The tour's screen stays open while its tour is held back (a failed load would close it).
    ScriptedReply heldTour;
    heldTour.gate = "tour";
    app.service.replyToPrefix("/public/webservice/getFullCircuit/", heldTour);
    keys.press({"ctrl+r", "Return"}, [&] { return nav->topViewController() != catalogue; }, "Return opened nothing");
    EXPECT_EQ(app.env->shared<AppDelegate>().tourId, tourId) << "Return opened another row's tour";
    app.service.release("tour");
}

// Leaving a screen by its home button never leaves the focus on the title bar's button, where
// Return would turn the device.
TEST(KeyboardTitleBarTest, TheFocusNeverFallsOnTheTitleBar) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    app.launch();
    auto nav = app.navigation();
    auto catalogue = openCatalogue(app, *nav, "Main-ipad");
    ASSERT_TRUE(catalogue);
    KeyboardOnScreens keys(app);
    GtkWidget* titleBar = gtk_window_get_titlebar(GTK_WINDOW(keys.window()));
    ASSERT_TRUE(keys.tabTo([&] { return keys.focusName() == "button in NavigationBar"; })) << "Tab never reached the home button";
    keys.press({"Return"}, [&] { return nav->topViewController() != catalogue; }, "the home button did not go home");
    EXPECT_FALSE(keys.focus() && (keys.focus() == titleBar || gtk_widget_is_ancestor(keys.focus(), titleBar)))
        << "the focus fell on the title bar";
    const bool landscape = app.env->device().isLandscape();
    ASSERT_TRUE(pressKeys(keys.window(), {"Return"}));
    app.turn();
    EXPECT_EQ(app.env->device().isLandscape(), landscape) << "Return turned the device";
}

// Escape leaves the panorama as its Close button does.
TEST(KeyboardEscapeTest, EscapeLeavesThePanoramaAsItsCloseButtonDoes) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    app.open(showInWindow(nav));
    auto panorama = StoryboardRegistry::shared().named("Main-ipad")->instantiate<PanoramaViewController>("PanoramaViewController");
    ASSERT_TRUE(panorama);
    nav->pushViewController(panorama, false);
    app.settle();
    ASSERT_TRUE(buttonLabelled(app.desktop->screen(), panorama->btnClose->title())) << "the panorama shows no Close button";
    KeyboardOnScreens keys(app);
    keys.press({"Escape"}, [&] { return nav->topViewController() != panorama; }, "Escape did not leave the panorama");
}

// The arrows turn a panorama, under touch control as a finger does and under motion control as
// the device does.
TEST(KeyboardPanoramaTest, TheArrowsTurnThePanorama) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto panorama = StoryboardRegistry::shared().named("Main-ipad")->instantiate<PanoramaViewController>("PanoramaViewController");
    ASSERT_TRUE(panorama);
    app.open(showInWindow(std::make_shared<NavigationController>(panorama)));
    app.settle();
    KeyboardOnScreens keys(app);
    auto& view = *panorama->panoramaView;
    for (const auto method : {PanoramaControlMethod::motion, PanoramaControlMethod::touch}) {
        view.setControlMethod(method);
        SCOPED_TRACE(method == PanoramaControlMethod::touch ? "touch" : "motion");
        const double heading = view.heading(), pitch = view.pitch();
        keys.press({"Right"}, [&] { return std::abs(view.heading() - heading) > 1; }, "Right did not turn the view");
        keys.press({"Up"}, [&] { return std::abs(view.pitch() - pitch) > 1; }, "Up did not raise the view");
    }
}

// A dialog's buttons show an outline a person sees, blue ones included; closing the dialog, by
// Return on a button or by Escape, gives the focus back, outlined, to the button that opened it.
TEST(KeyboardAlertTest, TheAlertsButtonsAreOutlinedAndClosingItGivesTheFocusBack) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto screen = std::make_shared<ViewController>();
    auto& root = screen->view();
    root.setArrangement(Arrangement::fixed());
    root.setBackgroundColor(Color{1, 1, 1, 1});
    auto opener = std::make_shared<Button>(Rect(40, 40, 240, 44));
    opener->setTitle("Download");
    root.addSubview(opener);
    std::vector<std::string> titles;
    std::string tapped;
    opener->addAction(ControlEvent::touchUpInside, [&] {
        auto alert = std::make_shared<AlertController>("Download", "The tour is stored.");
        for (const auto& title : titles) alert->addAction({title, AlertActionStyle::defaultStyle, [&, title] { tapped = title; }});
        screen->present(alert, false);
    });
    app.open(showInWindow(screen));
    KeyboardOnScreens keys(app);
    const struct {
        std::vector<std::string> titles;
        const char* close;
    } alerts[] = {{{"Voir mes circuits", "OK"}, "Return"}, {{"OK"}, "Escape"}};
    for (const auto& alert : alerts) {
        SCOPED_TRACE(alert.close);
        titles = alert.titles;
        tapped.clear();
        ASSERT_TRUE(keys.tabTo([&] { return keys.focusIn(*opener); }));
        keys.press({"Return"}, [&] { return app.desktop->presenters().dialog() != nullptr; }, "Return opened no alert");
        for (const auto& button : alert.titles) {
            ASSERT_TRUE(keys.tabTo([&] { return keys.focus() == buttonLabelled(app.desktop->presenters().dialog(), button); }))
                << button;
            keys.expectOutlined(button);
        }
        EXPECT_TRUE(writeScreenshot(keys.stage(), std::string("keyboard-alert-") + alert.close));
        keys.press({alert.close}, [&] { return !app.desktop->presenters().dialog(); }, "the alert stayed");
        EXPECT_EQ(tapped, "OK") << "not the focused button's action";
        EXPECT_TRUE(app.waitFor([&] { return keys.focusIn(*opener); })) << "the focus is on " << keys.focusName();
        keys.expectOutlined("back from the alert");
    }
}

// Return on the content player's Next, which stays on the screen: the outline stays on it, even
// once GTK hides the outline of a key that moved no focus.
TEST(KeyboardOutlineTest, TheOutlineStaysOnTheControlReturnPressed) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    constexpr const char* kTrack = "/public/media/audio/4.wav";
    app.service.reply(kTrack, ScriptedReply::bytes(wavBytes(3), "audio/wav"));
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto screen = StoryboardRegistry::shared().named("Main-ipad")->instantiate<ContentController>("ContentController");
    ASSERT_TRUE(screen);
    for (const char* id : {"1", "2", "3"}) {
        screen->contents.push_back(makeContent(id, "audio", std::string("Track ") + id, "Office",
                                               {{"status", 1}, {"filePath", std::string("https://") + kFixtureMediaHost + kTrack},
                                                {"duration", 3}}));
    }
    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    app.open(showInWindow(nav));
    nav->pushViewController(screen, false);
    app.settle();
    KeyboardOnScreens keys(app);
    ASSERT_TRUE(keys.tabTo([&] { return keys.focusIn(*screen->btnNext); })) << "Tab never reached Next";
    int hidden = 0;
    const gulong watch = g_signal_connect_swapped(keys.window(), "notify::focus-visible", G_CALLBACK(+[](int* count, GParamSpec*) {
                                                      ++*count;
                                                  }),
                                                  &hidden);
    keys.press({"Return"}, [&] { return screen->currentIndex == 2; }, "Next did not show the second content");
    // GTK hides the outline of a key that moves no focus once a few seconds have passed.
    EXPECT_TRUE(app.waitFor([&] { return hidden > 0; }, 10.0)) << "GTK never touched the outline";
    g_signal_handler_disconnect(keys.window(), watch);
    app.turn();
    EXPECT_TRUE(keys.focusIn(*screen->btnNext)) << "the focus is on " << keys.focusName();
    keys.expectOutlined("after Return");
    keys.press({"Tab"}, [&] { return !keys.focusIn(*screen->btnNext); }, "Tab did not move on");
}

// GTK takes the window's outline off a few seconds after the last key and the program puts it back
// at once: when that falls while the window check draws the control without its outline, the check
// still sees the outline (it once failed a walk on a busy machine).
TEST(KeyboardOutlineTest, TheOutlineIsSeenWhenGtkTakesItOffWhileItIsMeasured) {
    DesktopFixture app(desktop::DeviceChoice::phone());
    app.launch();
    KeyboardOnScreens keys(app);
    keys.press({"Tab"}, [&] { return gtk_window_get_focus_visible(GTK_WINDOW(keys.window())); }, "Tab outlined nothing");
    ASSERT_TRUE(keys.stop());
    int timerFired = 0;
    const OutlineSeen seen = focusOutline(keys.stage(), keys.focus(), keys.stop(), [&] {
        if (timerFired++ == 0) gtk_window_set_focus_visible(GTK_WINDOW(keys.window()), FALSE);  // as GTK's timer does
        app.turn();
    });
    EXPECT_TRUE(gtk_window_get_focus_visible(GTK_WINDOW(keys.window()))) << "the program did not put the outline back";
    EXPECT_TRUE(seen.seen()) << keys.focusName() << " shows " << seen.changed << " outline pixels of " << seen.ring;
}

// In a list, Up and Down go from row to row, and Tab and Shift+Tab reach a row half scrolled out of
// sight and bring it into sight.
TEST(KeyboardListTest, TheKeysGoFromRowToRowAndBringThemIntoSight) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto catalogue = openCatalogueAlone(app);
    ASSERT_TRUE(catalogue);
    auto& table = *catalogue->tableView;
    KeyboardOnScreens keys(app);
    auto onRow = [&](int row) { return [&, row] { return rowOf(app, table, keys.stop()) == IndexPath{0, row}; }; };
    ASSERT_TRUE(keys.tabTo(onRow(1))) << "Tab never reached the second row";
    keys.press({"Down"}, onRow(2), "Down did not go to the next row");
    keys.press({"Up"}, onRow(1), "Up did not go to the row above");
    keys.press({"Up"}, onRow(0), "Up did not go to the first row");
    keys.press({"Up"}, onRow(0), "Up left the first row");
    keys.expectOutlined("the first row");

    // Scrolled by half its first row, the list shows that row half under its top edge.
    const double half = table.rectForRow({0, 0})->height() / 2;
    ASSERT_TRUE(table.scrollTo({0, half}));
    app.settle();
    keys.press({"Down"}, onRow(1), "Down did not go to the second row");
    keys.press({"shift+Tab"}, onRow(0), "Shift+Tab did not go to the row half out of sight");
    keys.expectOutlined("Shift+Tab to the first row");
    keys.press({"shift+Tab"}, [&] { return keys.focusIn(*catalogue->segmentBar); }, "Shift+Tab did not go to the segments");
    ASSERT_TRUE(table.scrollTo({0, half}));
    app.settle();
    keys.press({"Tab"}, onRow(0), "Tab from the segments skipped the row half out of sight");
    keys.expectOutlined("Tab to the first row");
}

// On a fresh start the first Tab outlines the home's first control, whatever GTK focused by itself.
TEST(KeyboardFirstTabTest, TheFirstTabOutlinesTheFirstControl) {
    for (const auto& device : {desktop::DeviceChoice::tablet(), desktop::DeviceChoice::phone()}) {
        DesktopFixture app(device);
        app.launch();
        auto home = std::dynamic_pointer_cast<HomeController>(app.navigation()->topViewController());
        ASSERT_TRUE(home);
        KeyboardOnScreens keys(app);
        const auto& first = app.env->device().isLandscape() ? home->btnCatalogLand : home->btnCatalog;
        keys.press({"Tab"}, [&] { return gtk_window_get_focus_visible(GTK_WINDOW(keys.window())); }, "Tab outlined nothing");
        EXPECT_TRUE(keys.focusIn(*first)) << "the first Tab went to " << keys.focusName();
    }
}

// The system player's controls take the focus as any screen's do: Tab goes through Done, play and
// pause, and the position; Return and the arrows work them.
TEST(KeyboardPlayerTest, TheSystemPlayersControlsTakeTheFocus) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto screen = StoryboardRegistry::shared().named("Main-ipad")->instantiate<ContentController>("ContentController");
    ASSERT_TRUE(screen);
    screen->contents = {makeContent("21", "video", "Escaliers", "Office",
                                    {{"status", 1}, {"filePath", "https://media.example.test/video/21.mp4"}, {"duration", 95}})};
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    app.env.advance(0.5);
    app.turn();
    ASSERT_TRUE(screen->videoPlayer);
    screen->videoPlayer->driver().setItemDuration(95);
    KeyboardOnScreens keys(app);
    ASSERT_TRUE(keys.tabTo([&] { return keys.focusIn(*screen->btnShow); }));
    keys.press({"Return"}, [&] { return app.desktop->presenters().playerControls().bar() != nullptr; }, "the player did not open");
    GtkWidget* bar = app.desktop->presenters().playerControls().bar();
    auto part = [&](const char* name) {
        return findWidget(bar, [&](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == name; });
    };
    for (const char* name : {"tq-player-done", "tq-player-play", "tq-player-position"}) {
        keys.press({"Tab"}, [&] { return keys.focus() == part(name); }, std::string("Tab did not reach ") + name);
        keys.expectOutlined(name);
    }
    const double at = screen->videoPlayer->currentTime();
    keys.press({"Right"}, [&] { return screen->videoPlayer->currentTime() > at; }, "Right did not move the position");
    keys.press({"shift+Tab"}, [&] { return keys.focus() == part("tq-player-play"); }, "Shift+Tab did not go back to play");
    const bool playing = screen->videoPlayer->isPlaying();
    keys.press({"Return"}, [&] { return screen->videoPlayer->isPlaying() != playing; }, "Return did not play or pause");
    keys.press({"Escape"}, [&] { return !app.desktop->presenters().playerControls().bar(); }, "Escape did not leave the player");
}

// Page Down scrolls the presentation turned on its side down to the rating and distance under
// its last control, and Page Up back to its top.
TEST(KeyboardScrollTest, PageDownScrollsThePresentationToItsEnd) {
    DesktopFixture app(desktop::DeviceChoice::phone());
    app.service.serveFixtureTours();
    app.launch();
    auto nav = app.navigation();
    auto& delegate = app.env->shared<AppDelegate>();
    delegate.tourId = "418";
    delegate.isMyTour = false;
    auto tour = StoryboardRegistry::shared().named("Main")->instantiate<TourDetailController>("TourDetailController");
    ASSERT_TRUE(tour);
    nav->pushViewController(tour, false);
    app.settle();
    app.desktop->rotate();
    app.env.advance(3.0);
    app.settle();
    KeyboardOnScreens keys(app);
    GtkWidget* scrolled = findWidget(app.widgetOf(*tour->landscapeView), [](GtkWidget* w) { return GTK_IS_SCROLLED_WINDOW(w); });
    ASSERT_TRUE(scrolled);
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    auto atEnd = [&] { return gtk_adjustment_get_value(v) >= gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v) - 1; };
    ASSERT_FALSE(atEnd()) << "the presentation does not scroll";
    ASSERT_TRUE(keys.tabTo([&] { return keys.focusIn(*tour->btnConsultTop); }));
    for (int pages = 0; pages < 10 && !atEnd(); ++pages) {
        keys.press({"Page_Down"}, [&, before = gtk_adjustment_get_value(v)] { return gtk_adjustment_get_value(v) > before; },
                   "Page Down did not scroll");
    }
    EXPECT_TRUE(atEnd()) << "Page Down never reached the end";
    const auto& distance = tour->lblDistanceLengthLand;
    const Area shown = unclippedArea(app.widgetOf(*distance), keys.stage(), false);
    EXPECT_GT(shown.height, 1) << "the distance is not in sight at the end";
    keys.press({"Page_Up"}, [&] { return gtk_adjustment_get_value(v) < gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v) - 1; },
               "Page Up did not scroll back");
    keys.press({"Up"}, [&, before = gtk_adjustment_get_value(v)] { return gtk_adjustment_get_value(v) < before; },
               "Up on a button did not scroll the screen");
}


// The native map with the keyboard alone: Tab reaches every pin a click reaches; Return on a pin
// opens its callout and leaves the focus on the pin, outlined; the next Tab goes to the callout's
// button (Shift+Tab back to the pin), and Return there opens the point.
TEST(KeyboardNativeMapTest, ReturnOnAPinKeepsTheFocusThereAndTabGoesOnToItsCallout) {
    struct Case {
        const char* name;
        desktop::DeviceChoice device;
        const char* board;
        LanguageIndex language;
    };
    const Case cases[] = {{"a tablet in French", desktop::DeviceChoice::tablet(), "Main-ipad", kFrench},
                          {"a phone in Spanish", desktop::DeviceChoice::phone(), "Main", kSpanish}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopFixture app(c.device);
        serveNativeMapThumbnail(app);
        auto screen = openNativeMap(app, c.board, spreadTour(), c.language);
        ASSERT_TRUE(screen);
        GtkWidget* map = app.widgetOf(*screen->map);
        ASSERT_TRUE(app.waitFor([&] { return calloutPictureDrawn(map); })) << "pin 1's callout shows no picture";
        app.turn();
        KeyboardOnScreens keys(app);
        auto pinOf = [&](const MapAnnotation& annotation) {
            return findWidget(map, [&](GtkWidget* w) {
                const char* tip = gtk_widget_get_tooltip_text(w);
                return std::string(gtk_widget_get_name(w)) == "tq-map-marker" && tip && annotation.title() == tip;
            });
        };
        auto focusOn = [&](GtkWidget* widget) {
            return widget && keys.focus() && (keys.focus() == widget || gtk_widget_is_ancestor(keys.focus(), widget));
        };
        auto calloutButton = [&] {
            GtkWidget* callout = mappedNamed(map, "tq-map-callout");
            return callout ? findWidget(callout, [](GtkWidget* w) { return GTK_IS_BUTTON(w) && gtk_widget_get_mapped(w); })
                           : nullptr;
        };

        // Round the chain once: every pin a click reaches is visited.
        std::set<GtkWidget*> visited;
        for (int tabs = 0; tabs < 60; ++tabs) {
            ASSERT_TRUE(pressKeys(keys.window(), {"Tab"}));
            app.waitFor([&, before = keys.focus()] { return keys.focus() != before; }, 2.0);
            if (!visited.insert(keys.stop()).second) break;
        }
        for (GtkWidget* marker : mapMarkers(map)) {
            if (!reachedInSight(marker, keys.stage())) continue;
            EXPECT_TRUE(visited.count(marker)) << "Tab never reaches the pin " << gtk_widget_get_tooltip_text(marker)
                                               << ", which a click reaches";
        }

        // A pin not selected yet, opened with Return.
        const auto& selected = screen->map->selectedAnnotations();
        std::shared_ptr<MapAnnotation> pin;
        for (const auto& annotation : screen->map->annotations()) {
            GtkWidget* marker = pinOf(*annotation);
            if (!pin && marker && reachedInSight(marker, keys.stage()) &&
                std::find(selected.begin(), selected.end(), annotation) == selected.end()) {
                pin = annotation;
            }
        }
        ASSERT_TRUE(pin) << "no other pin a click reaches";
        const std::string title = pin->title().value_or("");
        ASSERT_TRUE(keys.tabTo([&] { return focusOn(pinOf(*pin)); })) << "Tab never reached the pin " << title;
        keys.press({"Return"}, [&] {
            GtkWidget* callout = mappedNamed(map, "tq-map-callout");
            GtkWidget* heading = callout ? mappedNamed(callout, "tq-callout-title") : nullptr;
            return heading && gtk_label_get_text(GTK_LABEL(heading)) == title && calloutButton();
        }, "the pin's callout did not come up");
        EXPECT_TRUE(focusOn(pinOf(*pin))) << "Return on the pin " << title << " left the focus on " << keys.focusName();
        keys.expectOutlined("Return on the pin " + title);
        app.screenshot(std::string("keyboard-native-map-pin-") + (c.device.idiom == DeviceIdiom::phone ? "phone" : "tablet"));
        keys.press({"Tab"}, [&] { return focusOn(calloutButton()); }, "Tab after the pin did not go to its callout's button");
        keys.expectOutlined("Tab after the pin " + title);
        keys.press({"shift+Tab"}, [&] { return focusOn(pinOf(*pin)); }, "Shift+Tab did not go back to the pin");
        keys.press({"Tab"}, [&] { return focusOn(calloutButton()); }, "Tab did not go to the callout's button again");
        keys.press({"Return"}, [&] {
            return std::dynamic_pointer_cast<ContentController>(screen->navigationController()->topViewController()) != nullptr;
        }, "Return on the callout's button did not open the point");
    }
}

// ---- What a control opens over itself, and Home and End in a list

// The widget drawing `item` in a bar shown now.
GtkWidget* barItemWidget(DesktopFixture& app, const BarButtonItem& item) {
    return findWidget(app.desktop->screen(), [&](GtkWidget* w) {
        return g_object_get_data(G_OBJECT(w), desktop::kBarItemKey) == &item && gtk_widget_get_mapped(w);
    });
}

// A cover a person opens with the keyboard: its opener, whether it shows, the control that closes
// it, and for a panel the widget it lies in (null for a screen of its own).
struct Cover {
    std::function<GtkWidget*()> opener;
    std::function<bool()> shown;
    std::function<GtkWidget*()> closer;
    std::function<GtkWidget*()> panel;
};

constexpr const char* kCoverPicture = "/public/media/pictures/cover.png";

// The content screen showing a picture (`type` "img") or a panorama ("panorama"): the picture's
// zoom button opens the zoom screen, the panorama's button the panorama.
Cover contentCover(DesktopFixture& app, const std::string& type) {
    app.service.reply(kCoverPicture, ScriptedReply::bytes(pngBytes(600, 400), "image/png"));
    app.env->shared<AppDelegate>().didFinishLaunching();
    const bool phone = app.env->device().idiom == DeviceIdiom::phone;
    auto screen = StoryboardRegistry::shared().named(phone ? "Main" : "Main-ipad")->instantiate<ContentController>("ContentController");
    if (!screen) return {};
    const std::string address = std::string("https://") + kFixtureMediaHost + kCoverPicture;
    screen->contents = {makeContent("1", type, "Terrasse", "<p>La terrasse.</p>",
                                    {{"status", 1}, {"filePath", address}, {"thumbnailUrl", address}})};
    auto nav = std::make_shared<NavigationController>(screen);
    app.open(showInWindow(nav));
    app.env.advance(1.0);
    app.settle();
    const bool picture = type == "img";
    auto landscape = [&app] { return app.env->device().isLandscape(); };
    Cover cover;
    cover.opener = [&app, screen, picture, landscape] {
        const auto& button = picture ? (landscape() ? screen->btnImageZoomLand : screen->btnImageZoom)
                                     : (landscape() ? screen->btnShow360Land : screen->btnShow360);
        return app.widgetOf(*button);
    };
    if (picture) {
        cover.shown = [screen] { return std::dynamic_pointer_cast<ZoomImageController>(screen->presentedViewController()) != nullptr; };
        cover.closer = [&app, screen] {
            auto zoom = std::dynamic_pointer_cast<ZoomImageController>(screen->presentedViewController());
            return zoom ? barItemWidget(app, *zoom->btnClose) : nullptr;
        };
    } else {
        cover.shown = [nav] { return std::dynamic_pointer_cast<PanoramaViewController>(nav->topViewController()) != nullptr; };
        cover.closer = [&app, nav] {
            auto panorama = std::dynamic_pointer_cast<PanoramaViewController>(nav->topViewController());
            return panorama ? barItemWidget(app, *panorama->btnClose) : nullptr;
        };
    }
    cover.panel = [] { return nullptr; };
    return cover;
}

// The web map of a tour: its options button opens the options, its bar's list button the points.
Cover optionsCover(DesktopFixture& app) {
    auto map = openMap(app, app.env->device().idiom == DeviceIdiom::phone);
    if (!map) return {};
    Cover cover;
    cover.opener = [&app, map] { return app.widgetOf(*map->btnShowOptions); };
    cover.shown = [map] { return !map->popUpOptions->isHidden() && map->popUpOptionsInnerView->alpha() > 0.99; };
    // An option carried out closes the options.
    cover.closer = [&app, map] {
        auto row = map->tableViewOptions->cellForRowAt({0, 0});
        return row ? app.widgetOf(*row) : nullptr;
    };
    cover.panel = [&app, map] { return app.widgetOf(*map->popUpOptions); };
    return cover;
}

Cover pointListCover(DesktopFixture& app) {
    auto map = openMap(app, app.env->device().idiom == DeviceIdiom::phone);
    if (!map) return {};
    auto list = [map] { return std::dynamic_pointer_cast<PoiSelectController>(map->presentedViewController()); };
    Cover cover;
    cover.opener = [&app, map] { return barItemWidget(app, *map->rightBarButton); };
    cover.shown = [list] { return list() != nullptr; };
    cover.closer = [&app, list] { return list() ? app.widgetOf(*list()->btnClose) : nullptr; };
    cover.panel = [&app, list] { return list() ? app.widgetOf(list()->view()) : nullptr; };
    return cover;
}

// The native map: the button of pin 1's callout opens its point, a screen pushed with a back button.
Cover calloutCover(DesktopFixture& app) {
    serveNativeMapThumbnail(app);
    const bool phone = app.env->device().idiom == DeviceIdiom::phone;
    auto screen = openNativeMap(app, phone ? "Main" : "Main-ipad", spreadTour());
    if (!screen || !app.waitFor([&] { return calloutPictureDrawn(app.widgetOf(*screen->map)); })) return {};
    app.turn();
    Cover cover;
    cover.opener = [&app, screen] {
        GtkWidget* callout = mappedNamed(app.widgetOf(*screen->map), "tq-map-callout");
        return callout ? findWidget(callout, [](GtkWidget* w) { return GTK_IS_BUTTON(w) && gtk_widget_get_mapped(w); }) : nullptr;
    };
    cover.shown = [screen] {
        auto nav = screen->navigationController();
        return nav && std::dynamic_pointer_cast<ContentController>(nav->topViewController()) != nullptr;
    };
    cover.closer = [&app] { return mappedNamed(app.desktop->screen(), "back"); };
    cover.panel = [] { return nullptr; };
    return cover;
}

struct CoverCase {
    const char* name;
    desktop::DeviceChoice device;
    std::function<Cover(DesktopFixture&)> open;
    bool escape;
};

std::vector<CoverCase> coverCases() {
    const struct {
        const char* name;
        desktop::DeviceChoice device;
        std::function<Cover(DesktopFixture&)> open;
    } covers[] = {
        {"picture-zoom", desktop::DeviceChoice::tablet(), [](DesktopFixture& app) { return contentCover(app, "img"); }},
        {"panorama", desktop::DeviceChoice::phone(), [](DesktopFixture& app) { return contentCover(app, "panorama"); }},
        {"map-options", desktop::DeviceChoice::tablet(), optionsCover},
        {"point-list-popover", desktop::DeviceChoice::tablet(), pointListCover},
        {"point-list-sheet", desktop::DeviceChoice::phone(), pointListCover},
        {"native-map-callout", desktop::DeviceChoice::tablet(), calloutCover},
    };
    std::vector<CoverCase> cases;
    for (const auto& c : covers) {
        for (const bool escape : {false, true}) cases.push_back({c.name, c.device, c.open, escape});
    }
    return cases;
}

void PrintTo(const CoverCase& c, std::ostream* out) { *out << c.name << (c.escape ? " closed by Escape" : " closed by its control"); }

class KeyboardCoversTest : public ::testing::TestWithParam<CoverCase> {};

// What a control opens with Return, a screen of its own or a panel, gives the focus back to that
// control, outlined, when it closes by its own control or by Escape; a panel takes the focus on
// its first control as it opens.
TEST_P(KeyboardCoversTest, TheFocusGoesBackToTheControlThatOpenedACover) {
    const CoverCase& c = GetParam();
    DesktopFixture app(c.device);
    const Cover cover = c.open(app);
    ASSERT_TRUE(cover.opener && cover.opener()) << "no opener";
    KeyboardOnScreens keys(app);
    GtkWidget* opener = cover.opener();
    ASSERT_TRUE(keys.tabTo([&] { return keys.stop() == opener; })) << "Tab never reached the opener";
    keys.press({"Return"}, cover.shown, "Return did not open it");
    app.env.advance(1.0);
    app.settle();
    if (GtkWidget* panel = cover.panel()) {
        const auto stops = app.desktop->keyboardFocus().chain();
        const auto first = std::find_if(stops.begin(), stops.end(), [&](GtkWidget* s) { return gtk_widget_is_ancestor(s, panel); });
        ASSERT_NE(first, stops.end()) << "the panel has no control Tab reaches";
        EXPECT_TRUE(app.waitFor([&] { return keys.focus() && (keys.focus() == *first || gtk_widget_is_ancestor(keys.focus(), *first)); }, 5.0))
            << "the panel did not take the focus on its first control; the focus is on " << keys.focusName();
        keys.expectOutlined("the panel opened");
        EXPECT_TRUE(writeScreenshot(keys.stage(), std::string("keyboard-cover-") + c.name + "-opened"));
    }
    if (c.escape) {
        keys.press({"Escape"}, [&] { return !cover.shown(); }, "Escape did not close it");
    } else {
        ASSERT_TRUE(keys.tabTo([&] { return keys.stop() && keys.stop() == cover.closer(); })) << "Tab never reached the close control";
        keys.press({"Return"}, [&] { return !cover.shown(); }, "its close control did not close it");
    }
    app.env.advance(1.0);
    app.settle();
    opener = cover.opener();
    EXPECT_TRUE(app.waitFor([&] { return keys.stop() && keys.stop() == cover.opener(); }, 5.0))
        << "the focus did not come back to the opener; it is on " << keys.focusName();
    keys.expectOutlined("back from the cover");
    EXPECT_TRUE(writeScreenshot(keys.stage(), std::string("keyboard-cover-") + c.name + (c.escape ? "-escape" : "-closed")));
}

// Each cover, closed each way, is a case of its own, so that the window tests' shards share them.
INSTANTIATE_TEST_SUITE_P(Covers, KeyboardCoversTest, ::testing::ValuesIn(coverCases()), [](const auto& info) {
    std::string name = std::string(info.param.name) + (info.param.escape ? "_by_escape" : "_by_its_control");
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// A modifier pressed alone right after Return, before what Return opened is drawn (the Shift of a
// Shift+Tab begun at once), does not make the focus forget the control that opened it.
TEST(KeyboardCoverTest, AModifierPressedAloneAfterReturnKeepsTheOpener) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    const Cover cover = contentCover(app, "img");
    ASSERT_TRUE(cover.opener && cover.opener()) << "no opener";
    KeyboardOnScreens keys(app);
    ASSERT_TRUE(keys.tabTo([&] { return keys.stop() == cover.opener(); })) << "Tab never reached the opener";
    keys.press({"Return", "Shift_L"}, cover.shown, "Return did not open it");
    app.env.advance(1.0);
    app.settle();
    keys.press({"Escape"}, [&] { return !cover.shown(); }, "Escape did not close it");
    app.env.advance(1.0);
    app.settle();
    EXPECT_TRUE(app.waitFor([&] { return keys.stop() && keys.stop() == cover.opener(); }, 5.0))
        << "the focus did not come back to the opener; it is on " << keys.focusName();
    keys.expectOutlined("back from the cover");
}

// Home and End on a row of a list go to its first and last rows, outlined and brought into sight.
TEST(KeyboardListTest, HomeAndEndGoToTheFirstAndLastRows) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto catalogue = openCatalogueAlone(app);
    ASSERT_TRUE(catalogue);
    auto& table = *catalogue->tableView;
    const int last = table.numberOfRows(0) - 1;
    ASSERT_GT(last, int(table.indexPathsForVisibleRows().size())) << "the list fits the screen";
    KeyboardOnScreens keys(app);
    auto onRow = [&](int row) { return [&, row] { return rowOf(app, table, keys.stop()) == IndexPath{0, row}; }; };
    ASSERT_TRUE(keys.tabTo(onRow(1))) << "Tab never reached the second row";
    const struct {
        const char* key;
        int row;
    } jumps[] = {{"End", last}, {"End", last}, {"Home", 0}, {"Home", 0}, {"KP_End", last}, {"KP_Home", 0}};
    for (const auto& jump : jumps) {
        SCOPED_TRACE(jump.key);
        keys.press({jump.key}, onRow(jump.row), std::string("did not go to row ") + std::to_string(jump.row));
        keys.expectOutlined(jump.key);
    }
    keys.press({"Down"}, onRow(1), "Down after Home did not go on from the first row");
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test

/*
 * Tests for the tour screen opened through openTour on the TourScreenTest fixture, with the web
 * service replying from scripted JSON or with stored tours taken from the local catalogue. Each
 * test scripts the replies, opens the screen, then reads its labels, images, buttons and
 * constraints or taps a button and checks which controller is on top of the navigation stack.
 * Looping tests pop back to the home screen after each case so the next openTour starts from the
 * same place, and restore portrait orientation where they turned the device. The checks cover both
 * layouts, the rating and distance rules, missing fields, failures, network tours and the links to
 * the map and to catalogue lists.
 */
#include <algorithm>
#include <filesystem>

#include "TourScreenFixture.h"
#include "platform/foundation/FileSystem.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutRules.h"
#include "screens/browse/NetworkController.h"
#include "screens/maps/MapLeafletController.h"
#include "screens/maps/MapPageCalls.h"
#include "storage/TourFiles.h"

namespace tq {
namespace {

using test::TourScreenTest;
using test::findView;

TEST_F(TourScreenTest, OnlineTourShowsItsFieldsInPortraitAndLandscape) {
    service.serveFixtureTours();
    auto screen = openTour("418");
    ASSERT_EQ(nav->topViewController(), screen);
    // Opening an online tour fetches its full circuit exactly once; a second request would show
    // the screen reloading it.
    EXPECT_EQ(service.requestsTo(test::fullCircuitPath("418")).size(), 1u);
    EXPECT_FALSE(ProgressOverlay::shared().isVisible());
    // The progress overlay is gone once the tour has arrived, while the screen's own activity
    // indicator is still shown.
    EXPECT_FALSE(screen->activityIndicatorImage->isHidden());

    EXPECT_EQ(screen->lblTitle->text(), "Le Vieux-Québec à pied : ruelles, remparts et château");
    EXPECT_EQ(screen->lblCity->text(), "Québec");
    EXPECT_EQ(screen->lblCityLand->text(), "Québec");
    EXPECT_EQ(screen->lblPoiCount->text(), "3");
    EXPECT_EQ(screen->lblPoiCountLand->text(), "3");
    EXPECT_EQ(screen->lblTourDetails->text(), app().text("Tour Details"));
    EXPECT_EQ(screen->lblNearOfLand->text(), app().text("Start City"));
    EXPECT_EQ(screen->btnConsultTop->currentTitle(), app().text("Consult"));
    EXPECT_EQ(screen->btnPreload->currentTitle(), app().text("Preload"));
    // Both layouts carry their own star view, and each must show the same rating with precise
    // filling.
    for (auto* stars : {screen->ratingView.get(), screen->ratingViewLand.get()}) {
        EXPECT_DOUBLE_EQ(stars->rating(), 4.5);
        EXPECT_FALSE(stars->isHidden());
        EXPECT_EQ(stars->fillMode(), StarFillMode::precise);
    }
    EXPECT_TRUE(screen->lblNoRating->isHidden());
    EXPECT_EQ(screen->lblDistanceLength->text(), "3.2 km");
    EXPECT_EQ(screen->lblDistanceLengthLand->text(), "3.2 km");
    EXPECT_EQ(screen->imgTransport->image(), Image::named("transport_foot"));
    EXPECT_EQ(screen->imgTransportLand->image(), Image::named("transport_foot"));
    auto presenter = screen->btnPresentedBy->currentAttributedTitle();
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->text, "Office du tourisme de Québec");
    EXPECT_TRUE(presenter->underline);
    EXPECT_TRUE(screen->btnPresentedBy->isEnabled());
    // presentedBy keeps the organisation's identifier, the same "12" that the presenter test later
    // serves the catalogue under.
    EXPECT_EQ(screen->presentedBy, "12");
    EXPECT_FALSE(screen->btnConsultIntro->isHidden());
    EXPECT_TRUE(screen->btnShare->isEnabled());
    EXPECT_FALSE(screen->btnPreload->isHidden());
    EXPECT_TRUE(screen->btnHiddenTourContent->isHidden());
    EXPECT_TRUE(screen->btnNetworkTop->isHidden());

    // The image loader records the last load made into each image view, so the portrait and
    // landscape pictures can be checked separately for source and fade.
    auto& loads = env->shared<ImageLoader>();
    for (auto* image : {screen->tourImage.get(), screen->tourImageLand.get()}) {
        auto* load = loads.lastLoadInto(*image);
        ASSERT_TRUE(load);
        EXPECT_EQ(load->source, "https://www.trelvoquest.com/public/assets/circuits/418/main_418.jpg");
        EXPECT_DOUBLE_EQ(load->fadeDuration, 0.3);
    }
    auto description = screen->descriptionView->lastHTML();
    ASSERT_TRUE(description);
    EXPECT_NE(description->find("fortifications, escaliers"), std::string::npos);
    // The landscape description is given the very same HTML as the portrait one.
    EXPECT_EQ(screen->descriptionViewLand->lastHTML(), description);

    // Opening the screen records exactly one event, carrying the tour's title under "nom".
    auto consulted = eventsNamed("Consulter_circuit");
    ASSERT_EQ(consulted.size(), 1u);
    EXPECT_EQ(consulted[0].parameters.at("nom"), "Le Vieux-Québec à pied : ruelles, remparts et château");

    // Portrait first; turning the device swaps the layouts and reloads both descriptions.
    EXPECT_FALSE(screen->portraitView->isHidden());
    EXPECT_TRUE(screen->landscapeView->isHidden());
    // Both description counts are compared with the portrait view's count taken before turning, so
    // the two views are expected to have loaded equally often by then.
    auto loadsBefore = screen->descriptionView->navigations().size();
    test::rotate(DeviceOrientation::landscapeLeft);
    EXPECT_TRUE(screen->portraitView->isHidden());
    EXPECT_FALSE(screen->landscapeView->isHidden());
    EXPECT_EQ(screen->descriptionView->navigations().size(), loadsBefore + 1);
    EXPECT_EQ(screen->descriptionViewLand->navigations().size(), loadsBefore + 1);
    test::rotate(DeviceOrientation::portrait);
    EXPECT_FALSE(screen->portraitView->isHidden());
    EXPECT_TRUE(screen->landscapeView->isHidden());
}

// The device is turned before the screen opens, so the landscape layout must be chosen when the
// screen first appears, not only on a rotation.
TEST_F(TourScreenTest, ScreenOpenedInLandscapeShowsTheLandscapeLayout) {
    service.serveFixtureTours();
    test::rotate(DeviceOrientation::landscapeRight);
    auto screen = openTour("418");
    EXPECT_TRUE(screen->portraitView->isHidden());
    EXPECT_FALSE(screen->landscapeView->isHidden());
    EXPECT_EQ(screen->lblPoiCountLand->text(), "3");
}

// Worked cases: score 9 over counter 2 gives 4.5; a zero counter leaves score 8 as the rating; a
// zero score gives 0 and swaps the stars for the not-rated label whatever the counter; a missing
// or unreadable score gives 0 while the stars stay.
TEST_F(TourScreenTest, RatingFollowsScoreAndCounterAndNotRatedTakesTheStarsPlace) {
    struct Case {
        std::optional<std::string> score, counter;
        double rating;
        bool notRated;
    };
    const std::vector<Case> cases = {
        {"9", "2", 4.5, false}, {"8", "0", 8.0, false}, {"0", "0", 0.0, true},
        {"0", "3", 0.0, true},  {std::nullopt, "2", 0.0, false}, {"lots", "2", 0.0, false},
        {"0", "many", 0.0, true},
    };
    // Each case serves its own tour and pops back to home, so one case's screen never carries into
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score.value_or("(none)") + " / " + c.counter.value_or("(none)"));
        serveTour("418", test::fixtureTour([&](nlohmann::json& t) {
                      if (c.score) t["rating_total_score"] = *c.score; else t.erase("rating_total_score");
                      if (c.counter) t["rating_total_counter"] = *c.counter; else t.erase("rating_total_counter");
                  }));
        auto screen = openTour("418");
        ASSERT_TRUE(screen->tour);
        // value_or(-1) would fail every case here, so the tour always ends up with a rating, even
        // when its score is missing or unreadable.
        EXPECT_DOUBLE_EQ(screen->tour->rating.value_or(-1), c.rating);
        // A rating of 8 shows five stars: the star view is capped at five while the tour keeps the
        // full value.
        EXPECT_DOUBLE_EQ(screen->ratingView->rating(), std::min(c.rating, 5.0)) << "five stars at most";
        EXPECT_EQ(screen->ratingView->isHidden(), c.notRated);
        EXPECT_EQ(screen->ratingViewLand->isHidden(), c.notRated);
        EXPECT_EQ(screen->lblNoRating->isHidden(), !c.notRated);
        EXPECT_EQ(screen->lblNoRatingLand->isHidden(), !c.notRated);
        nav->popToRootViewController(false);
    }
}

// Worked cases: kilometres keep the text as given, so "3.5" reads "3.5 km"; miles are converted
// and printed with two decimals padded to five characters, so "10" gives " 6.21 Mi" and "250"
// gives "155.34 Mi" with no space. Only the exact text "0.00" counts as no distance here, while
// "0" and "0.0" still produce one; unreadable or missing lengths give an empty text.
TEST(TourDistance, FollowsTheUnitAndLeavesOutWhatIsNoDistance) {
    struct Case {
        std::optional<std::string> length;
        std::string unit, text;
    };
    const std::vector<Case> cases = {
        {"3.5", "km", "3.5 km"},   {"0.00", "km", ""},       {"0.00", "mile", ""},
        {"0", "km", "0 km"},       {"10", "mile", " 6.21 Mi"}, {"0.0", "mile", " 0.00 Mi"},
        {"250", "mile", "155.34 Mi"}, {"far", "mile", ""},   {std::nullopt, "km", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tourDistanceText(c.length, c.unit), c.text) << c.length.value_or("(none)") << " " << c.unit;
    }
}

// Ten fields are erased from the served tour, and the distance unit is set to miles so the missing
// length goes through the miles branch too.
TEST_F(TourScreenTest, MissingFieldsLeaveTheirPlacesEmptyAndTheRestWorks) {
    serveTour("418", test::fixtureTour([](nlohmann::json& t) {
                  for (const char* key : {"title", "city", "org_name", "org_id", "circuit_imagepath", "description",
                                          "type_transport", "urlVideoIntro", "language", "length"}) {
                      t.erase(key);
                  }
              }));
    app().distanceUnit = "mile";
    auto screen = openTour("418");
    ASSERT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->lblTitle->text(), "");
    EXPECT_EQ(screen->lblCity->text(), "");
    EXPECT_EQ(screen->lblDistanceLength->text(), "");
    EXPECT_EQ(screen->presentedBy, "");
    // Without a transport type the picture falls back to the bike, not the foot one the fixture
    // tour shows.
    EXPECT_EQ(screen->imgTransport->image(), Image::named("transport_bike"));
    EXPECT_TRUE(screen->btnConsultIntro->isHidden());
    // No image path means no load at all, rather than a load of an empty address.
    EXPECT_FALSE(env->shared<ImageLoader>().lastLoadInto(*screen->tourImage)) << "no image path, nothing loaded";
    EXPECT_EQ(screen->segLanguage->titleForSegment(0), "");
}

// A downloaded tour is found in the local catalogue by its identifier: the empty Tour placed first
// must not be the one chosen.
TEST_F(TourScreenTest, DownloadedTourComesFromTheStoredToursWithTheNetworkActionsWithdrawn) {
    auto stored = std::make_shared<Tour>();
    stored->circuit_id = "418";
    stored->title = "Stored walk";
    stored->circuit_imagepath = "upload_pic/resized/main_418.jpg";
    stored->org_name = "Office";
    stored->poi_count = "3";
    stored->rating_total_score = "9";
    stored->rating_total_counter = "2";
    stored->language = "fr";
    stored->id_circuit_fr = "418";
    stored->id_circuit_en = "419";
    stored->urlVideoIntro = "https://media.trelvoquest.com/intro.mp4";
    network().localCatalogue = {std::make_shared<Tour>(), stored};

    TourFiles files(env->cacheDir());
    // The stored picture must be at the path TourFiles derives from the tour and its image path,
    // or the local load would find nothing.
    auto imageFile = files.mainImage("418", *stored->circuit_imagepath);
    ASSERT_TRUE(imageFile);
    std::filesystem::create_directories(imageFile->parent_path());
    auto marker = env->bundle().pathForResource("marker-icon", "png");
    ASSERT_TRUE(marker);
    // A real PNG from the bundle is copied there so the local load can succeed and its result be
    // checked.
    std::filesystem::copy_file(*marker, *imageFile);

    // The second argument opens the tour as a downloaded one, so no request for the full circuit
    // may follow.
    auto screen = openTour("418", true);
    EXPECT_EQ(network().currentTour, stored);
    EXPECT_EQ(screen->lblTitle->text(), "Stored walk");
    EXPECT_TRUE(service.requestsTo(test::fullCircuitPath("418")).empty());
    EXPECT_TRUE(screen->btnPreload->isHidden());
    EXPECT_FALSE(screen->btnShare->isEnabled());
    // The intro buttons stay hidden although the stored tour has an intro video address, as the
    // other network actions are withdrawn too.
    EXPECT_TRUE(screen->btnConsultIntro->isHidden());
    EXPECT_TRUE(screen->btnConsultIntroLand->isHidden());
    EXPECT_FALSE(screen->btnPresentedBy->isEnabled());
    EXPECT_FALSE(screen->btnPresentedByLand->isEnabled());
    EXPECT_FALSE(screen->constBtnConsultFull->isActive());
    // Both circuit identifiers for French and English are set, yet the language switch is hidden,
    // while its title stays shown.
    EXPECT_TRUE(screen->segLanguage->isHidden()) << "no language switch without a network";
    EXPECT_FALSE(screen->lblLanguageTitle->isHidden());
    for (auto* image : {screen->tourImage.get(), screen->tourImageLand.get()}) {
        auto* load = env->shared<ImageLoader>().lastLoadInto(*image);
        ASSERT_TRUE(load);
        EXPECT_TRUE(load->local);
        EXPECT_EQ(load->source, imageFile->string());
        ASSERT_TRUE(load->result);
        EXPECT_TRUE(load->result->succeeded());
    }
}

// With an empty local catalogue, downloaded tour 777 cannot be found; the alert's OK must take the
// user back to the home screen.
TEST_F(TourScreenTest, EmptyTourAlertLeadsBackToTheRoot) {
    network().localCatalogue = {};
    auto screen = openTour("777", true);
    auto alert = test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), app().text("Error"));
    EXPECT_EQ(alert->message(), app().text("TourEmptyError"));
    ASSERT_TRUE(alert->tap("OK"));
    EXPECT_EQ(nav->topViewController(), home);
}

// A server error on the tour request pops the screen without an alert and leaves no progress
// overlay behind.
TEST_F(TourScreenTest, FailedTourRequestReturnsToThePreviousScreenWithoutAMessage) {
    service.reply(test::fullCircuitPath("418"), test::ScriptedReply::json("{}", 500));
    openTour("418");
    EXPECT_EQ(nav->topViewController(), home);
    EXPECT_FALSE(test::topAlert());
    EXPECT_FALSE(ProgressOverlay::shared().isVisible());
}

// A tour marked as a circuit head is shown as a network: the portrait distance label counts the
// two sub-tours from the list reply, while the landscape one shows the point count of 7.
TEST_F(TourScreenTest, NetworkTourShowsTheNetworkLayoutWithItsSubTourCount) {
    serveTour("500", test::fixtureTour([](nlohmann::json& t) {
                  t["circuit_id"] = "500";
                  t["is_circuit_head"] = "1";
                  t["poi_count"] = "7";
              }));
    service.reply("/public/webservice/getCircuitSubcircuits/500",
                  test::ScriptedReply::json(R"({"results":[{"circuit_id":"501"},{"circuit_id":"502"}],"status":"success"})"));
    auto screen = openTour("500");
    EXPECT_EQ(screen->lblDistanceLength->text(), "2");
    EXPECT_EQ(screen->lblDistanceLengthLand->text(), "7");
    // Opening the network remembers its identifier, which the sub-tour list reads.
    EXPECT_EQ(network().lastNetworkId, "500");
    EXPECT_EQ(screen->lblTourDetails->text(), app().text("NetworkDetail"));
    EXPECT_EQ(screen->lblDistance->text(), app().text("Offers"));
    EXPECT_EQ(screen->lblNearOf->text(), app().text("Territory"));
    EXPECT_EQ(screen->btnNetworkTop->currentTitle(), app().text("Network"));
    for (auto* shown : {screen->btnNetworkTop.get(), screen->btnNetworkImage.get(), screen->btnNetworkMiddle.get(),
                        screen->btnNetworkImageLand.get(), screen->btnNetworkMiddleLand.get()}) {
        EXPECT_FALSE(shown->isHidden()) << shown->identifier();
    }
    // Views that describe a single walk, such as rating, point count, transport and preload, are
    // hidden for a network.
    for (auto* hidden : std::initializer_list<View*>{screen->ratingView.get(), screen->lblRating.get(),
                                                     screen->lblPoiCount.get(), screen->imgTransport.get(),
                                                     screen->ratingViewLand.get(), screen->btnPreload.get(),
                                                     screen->splitView.get()}) {
        EXPECT_TRUE(hidden->isHidden()) << hidden->identifier();
    }
    EXPECT_EQ(screen->btnNetworkMiddle->currentImage(), Image::named("btnAccederNoir-en"));
    EXPECT_DOUBLE_EQ(screen->constLblLangTitleTop->constant(), -40);
    EXPECT_DOUBLE_EQ(screen->constTopStackPresentedby->constant(), 100);

    // The network button opens the list of sub-tours.
    ASSERT_TRUE(screen->btnNetworkMiddle->tap());
    auto list = std::dynamic_pointer_cast<NetworkController>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->forNetwork);
    env.settle();
    EXPECT_EQ(list->catalogue.size(), 2u);
}

// The organisation's picture is a button as well: it lies over the whole picture, upright and
// turned, so it is neither a clear patch beside the picture nor hidden under it.
TEST_F(TourScreenTest, AnOrganisationsPictureOpensItsToursWhereverItIsTapped) {
    // Member pointers let one loop body check the picture and its button in either layout.
    struct Case {
        DeviceOrientation orientation;
        std::shared_ptr<ImageView> TourDetailController::*picture;
        std::shared_ptr<Button> TourDetailController::*button;
    };
    for (const auto& c : {Case{DeviceOrientation::portrait, &TourDetailController::tourImage,
                               &TourDetailController::btnNetworkImage},
                          Case{DeviceOrientation::landscapeLeft, &TourDetailController::tourImageLand,
                               &TourDetailController::btnNetworkImageLand}}) {
        SCOPED_TRACE(c.orientation == DeviceOrientation::portrait ? "upright" : "turned");
        serveTour("500", test::fixtureTour([](nlohmann::json& t) {
                      t["circuit_id"] = "500";
                      t["is_circuit_head"] = "1";
                  }));
        service.reply("/public/webservice/getCircuitSubcircuits/500",
                      test::ScriptedReply::json(R"({"results":[{"circuit_id":"501"}],"status":"success"})"));
        test::rotate(c.orientation);
        auto screen = openTour("500");
        env.settle();
        const Size size = env->device().screenBounds;
        // Laying out the whole window at the screen's bounds gives each view's rectangle, so the
        // button can be checked to cover exactly the picture.
        const auto plan = planLayout(*window, Rect(0, 0, size.width, size.height));
        const auto* picture = plan.placement(*((*screen).*c.picture));
        const auto* button = plan.placement(*((*screen).*c.button));
        ASSERT_TRUE(picture && button);
        EXPECT_EQ(button->rect, picture->rect);
        if (c.orientation == DeviceOrientation::portrait) {
            // The plan's view order is drawing order: a view later in it lies over earlier ones,
            // so the button must come after the consult button.
            const auto& order = plan.views();
            const auto consult = std::find(order.begin(), order.end(), screen->btnConsultImag.get());
            ASSERT_NE(consult, order.end());
            EXPECT_GT(std::find(order.begin(), order.end(), ((*screen).*c.button).get()), consult)
                << "drawn over the consult button, so a tap on the picture reaches it";
        }

        ASSERT_TRUE(((*screen).*c.button)->tap());
        auto list = std::dynamic_pointer_cast<NetworkController>(nav->topViewController());
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->forNetwork);
        // Back to the root and upright, so the next case opens from the same state.
        nav->popToRootViewController(false);
        test::rotate(DeviceOrientation::portrait);
        env.settle();
    }
}

// No reply is scripted for the sub-tour list, so its request fails and the count falls back to the
// point count of 7.
TEST_F(TourScreenTest, SubTourCountFallsBackOnThePointCountWhenTheListFails) {
    serveTour("500", test::fixtureTour([](nlohmann::json& t) {
                  t["circuit_id"] = "500";
                  t["is_circuit_head"] = "1";
                  t["poi_count"] = "7";
              }));
    auto screen = openTour("500");
    EXPECT_EQ(screen->lblDistanceLength->text(), "7");
}

// The presenter button opens the organisation's catalogue: the list is not in network mode, is
// titled with the presenter text, and stores the organisation's identifier where a network's would
// go.
TEST_F(TourScreenTest, PresenterButtonOpensTheOrganisationCatalogue) {
    service.serveFixtureTours();
    service.reply("/public/webservice/getOrganizationCatalog/12",
                  test::ScriptedReply::json(R"({"results":[{"circuit_id":"418"}],"status":"success"})"));
    auto screen = openTour("418");
    ASSERT_TRUE(screen->btnPresentedBy->tap());
    auto list = std::dynamic_pointer_cast<NetworkController>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->forNetwork);
    EXPECT_EQ(list->title(), app().text("PresentedBy"));
    EXPECT_EQ(network().lastNetworkId, "12");
    env.settle();
    EXPECT_EQ(list->catalogue.size(), 1u);
}

// A tour without an organisation (or without the identifier of its list) has nothing for the
// presenter button to show or open: a tap there opens no empty list.
TEST_F(TourScreenTest, PresenterButtonTakesNoTapWithoutAnOrganisation) {
    // Each field is erased in turn; either one missing must disable both presenter buttons, and a
    // tap on them must do nothing.
    for (const char* missing : {"org_name", "org_id"}) {
        SCOPED_TRACE(missing);
        serveTour("418", test::fixtureTour([&](nlohmann::json& t) { t.erase(missing); }));
        auto screen = openTour("418");
        ASSERT_EQ(nav->topViewController(), screen);
        for (const auto& button : {screen->btnPresentedBy, screen->btnPresentedByLand}) {
            EXPECT_FALSE(button->isEnabled()) << button->identifier();
            EXPECT_FALSE(button->tap()) << button->identifier();
        }
        EXPECT_EQ(nav->topViewController(), screen) << "a list was opened";
        nav->popToRootViewController(false);
        env.settle();
    }
}

// Two boards times two consult buttons: each must open the web map on the first point, with the
// very tour object the screen shows.
TEST_F(TourScreenTest, BothConsultButtonsOpenTheWebMapOnTheFirstPoint) {
    struct Case {
        const char* board;
        std::shared_ptr<Button> TourDetailController::*button;
    };
    for (const auto& c : {Case{"Main", &TourDetailController::btnConsultTop},
                          Case{"Main", &TourDetailController::btnConsultImag},
                          Case{"Main-ipad", &TourDetailController::btnConsultTop},
                          Case{"Main-ipad", &TourDetailController::btnConsultImag}}) {
        SCOPED_TRACE(c.board);
        service.serveFixtureTours();
        auto screen = openTour("418", false, c.board);
        ASSERT_TRUE(((*screen).*c.button)->tap());
        auto map = std::dynamic_pointer_cast<MapLeafletController>(nav->topViewController());
        ASSERT_TRUE(map);
        EXPECT_EQ(map->currentPoiIndex, 0);
        EXPECT_EQ(map->tour, network().currentTour);
        nav->popToRootViewController(false);
    }
}

// A point waiting to be shown sends the screen straight on to the map at that point's position;
// the unknown 4242 falls back to the first point, and the pending identifier is cleared so it is
// not shown again.
TEST_F(TourScreenTest, PendingPointOpensTheWebMapAtThatPoint) {
    struct Case {
        std::string pointId;
        std::int64_t index;
    };
    // The points arrive ordered 9003, 9001, 9002.
    for (const auto& c : {Case{"9002", 2}, Case{"9001", 1}, Case{"4242", 0}}) {
        SCOPED_TRACE(c.pointId);
        service.serveFixtureTours();
        app().idPoiToPush = c.pointId;
        openTour("418");
        auto map = std::dynamic_pointer_cast<MapLeafletController>(nav->topViewController());
        ASSERT_TRUE(map);
        EXPECT_EQ(map->currentPoiIndex, c.index);
        EXPECT_EQ(map->tour, network().currentTour);
        EXPECT_FALSE(app().idPoiToPush);
        nav->popToRootViewController(false);
    }
}

// Point 9002's order "dix" is not a number, so it is sorted after the numbered points, both in the
// tour the map receives and in the index the map centres on.
TEST_F(TourScreenTest, ALinkedPointWithoutAWholeOrderIsTheOneTheMapCentresOn) {
    // 9002's order is no whole number: it comes after 9003 ("1") and 9001 ("2"), on the tour
    // screen and on the map alike.
    serveTour("418", test::fixtureTour([](nlohmann::json& t) {
                  for (auto& point : t["poi"]) {
                      if (point["poi_id"] == "9002") point["poi_order"] = "dix";
                  }
              }));
    for (const auto& [linked, index] : std::vector<std::pair<std::string, std::int64_t>>{{"9002", 2}, {"9001", 1}}) {
        SCOPED_TRACE(linked);
        app().idPoiToPush = linked;
        openTour("418");
        auto map = std::dynamic_pointer_cast<MapLeafletController>(nav->topViewController());
        ASSERT_TRUE(map);
        // Settling lets the map page load, so the script that centres it has been run by the time
        // its sources are read.
        env.settle();
        EXPECT_EQ(map->currentPoiIndex, index);
        ASSERT_TRUE(map->tour && map->tour->poi);
        std::vector<std::string> order;
        for (const auto& point : *map->tour->poi) order.push_back(*point->poi_id);
        EXPECT_EQ(order, (std::vector<std::string>{"9003", "9001", "9002"}));
        auto sources = map->map->evaluatedSources();
        // The map page must have been given the centring script for that very index, not only have
        // its index set.
        EXPECT_NE(std::find(sources.begin(), sources.end(), mapPage::centreOnPoint(index)), sources.end());
        nav->popToRootViewController(false);
    }
}

// Showing a tour in another language switches the texts to French; the home button, shown beside
// the back button, must set the language back to the interface's, reload its texts and return to
// the home screen.
TEST_F(TourScreenTest, HomeButtonGoesBackToTheInterfaceLanguage) {
    service.serveFixtureTours();
    app().tempLang = 1;
    app().loadLanguageDictionary();
    auto screen = openTour("418");
    ASSERT_EQ(app().text("Search"), "Rechercher");
    ASSERT_TRUE(screen->navigationItem().leftBarButtonItem());
    EXPECT_TRUE(screen->navigationItem().leftItemsSupplementBackButton());
    ASSERT_TRUE(screen->navigationItem().leftBarButtonItem()->tap());
    EXPECT_EQ(app().tempLang, 0);
    // The screens below read the interface language's texts again, not the tour's.
    EXPECT_EQ(app().text("Search"), "Search");
    EXPECT_EQ(app().text("Close"), "Close");
    EXPECT_EQ(nav->topViewController(), home);
}

}  // namespace
}  // namespace tq

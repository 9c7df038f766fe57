/*
 * Tests one catalogue cell, configured the way a list configures it, and the cells of a scrolling
 * catalogue list. Tour JSON from listedTour is decoded by the service reply decoder and given to a
 * cell dequeued from a fresh table, so configureCell runs on a reused cell. The app() settings
 * isMyTour, distanceUnit and tempLang are read during configuration, so each test sets them before
 * calling configured(), and they stay in force for later cases in the same test. Layout checks use
 * planLayout and layoutFaults, and orientation checks call rotate before layoutIfNeeded.
 */
#include <filesystem>
#include <fstream>

#include "CatalogScreenFixture.h"
#include "model/Json.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/TableView.h"
#include "storage/TourFiles.h"
#include "support/ArrangementWalk.h"
#include "support/TestPng.h"
#include "ui/common/LanguageNames.h"

namespace tq {
namespace {

using namespace test;

// One cell, configured as a list would configure it, for a tour read from service JSON.
class CatalogueCellTest : public CatalogScreenTest {
protected:
    // The options go straight to the screen fixture, so a subclass can change the device, as the
    // tablet suite below does.
    explicit CatalogueCellTest(TestEnvironmentOptions options = {}) : CatalogScreenTest(std::move(options)) {}

    // Wraps the single tour in a list reply and decodes it. A decode failure fails the test with
    // the decoder's error and returns null, and configured() then stores that null in the cell.
    static TourRef tourFrom(nlohmann::json json) {
        auto reply = decodeToursReply(listReply({std::move(json)}));
        EXPECT_TRUE(reply) << reply.error();
        return reply ? reply->results.front() : nullptr;
    }

    // Registers the cell class in a new 390 by 600 table and dequeues from it, so the cell comes
    // through the reuse path. isMyTour is set first because it picks the stored-tour branch. For
    // stored tours, computeTourRatings runs before configureCell. layoutIfNeeded comes last so
    // frames and constraint constants are settled before assertions read them.
    std::shared_ptr<CatalogueCell> configured(nlohmann::json json, bool myTour = false) {
        app().isMyTour = myTour;
        auto table = std::make_shared<TableView>(Rect(0, 0, 390, 600));
        CatalogueCell::registerIn(*table);
        auto cell = std::dynamic_pointer_cast<CatalogueCell>(table->dequeueReusableCell(CatalogueCell::cellIdentifier));
        EXPECT_TRUE(cell);
        if (!cell) return nullptr;
        cell->tour = tourFrom(std::move(json));
        if (myTour && cell->tour) Network::computeTourRatings({cell->tour});
        cell->configureCell();
        cell->layoutIfNeeded();
        return cell;
    }

    // Records the tag of every button passed to confirmTourUpdate, so a test can see which tour
    // number the update button carried.
    struct UpdateDelegate : CatalogueCellDelegate {
        std::vector<int> tags;
        void confirmTourUpdate(Button& sender) override { tags.push_back(sender.tag()); }
    };
};

TEST_F(CatalogueCellTest, TheLanguageLineNamesTheOtherVersionsOnlyOnline) {
    // The es id "0" and the null de id are expected to drop out, so the online line names only en,
    // fr and ja. Its first run is semibold and the others are regular.
    auto json = listedTour("7", {{"id_circuit_en", "7"}, {"id_circuit_fr", "8"}, {"id_circuit_ja", "9"},
                                 {"id_circuit_es", "0"}, {"id_circuit_de", nullptr}});
    auto online = configured(json);
    ASSERT_TRUE(online);
    auto line = online->lblLanguage->attributedText();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, languageName("en") + " | " + languageName("fr") + " | " + languageName("ja"));
    auto runs = line->styledRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].font, Font::system(15, FontWeight::semibold));
    EXPECT_EQ(runs[1].font, Font::system(15, FontWeight::regular));
    EXPECT_EQ(runs[0].foregroundColor, Color::black());
    EXPECT_EQ(line->lineBreakMode, LineBreakMode::byTruncatingTail);

    // The same JSON as a stored tour shows only the English name, as plain text.
    auto stored = configured(json, true);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lblLanguage->text(), languageName("en"));
}

TEST_F(CatalogueCellTest, TheDistanceIsShownInTheChosenUnit) {
    struct Case {
        nlohmann::json distance;
        std::string unit;
        std::optional<std::string> number;  // nothing: the label is hidden
    };
    // Worked numbers: 20 read as miles is 20 × 0.6214 ≈ 12.43, and 1 gives " 0.62" with its
    // leading space. Letters, a leading space, a unit suffix or null hide the label and leave the
    // content view 105 high.
    const std::vector<Case> cases = {
        {"3.7", "km", "3.7"},       {"20", "mile", "12.43"},    {"1", "mile", " 0.62"},
        {"abc", "mile", std::nullopt}, {"abc", "km", std::nullopt}, {" 3", "km", std::nullopt},
        {"3.7km", "mile", std::nullopt}, {nullptr, "km", std::nullopt},
    };
    for (const auto& c : cases) {
        app().distanceUnit = c.unit;
        auto cell = configured(listedTour("7", {{"distance", c.distance}}));
        ASSERT_TRUE(cell);
        SCOPED_TRACE(c.distance.dump() + " " + c.unit);
        if (!c.number) {
            EXPECT_TRUE(cell->lblDistanceFrom->isHidden());
            EXPECT_EQ(cell->contentView().frame().height(), 105);
            continue;
        }
        EXPECT_FALSE(cell->lblDistanceFrom->isHidden());
        // The expected text is the number, then " km " or " Mi " depending on the unit, then the
        // localized FromMe string.
        EXPECT_EQ(cell->lblDistanceFrom->text(), *c.number + (c.unit == "km" ? " km " : " Mi ") + app().text("FromMe"));
    }
}

TEST_F(CatalogueCellTest, ThePlaceLineFollowsTheTextLanguageOnline) {
    const auto json = listedTour("7", {{"city_name_fr", "Québec"}, {"city_name_en", "Quebec City"},
                                       {"state_name_fr", "Québec"}, {"country_nom_fr", "Canada"},
                                       {"country_nom_es", "Canadá"}, {"state_name_en", "Quebec"}});
    struct Case {
        std::int64_t tempLang;
        std::string place;
        std::string badge;
    };
    // French finds a fr city, state and country. Spanish has only a country, so the city falls
    // back to the en name and no state is bracketed. English has no en country, so none is shown.
    // The badge follows the same language in both orientations.
    const std::vector<Case> cases = {
        {kFrench, "Québec (Québec), Canada", "network-fr.png"},
        {kSpanish, "Quebec City, Canadá", "network-esp.png"},
        {kEnglish, "Quebec City (Quebec)", "network-en.png"},
    };
    for (const auto& c : cases) {
        app().tempLang = c.tempLang;
        auto cell = configured(json);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->lblCity->text(), c.place);
        EXPECT_EQ(cell->imgNetwork->image(), Image::named(c.badge));
        EXPECT_EQ(cell->imgNetworkLand->image(), Image::named(c.badge));
    }
    app().tempLang = kEnglish;
    // A stored tour nests its place in a city object. An empty country_name leaves only the city
    // name.
    auto stored = configured(listedTour("7", {{"city", {{"name", "Lévis"}, {"country_name", ""}}}}), true);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lblCity->text(), "Lévis");
}

TEST_F(CatalogueCellTest, OneRatingStateShowsAtATime) {
    struct Case {
        const char* name;
        nlohmann::json extra;
        bool myTour;
        bool notRated, stars, badge, update;
    };
    // Each row gives the indicators expected to show. A head shows only the badge. A zero counter
    // shows the not-rated captions. A missing score still shows stars. The update button appears
    // only for a stored tour needing an update with a numeric id; otherwise the stars show.
    const std::vector<Case> cases = {
        {"head", {{"is_circuit_head", "1"}, {"needUpdate", "1"}}, true, false, false, true, false},
        {"not rated", {{"rating_total_score", "0"}, {"rating_total_counter", "0"}}, false, true, false, false, false},
        {"rated", {{"rating_total_score", "17"}, {"rating_total_counter", "5"}}, false, false, true, false, false},
        {"no score", {}, false, false, true, false, false},
        {"update", {{"rating_total_score", "0"}, {"needUpdate", "1"}}, true, false, false, false, true},
        {"update online", {{"needUpdate", "1"}}, false, false, true, false, false},
        {"update of an unnamed tour", {{"needUpdate", "1"}, {"circuit_id", "12a"}}, true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = configured(listedTour("7", c.extra), c.myTour);
        ASSERT_TRUE(cell);
        EXPECT_EQ(!cell->lblNotRated->isHidden(), c.notRated);
        EXPECT_EQ(!cell->lblNotRatedLand->isHidden(), c.notRated);
        EXPECT_EQ(!cell->ratingView->isHidden(), c.stars);
        EXPECT_EQ(!cell->ratingViewLand->isHidden(), c.stars);
        EXPECT_EQ(!cell->imgNetwork->isHidden(), c.badge);
        EXPECT_EQ(!cell->btnUpdate->isHidden(), c.update);
        EXPECT_EQ(!cell->btnUpdateLand->isHidden(), c.update);
    }
    // The captions of the rating row read as the place line does, not larger than the title.
    auto cell = configured(listedTour("7", {{"rating_total_score", "0"}}), true);
    ASSERT_TRUE(cell);
    for (const auto* caption : {cell->lblNotRated.get(), cell->lblNotRatedLand.get(), cell->lblSize.get(),
                                cell->lblSizeLand.get()}) {
        EXPECT_EQ(caption->font(), cell->lblCity->font()) << caption->identifier();
    }
    // A total score of 17 over 5 ratings gives 17 / 5 = 3.4 stars, drawn with precise fill.
    auto rated = configured(listedTour("7", {{"rating_total_score", "17"}, {"rating_total_counter", "5"}}), true);
    ASSERT_TRUE(rated);
    EXPECT_DOUBLE_EQ(rated->ratingView->rating(), 3.4);
    EXPECT_EQ(rated->ratingView->fillMode(), StarFillMode::precise);
}

// The head of a network of tours shows the organisation badge of the text language, drawn at the
// badge picture's proportions in the rating row that fits the orientation.
TEST_F(CatalogueCellTest, ANetworkHeadShowsTheBadgeOfItsLanguage) {
    struct Case {
        std::int64_t language;
        const char* picture;
    };
    // The same head tour is configured under each text language. Its badge must be the picture
    // named for that language.
    for (const auto& c : {Case{kEnglish, "network-en.png"}, Case{kFrench, "network-fr.png"}, Case{kSpanish, "network-esp.png"}}) {
        SCOPED_TRACE(c.picture);
        app().tempLang = c.language;
        auto cell = configured(listedTour("9131", {{"is_circuit_head", "1"}, {"rating_total_score", "0"}}));
        ASSERT_TRUE(cell);
        ASSERT_EQ(cell->imgNetwork->image(), Image::named(c.picture));
        // The named image must also exist in the bundle, not just be set by name.
        EXPECT_TRUE(env->bundle().pathForImage(c.picture)) << "the bundle has the badge";
        const Rect row(0, 0, 375, 105);
        cell->setFrame(row);
        const auto plan = planLayout(*cell, row);
        const auto* badge = plan.placement(*cell->imgNetwork);
        ASSERT_TRUE(badge) << "the badge is not drawn";
        EXPECT_GT(badge->rect.height(), 10);
        // Drawn in a 375 by 105 row, the badge must be taller than 10 points and keep 96 by 24,
        // that is 4 to 1, within 0.1.
        EXPECT_NEAR(badge->rect.width() / badge->rect.height(), 96.0 / 24.0, 0.1);
    }
}

// The tag carries the tour number, 1234 here, taken from the circuit id.
TEST_F(CatalogueCellTest, TheUpdateButtonCarriesTheTourNumberToTheDelegate) {
    auto cell = configured(listedTour("1234", {{"needUpdate", "1"}}), true);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->btnUpdate->title(), app().text("Update"));
    EXPECT_EQ(cell->lblSize->text(), app().text("Size:"));
    // Without a delegate the button does nothing.
    EXPECT_TRUE(cell->btnUpdate->tap());

    auto delegate = std::make_shared<UpdateDelegate>();
    cell->cellDelegate = delegate;
    EXPECT_TRUE(cell->btnUpdate->tap());
    EXPECT_EQ(delegate->tags, std::vector<int>{1234});

    // The cell does not keep its delegate alive.
    std::weak_ptr<UpdateDelegate> weak = delegate;
    delegate.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(cell->btnUpdate->tap());

    // An id too large for an int, a non-numeric id and one with a trailing space each leave tag 0
    // and hide the button.
    for (const char* id : {"99999999999", "-", "7 "}) {
        auto unnamed = configured(listedTour(id, {{"needUpdate", "1"}}), true);
        ASSERT_TRUE(unnamed);
        EXPECT_EQ(unnamed->btnUpdate->tag(), 0) << id;
        EXPECT_TRUE(unnamed->btnUpdate->isHidden()) << id;
    }
}

TEST_F(CatalogueCellTest, TheThumbnailComesFromTheSiteOnlineAndFromTheTourFolderOffline) {
    auto online = configured(listedTour("7", {{"circuit_imagepath", "upload_pic/resized/7_resized.jpg"}}));
    ASSERT_TRUE(online);
    auto* load = env->shared<ImageLoader>().lastLoadInto(*online->thumbnail);
    ASSERT_TRUE(load);
    // Online, the resized path is rewritten to the thumbHD folder and suffix, so
    // upload_pic/resized/7_resized.jpg becomes upload_pic/thumbHD/7_thumbHD.jpg on the site host.
    EXPECT_EQ(load->source, "https://www.trelvoquest.com/upload_pic/thumbHD/7_thumbHD.jpg");
    EXPECT_EQ(online->thumbnail->cornerRadius(), 5);

    // A stored tour whose path names the default image falls back to the bundled
    // default_image.png.
    auto fallback = configured(listedTour("7", {{"circuit_imagepath", "images/default_image.png"}}), true);
    ASSERT_TRUE(fallback);
    ASSERT_TRUE(fallback->thumbnail->image());
    EXPECT_EQ(fallback->thumbnail->image()->name, env->bundle().pathForResource("default_image", "png")->string());

    // Writes a placeholder file where TourFiles puts tour 7's main image, so the stored cell loads
    // it from disk. Tour 8 has no such file and gets no image.
    TourFiles files(env->cacheDir());
    auto image = files.mainImage("7", "main_7.jpg");
    ASSERT_TRUE(image);
    std::filesystem::create_directories(image->parent_path());
    std::ofstream(*image) << "picture";
    auto stored = configured(listedTour("7", {{"circuit_imagepath", "main_7.jpg"}}), true);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->thumbnail->image(), Image::file(image->string()));

    auto missing = configured(listedTour("8", {{"circuit_imagepath", "main_8.jpg"}}), true);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->thumbnail->image());
}

// Rows scroll by and their cells are handed to other tours: each row shows its own tour's
// picture, or none while it comes and once it failed, even when the picture asked for the row's
// earlier tour arrives late.
TEST_F(CatalogueCellTest, AHandedOnRowShowsItsOwnPictureOrNone) {
    // Responses come from memory and can be held, so the test decides when each picture arrives.
    auto fetcher = std::make_shared<MemoryImageFetcher>(env.env());
    env->shared<ImageLoader>().setRemoteFetcher(fetcher);
    auto address = [](int id) { return "https://www.trelvoquest.com/upload_pic/thumbHD/" + std::to_string(id) + ".jpg"; };
    // Tours 1 to 8 have pictures; after them, every other tour's picture fails and the rest have none.
    std::vector<nlohmann::json> tours;
    for (int id = 1; id <= 24; ++id) {
        auto tour = listedTour(std::to_string(id));
        // Tours 1 to 8 get a 4 by 3 red PNG. Even ids above 8 have a path but no response, so
        // their fetch fails. Odd ids above 8 have no path.
        if (id <= 8 || id % 2 == 0) tour["circuit_imagepath"] = "upload_pic/resized/" + std::to_string(id) + ".jpg";
        if (id <= 8) fetcher->setResponse(address(id), makePng(4, 3, [](int, int) { return Rgba{200, 40, 40}; }));
        tours.push_back(std::move(tour));
    }
    serveCatalogue(tours);
    // Holding before the catalogue opens keeps every first-screen fetch pending while the list
    // scrolls away.
    fetcher->setHolds(true);
    auto screen = openCatalog();
    ASSERT_TRUE(screen);
    auto& table = *screen->tableView;
    // A row may show no picture, but any picture it shows must be named for its own tour's
    // address. Rows above tour 8 must never show one.
    auto expectOwnPictures = [&](const std::string& when) {
        ASSERT_FALSE(table.visibleCells().empty()) << when;
        for (const auto& cell : table.visibleCells()) {
            auto& row = dynamic_cast<CatalogueCell&>(*cell);
            // A missing circuit_id counts as 0.
            const int id = std::stoi(row.tour->circuit_id.value_or("0"));
            const auto& picture = row.thumbnail->image();
            if (picture) {
                EXPECT_EQ(picture->name, address(id)) << when << ": the row of tour " << id;
            }
            if (id > 8) {
                EXPECT_FALSE(picture) << when << ": the row of tour " << id;
            }
        }
    };

    // The first rows' pictures are still on their way when the list moves on to the last rows.
    table.setContentOffset({0, table.contentSize().height - table.frame().height()});
    // Releasing after the scroll delivers the first rows' pictures while their cells already show
    // the last tours, which must not take them.
    fetcher->release();
    env.settle();
    expectOwnPictures("late pictures");

    table.setContentOffset({0, 0});
    env.settle();
    expectOwnPictures("back at the top");
    // Back at the top, row 0 must show a picture again.
    EXPECT_TRUE(cellAt(*screen, 0)->thumbnail->image());
    // With holds off, the even ids' fetches fail at once, and those rows must stay empty.
    fetcher->setHolds(false);
    table.setContentOffset({0, table.contentSize().height - table.frame().height()});
    env.settle();
    expectOwnPictures("failed pictures");
}

// A cell as wide as its table: the picture on the left as wide as its constraint says, the texts
// after it, nothing drawn over anything else, whatever the width.
TEST_F(CatalogueCellTest, TextsFollowThePictureAtEveryTableWidth) {
    auto cell = configured(listedTour("7", {{"distance", "12.5"}, {"rating_total_score", "3"}, {"rating", 4},
                                            {"city_name_en", "Quebec"}, {"country_nom_en", "Canada"}}));
    ASSERT_TRUE(cell);
    ASSERT_FALSE(cell->lblDistanceFrom->isHidden());
    for (double width : {320.0, 390.0, 820.0, 1024.0}) {
        SCOPED_TRACE(width);
        const Rect row(0, 0, width, 115);  // a phone's row for a tour with its distance
        cell->setFrame(row);
        EXPECT_EQ(cell->contentView().frame(), row);
        // Each fault layoutFaults reports becomes a separate failure, so one width can report
        // several.
        for (const auto& fault : layoutFaults(*cell, row)) ADD_FAILURE() << fault;
        auto plan = planLayout(*cell, row);
        auto at = [&](const View& view) { return plan.placement(view)->rect; };
        ASSERT_TRUE(plan.placement(*cell->thumbnail));
        ASSERT_TRUE(plan.placement(*cell->lblTitle));
        // The picture's width equals its constraint constant. The title starts at or after the
        // picture's right edge and ends within the row width.
        EXPECT_EQ(at(*cell->thumbnail).width(), cell->constWidthtImage->constant());
        EXPECT_GE(at(*cell->lblTitle).origin.x, at(*cell->thumbnail).origin.x + at(*cell->thumbnail).width());
        EXPECT_LE(at(*cell->lblTitle).origin.x + at(*cell->lblTitle).width(), width);
    }
}

// In portrait the bottom rating row shows and its landscape twin is hidden. Rotating swaps them.
TEST_F(CatalogueCellTest, TheRatingRowFitsTheOrientation) {
    auto cell = configured(listedTour("7"));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->viewRatingBottom->isHidden());
    EXPECT_TRUE(cell->viewRatingBottomLand->isHidden());
    const double pictureWidth = cell->constWidthtImage->constant();
    rotate(DeviceOrientation::landscapeRight);
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->viewRatingBottom->isHidden());
    EXPECT_FALSE(cell->viewRatingBottomLand->isHidden());
    // The tablet sizes stay the layout's on a phone.
    EXPECT_EQ(cell->constWidthtImage->constant(), pictureWidth);
}

class CatalogueCellOnATabletTest : public CatalogueCellTest {
protected:
    // Builds the same fixture with tabletOptions, so every cell below lays out as on a tablet.
    CatalogueCellOnATabletTest() : CatalogueCellTest(tabletOptions()) {}
};

// A tablet picture is 200 by 88 in portrait and 250 by 110 in landscape. The left stack's width
// and the left view's height follow the same numbers.
TEST_F(CatalogueCellOnATabletTest, TheThumbnailGrowsInLandscape) {
    auto cell = configured(listedTour("7"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->constWidthtImage->constant(), 200);
    EXPECT_EQ(cell->constHeightImage->constant(), 88);
    rotate(DeviceOrientation::landscapeLeft);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->constWidthtImage->constant(), 250);
    EXPECT_EQ(cell->constWidthStackLeft->constant(), 250);
    EXPECT_EQ(cell->constHeightImage->constant(), 110);
    EXPECT_EQ(cell->constHeightLeftView->constant(), 110);
}

}  // namespace
}  // namespace tq

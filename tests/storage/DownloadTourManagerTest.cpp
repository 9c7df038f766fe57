/*
 * Drives the tour download manager through DownloadFixture's scripted web service and simulated
 * clock, checking the order and headers of its requests, the files it leaves in the tour folder,
 * and the row and notification it produces. A download begins with startDownload, moves on as
 * replies arrive (gated replies wait until released), and is finished by a poll that ticks every
 * 5.0 s of env time. Each failure path is one case of a parameterized suite, arranged before the
 * start and expected to end with one error notification, no folder and no row. The remaining tests
 * cover archives and identifiers that would write outside the cache, a tour already stored, and a
 * second start while one runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "product/NotificationNames.h"
#include "DownloadTestSupport.h"

namespace tq {
namespace {

using namespace test;

// The tour folder's listing after a complete download of full-tour.json, in the order namesIn
// gives it; folders are listed as entries too, and the tile archive stays beside the tiles
// extracted from it.
const std::vector<std::string> fixtureTourFiles{
    "12thumb_12.jpg",          // panorama thumbnail
    "1414_recit.mp3",          // audio: <cid> + last component of its file
    "2121_escaliers.mp4",      // video
    "21thumb_21.jpg",          // video thumbnail
    "22thumb_22_fresque.jpg",  // image content: the full picture under its thumbnail's name
    "360_12360_12.jpg",        // panorama picture, whatever its address names
    "main_418.jpg",
    "tiles",
    "tiles/14",
    "tiles/14/4823",
    "tiles/14/4823/5812.png",
    "tiles/14/4823/5813.png",
    "tiles/418.zip",
};

// An empty subclass, so that these tests are grouped under their own suite name while sharing
// DownloadFixture's service, clock and folders.
class DownloadTourManagerTest : public DownloadFixture {};

TEST_F(DownloadTourManagerTest, AFullDownloadStoresEveryFileThenTheRowAtTheNextTick) {
    // The main image reply is gated, so the test can hold it and check that no other request has
    // been made meanwhile.
    service.reply(kMainImagePath, [&] {
        auto reply = ScriptedReply::bytes(picture, "image/png");
        reply.gate = "main image";
        return reply;
    }());
    const std::string text = fixtureText("full-tour.json");
    startDownload(tourFrom(text));
    EXPECT_TRUE(manager().isDownloading);

    // The main image comes first: nothing else is asked for until it has arrived.
    ASSERT_TRUE(service.waitUntilHeld("main image"));
    EXPECT_EQ(requestedPaths(), std::vector<std::string>{kMainImagePath});
    service.release("main image");
    env.settle();

    auto requests = service.requests();
    // Nine requests: the main image, six media files, the tile archive and the tour text.
    ASSERT_EQ(requests.size(), 9u);
    EXPECT_EQ(requests.front().path, kMainImagePath);
    // The tour's text is asked for only once the tiles are extracted; the media files run beside
    // both, so a slow connection may bring one of them to the service after the text's request.
    auto positionOf = [&](const std::string& path) {
        // The index of the first request for the path; a path that was never requested gives
        // requests.size().
        return std::find_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; }) -
               requests.begin();
    };
    EXPECT_LT(positionOf(kTilePath), positionOf(kFullTourPath));
    std::set<std::string> afterImage;
    // Index 0 is skipped because it was checked to be the main image; a set is used because the
    // media files may arrive at the service in any order.
    for (std::size_t i = 1; i < requests.size(); ++i) afterImage.insert(requests[i].path);
    EXPECT_EQ(afterImage, (std::set<std::string>{
                              "/public/media/panorama/360_12.jpg", "/public/media/panorama/thumb_12.jpg",
                              "/public/media/audio/14_recit.mp3", "/public/media/video/21_escaliers.mp4",
                              "/public/media/video/thumb_21.jpg", "/public/media/img/22_fresque.jpg", kTilePath,
                              kFullTourPath}));
    for (const auto& request : requests) {
        bool media = request.path.starts_with("/public/media/");
        if (media) {
            EXPECT_EQ(request.host, kFixtureMediaHost) << request.path;
        }
        // The version header goes with media files and the tile archive, never with pictures.
        bool withHeader = request.path == kTilePath || (media && !request.path.ends_with(".jpg")) ||
                          request.path == "/public/media/panorama/360_12.jpg";
        // The tour text's request is left out of the header check.
        if (request.path != kFullTourPath) {
            EXPECT_EQ(request.header("api-version").has_value(), withHeader) << request.path;
        }
    }

    EXPECT_EQ(manager().contentCount(), 6);
    EXPECT_EQ(manager().downloadedContentCount(), 6);
    EXPECT_TRUE(manager().isPolling());
    EXPECT_EQ(namesIn(tourFolder), fixtureTourFiles);
    // The audio file holds exactly the body the service returned for its address, stored under the
    // name "1414_recit.mp3".
    EXPECT_EQ(readFile(tourFolder / "1414_recit.mp3"), "media /public/media/audio/14_recit.mp3");
    EXPECT_EQ(readFile(tourFolder / "22thumb_22_fresque.jpg"), picture);
    EXPECT_EQ(readFile(tourFolder / "tiles/14/4823/5813.png"), "tile 2");

    // Stored at the first tick of the poll, 5.0 s after the tour text arrived.
    env.advance(4.9);
    EXPECT_FALSE(stored("418"));
    env.advance(0.1);
    ASSERT_TRUE(stored("418"));
    auto rows = db().readAllRows().rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].tourJson, text);
    // isUptodate is compared as the text "0".
    EXPECT_EQ(rows[0].isUptodate, "0");
    EXPECT_EQ(env->notifications().posted(), std::vector<std::string>{Notifications::downloadComplete});
    EXPECT_FALSE(manager().isDownloading);
    EXPECT_FALSE(manager().isPolling());
    EXPECT_EQ(manager().contentCount(), 0);
    // The texts carry empty metadata, which gives them no kind.
    auto printed = env->console().lines();
    // Each of these counts is exact, so an extra or missing pass over the contents would show
    // here.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "getContents no type"), 3);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "no image name"), 1);  // the audio
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "createTourFolder"), 1);
    // A finished download also leaves offline.html in the cache.
    EXPECT_TRUE(fs::is_regular_file(cache / "offline.html"));
}

// The video is held, so five of the six contents arrive and the poll keeps ticking without storing
// the row.
TEST_F(DownloadTourManagerTest, EachTickCountsTheFilesInPlaceUntilAllHaveArrived) {
    auto held = ScriptedReply::bytes("video");
    held.gate = "video";
    service.reply("/public/media/video/21_escaliers.mp4", held);
    startDownload(tourFrom(fixtureText("full-tour.json")));
    // Every file but the held one arrives in its own time; the ticks are counted once they have.
    ASSERT_TRUE(env.runUntil([&] { return manager().isPolling() && manager().downloadedContentCount() == 5; }));

    // Two ticks print two identical lines, "down 5  count 6" with two spaces, and neither stores
    // the row.
    env.advance(5.0);
    env.advance(5.0);
    auto printed = env->console().lines();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "down 5  count 6"), 2);
    EXPECT_FALSE(stored("418"));

    // Once the video arrives, the very next tick finds all six and stores the row, posting
    // completion once.
    service.release("video");
    env.settle();
    env.advance(5.0);
    EXPECT_TRUE(stored("418"));
    EXPECT_EQ(posted(Notifications::downloadComplete), 1);
}

// With every point's content list cleared, only the three non-content requests are made, and the
// poll still stores the row at its first tick.
TEST_F(DownloadTourManagerTest, ATourOfTextsOnlyStartsNoContentRequest) {
    auto text = fixtureText("full-tour.json");
    auto tour = tourFrom(text);
    for (auto& point : *tour->poi) point->content->clear();
    startDownload(tour);
    env.settle();
    EXPECT_EQ(manager().contentCount(), 0);
    EXPECT_EQ(service.requestCount(), 3u);  // main image, tiles, tour text
    env.advance(5.0);
    EXPECT_TRUE(stored("418"));
}

// Every way a download can fail ends it once: flag cleared, folder gone, "DownloadError", no row.
struct FailureCase {
    // Also the test name, with its spaces turned to underscores.
    const char* name;
    // Runs before startDownload, with the fixture and the scripted service, to set up the failure.
    std::function<void(DownloadFixture&, TestWebService&)> arrange;
    // A prefix the console must hold once the download has ended.
    const char* line;
};

class DownloadFailureTest : public DownloadFixture, public ::testing::WithParamInterface<FailureCase> {};

// Two settle-and-tick rounds give time both to failures found while files arrive and to failures
// found at a poll tick, such as the row not being stored.
TEST_P(DownloadFailureTest, EndsOnceWithNothingStored) {
    GetParam().arrange(*this, service);
    startDownload(tourFrom(fixtureText("full-tour.json")));
    env.settle();
    env.advance(5.0);
    env.settle();
    env.advance(5.0);

    EXPECT_TRUE(env->console().containsPrefix(GetParam().line)) << GetParam().name;
    EXPECT_FALSE(manager().isDownloading);
    EXPECT_FALSE(manager().isPolling());
    EXPECT_EQ(manager().contentCount(), 0);
    EXPECT_FALSE(fs::exists(tourFolder));
    EXPECT_FALSE(stored("418"));
    EXPECT_EQ(env->notifications().posted(), std::vector<std::string>{Notifications::downloadError});
}

// A text reply with HTTP status 404.
ScriptedReply notFound() { return ScriptedReply::text("missing", 404); }

// Each case expects the same ending from EndsOnceWithNothingStored; only the console line differs.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFailureTest,
    ::testing::Values(
        FailureCase{"main image missing", [](auto&, auto& s) { s.reply(kMainImagePath, notFound()); }, "no main image"},
        FailureCase{"main image not a picture",
                    [](auto&, auto& s) { s.reply(kMainImagePath, ScriptedReply::bytes("<html>")); }, "no main image"},
        FailureCase{"media file missing",
                    [](auto&, auto& s) { s.reply("/public/media/audio/14_recit.mp3", notFound()); },
                    "Contents missing: 1 of 6"},
        FailureCase{"content image not a picture",
                    [](auto&, auto& s) { s.reply("/public/media/img/22_fresque.jpg", ScriptedReply::bytes("no")); },
                    "Contents missing: 1 of 6"},
        FailureCase{"media file empty",
                    [](auto&, auto& s) { s.reply("/public/media/video/21_escaliers.mp4", ScriptedReply::bytes("")); },
                    "No Data"},
        FailureCase{"tile request failed", [](auto&, auto& s) { s.reply(kTilePath, notFound()); }, "response error "},
        FailureCase{"tile archive empty", [](auto&, auto& s) { s.reply(kTilePath, ScriptedReply::bytes("")); },
                    "No Data"},
        FailureCase{"tile archive broken",
                    [](auto&, auto& s) { s.reply(kTilePath, ScriptedReply::bytes("PK not a zip")); }, "error zip tiles"},
        FailureCase{"tour text failed", [](auto&, auto& s) { s.reply(kFullTourPath, notFound()); }, "No tour text"},
        FailureCase{"tour text of another tour",
                    [](auto&, auto& s) {
                        auto text = fixtureText("full-tour.json");
                        // 19 is the length of "circuit_id": "418" including its quotes, so the
                        // replacement changes only the identifier to 419.
                        text.replace(text.find(R"("circuit_id": "418")"), 19, R"("circuit_id": "419")");
                        s.reply(kFullTourPath, ScriptedReply::json(text));
                    },
                    "The tour text does not hold the tour 418"},
        FailureCase{"row not stored",
                    [](auto& f, auto&) {
                        f.db();
                        f.refuseInserts();
                    },
                    "add tour DB error disk full"},
        FailureCase{"no room",
                    [](auto& f, auto&) { f.env->freeSpaceOverride() = 48'500'000; },  // need equals free
                    "Tour does not fit"},
        FailureCase{"no circuit folder",
                    [](auto& f, auto&) {
                        // A regular file named "circuit" takes the place where the tour folder
                        // would be created.
                        fs::create_directories(f.cache);
                        std::ofstream(f.cache / "circuit") << "a file";
                    },
                    "not enough space"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "main image missing"
        // becomes "main_image_missing".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A hostile tile archive fails the download inside its extraction and writes nothing outside.
TEST_F(DownloadTourManagerTest, AMaliciousTileArchiveFailsTheDownloadAndWritesNothingOutside) {
    // Four archives that name places outside the tiles folder: a parent path after a good tile, an
    // absolute path, a symbolic link "14" pointing upward with a file written through it, and a
    // parent path written with backslashes.
    std::vector<std::function<void(TestZip&)>> archives{
        [](TestZip& z) { z.add("14/1.png", "tile").add("../../../escaped.txt", "x"); },
        [](TestZip& z) { z.add("/tmp/absolute-escape.txt", "x"); },
        [](TestZip& z) { z.link("14", "../../..").add("14/escaped.txt", "x"); },
        [](TestZip& z) { z.add("..\\..\\escaped.txt", "x"); },
    };
    // All runs share one fixture, so each run adds one error notification, hence the count i + 1.
    for (std::size_t i = 0; i < archives.size(); ++i) {
        serveTiles(archives[i]);
        startDownload(tourFrom(fixtureText("full-tour.json")));
        env.settle();
        EXPECT_TRUE(env->console().contains("error zip tiles")) << i;
        EXPECT_FALSE(manager().isDownloading) << i;
        EXPECT_FALSE(fs::exists(tourFolder)) << i;
        EXPECT_FALSE(fs::exists(cache / "escaped.txt")) << i;
        EXPECT_FALSE(fs::exists(cache / "circuit/escaped.txt")) << i;
        EXPECT_FALSE(fs::exists("/tmp/absolute-escape.txt")) << i;
        EXPECT_EQ(posted(Notifications::downloadError), static_cast<int>(i + 1)) << i;
        // Cleared so the next run's check sees only its own console lines.
        env->console().clear();
    }
    EXPECT_FALSE(stored("418"));
}

TEST_F(DownloadTourManagerTest, IdentifiersThatWouldEscapeTheFolderNeverReachAPath) {
    fs::create_directories(cache / "circuit");
    std::ofstream(cache / "keep.txt") << "keep";
    // Six identifiers, including the empty one and one of three bytes with a NUL in the middle;
    // each is refused before any request, as the zero request count below shows.
    for (const auto& id : std::vector<std::string>{"", ".", "..", "../..", "a/b", std::string("a\0b", 3)}) {
        auto tour = tourFrom(fixtureText("full-tour.json"));
        tour->circuit_id = id;
        startDownload(tour);
        EXPECT_FALSE(manager().isDownloading) << id;
    }
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(posted(Notifications::downloadError), 6);

    // Invalid content identifiers are found only after the download has started, so here a folder
    // is created and must be gone again.
    for (std::string cid : {"", "..", "../../../../keep.txt", "x/y"}) {
        auto tour = tourFrom(fixtureText("full-tour.json"));
        (*(*tour->poi)[1]->content)[0]->content_id = cid;  // the video
        startDownload(tour);
        env.settle();
        EXPECT_TRUE(env->console().containsPrefix("Invalid content identifier")) << cid;
        EXPECT_FALSE(manager().isDownloading) << cid;
        EXPECT_FALSE(fs::exists(tourFolder)) << cid;
        env->console().clear();
    }
    // A file beside the circuit folder, which "../../../../keep.txt" would reach, is left
    // unchanged, and the circuit folder is left empty.
    EXPECT_EQ(readFile(cache / "keep.txt"), "keep");
    EXPECT_EQ(namesIn(cache / "circuit"), std::vector<std::string>{});
}

TEST_F(DownloadTourManagerTest, AStoredTourIsNeitherDownloadedAgainNorTouched) {
    // The check holds only if addTour calls its callback before returning; otherwise ok stays
    // false.
    ASSERT_TRUE([&] {
        bool ok = false;
        db().addTour("418", fixtureText("full-tour.json"), [&](bool s) { ok = s; });
        return ok;
    }());
    fs::create_directories(tourFolder);
    std::ofstream(tourFolder / "main_418.jpg") << "stored";
    startDownload(tourFrom(fixtureText("full-tour.json")));
    EXPECT_FALSE(manager().isDownloading);
    EXPECT_EQ(service.requestCount(), 0u);
    // The stored tour's file is not rewritten by the refused start.
    EXPECT_EQ(readFile(tourFolder / "main_418.jpg"), "stored");
    EXPECT_EQ(posted(Notifications::downloadError), 1);
}

// The tile archive fails while the audio is held, so the download ends with a reply still
// outstanding.
TEST_F(DownloadTourManagerTest, OneDownloadAtATimeAndLateRepliesOfAnEndedOneAreIgnored) {
    auto held = ScriptedReply::bytes("audio");
    held.gate = "audio";
    service.reply("/public/media/audio/14_recit.mp3", held);
    service.reply(kTilePath, notFound());
    startDownload(tourFrom(fixtureText("full-tour.json")));

    // A second start while the first runs is refused, on either road, and the first goes on.
    auto other = tourFrom(fixtureText("full-tour.json"));
    other->circuit_id = "500";
    startDownload(other);
    EXPECT_TRUE(manager().isDownloading);
    auto screen = std::make_shared<RecordingScreen>();
    // The refused update still unlocks the screen once and leaves isUpdating false.
    manager().updateStoredTour("611", 611, screen);
    EXPECT_EQ(screen->unlocks, 1);
    EXPECT_FALSE(manager().isUpdating);
    EXPECT_TRUE(env->console().containsPrefix("A download is already running"));

    // The tile request fails while the audio is still on its way: the download ends at once.
    ASSERT_TRUE(env.runUntil([&] { return !manager().isDownloading; }));
    EXPECT_FALSE(fs::exists(tourFolder));
    service.release("audio");
    env.settle();
    // The audio arriving after the end adds no folder, no file and no count.
    EXPECT_FALSE(fs::exists(tourFolder));  // the late reply wrote nothing
    EXPECT_EQ(manager().contentCount(), 0);
    EXPECT_EQ(posted(Notifications::downloadError), 1);

    // A new download starts from zero and completes.
    serveTiles([](TestZip& zip) { zip.add("1.png", "tile"); });
    startDownload(tourFrom(fixtureText("full-tour.json")));
    env.settle();
    EXPECT_EQ(manager().contentCount(), 6);
    env.advance(5.0);
    EXPECT_TRUE(stored("418"));
    EXPECT_EQ(posted(Notifications::downloadComplete), 1);
    EXPECT_EQ(posted(Notifications::downloadError), 1);
    // Nothing of the ended download found its way into the new one's folder.
    std::vector<std::string> expected(fixtureTourFiles.begin(), fixtureTourFiles.begin() + 8);  // up to "tiles"
    expected.insert(expected.end(), {"tiles/1.png", "tiles/418.zip"});
    EXPECT_EQ(namesIn(tourFolder), expected);
}

}  // namespace
}  // namespace tq

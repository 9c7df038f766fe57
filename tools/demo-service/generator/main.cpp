// Generates the demo service's sample tours from their source file: the full tour records, the
// regions, the pictures and thumbnails, the panoramas, the narration of every point in its tour's
// language, the videos and each tour's offline map. The same source gives the same bytes.
//
//   trelvoquest-sample-tours SOURCE.json OUTPUT_FOLDER
#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "Canvas.h"
#include "LatinText.h"
#include "SampleMedia.h"
#include "SamplePictures.h"
#include "TileMaps.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace tq::samples;

namespace {

// The addresses the application fetches, and where their files lie in the output folder: the
// product's site under www/, the media host under media/.
constexpr const char* kMediaAddress = "media.trelvoquest.com/public/media/";
// Only the tour description's image link uses this address. It carries its scheme, unlike the
// media address, to which mediaUrl adds http or https for each field.
constexpr const char* kSiteAssetsAddress = "https://www.trelvoquest.com/public/assets/";

// The two folders mirror the paths of the two hosts, so a file's place follows its address.
// fillSizes depends on media() matching what comes after "/public/media/" in an address.
struct Output {
    fs::path root;
    fs::path site() const { return root / "www"; }
    fs::path media() const { return root / "media" / "public" / "media"; }
};

// Missing parent folders are created first. The stream's state is false when the file could not be
// opened or the write failed, and the caller then reports that path.
bool writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

Colour colourOf(const ordered_json& group) {
    auto rgb = group.at("colour");
    // The group's "colour" must be an array of three numbers, read in red, green, blue order. at()
    // throws when the key is missing.
    return {rgb[0].get<std::uint8_t>(), rgb[1].get<std::uint8_t>(), rgb[2].get<std::uint8_t>()};
}

// After folding to Latin letters, ASCII letters and digits are kept in lower case. Each run of
// other characters becomes a single hyphen, never at the start, and trailing hyphens are trimmed.
// For example, "Old Town: Walk!" gives "old-town-walk".
std::string slugOf(const std::string& title) {
    std::string slug;
    for (char c : tq::demo::latinFolded(title)) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            slug += char(std::tolower(static_cast<unsigned char>(c)));
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug;
}

// Keyed by content kind, then by language code. An unknown kind or language makes at() throw
// std::out_of_range, which stops the whole run.
const std::map<std::string, std::map<std::string, std::string>> kWords = {
    {"narration", {{"fr", "Écouter"}, {"en", "Listen"}, {"es", "Escuchar"}}},
    {"img", {{"fr", "En images"}, {"en", "In pictures"}, {"es", "En imágenes"}}},
    {"panorama", {{"fr", "Vue à 360°"}, {"en", "360° view"}, {"es", "Vista de 360°"}}},
    {"video", {{"fr", "En vidéo"}, {"en", "On video"}, {"es", "En vídeo"}}},
    // A video's or an audio's description is shown as plain text after "Source: ": a credit.
    {"credit", {{"fr", "démonstration TrelvoQuest"}, {"en", "TrelvoQuest demo"}, {"es", "demostración de TrelvoQuest"}}},
};

std::string word(const std::string& key, const std::string& language) { return kWords.at(key).at(language); }

// A content's title: what it is, then the point's name. French sets a space before the colon;
// English and Spanish do not.
std::string contentTitle(const std::string& key, const std::string& language, const std::string& name) {
    // ("img", "fr", "Le Pont") gives "En images : Le Pont", and ("img", "en", "Le Pont") gives "In
    // pictures: Le Pont".
    return word(key, language) + (language == "fr" ? " : " : ": ") + name;
}

// ---- Pictures ----

// Where the updated version of a tour has its main picture, under the site's assets; the demo
// service names the same path.
std::string updatedPicturePath(const std::string& id) { return "circuits/resized/" + id + "_updated.jpg"; }

// A tour's catalogue thumbnail, under the site itself: its main picture's name in circuits/thumbHD/.
fs::path thumbnailPath(const std::string& pictureName) { return fs::path("circuits") / "thumbHD" / pictureName; }

// An equirectangular picture, twice as wide as high: the horizon across the middle, the four
// cardinal points where they fall, a ring of buildings all the way round.
Canvas panoramaPicture(const std::string& title, Colour colour) {
    constexpr int kWidth = 2048, kHeight = 1024;
    Canvas picture(kWidth, kHeight, colour);
    picture.verticalGradient({120, 170, 225}, {230, 236, 240});
    picture.fillRect(0, kHeight / 2, kWidth, kHeight / 2, colour.mixed({90, 90, 90}, 0.5));
    // 24 buildings, each 2048/24 ≈ 85.3 pixels apart with a 10-pixel gap. Their heights run from
    // 90 to 229 and they stand on the horizon at y = 512. Their shades repeat every three.
    for (int k = 0; k < 24; ++k) {
        double h = 90 + (k * 53) % 140;
        picture.fillRect(k * kWidth / 24.0, kHeight / 2.0 - h, kWidth / 24.0 - 10, h,
                         colour.mixed({40, 40, 50}, 0.3 + 0.1 * (k % 3)));
    }
    const char* cardinal[] = {"N", "E", "S", "W"};
    // The letters sit at x = 236, 748, 1260 and 1772, a quarter of the width apart, starting an
    // eighth in, shifted left by 20.
    for (int k = 0; k < 4; ++k) picture.text(k * kWidth / 4.0 + kWidth / 8.0 - 20, 160, cardinal[k], 10, {255, 255, 255});
    // The title is wrapped to 1888 pixels, leaving 80 on each side, in the ground half below the
    // horizon.
    picture.paragraph(80, kHeight / 2.0 + 80, title, 6, kWidth - 160, {255, 255, 255});
    return picture;
}

// ---- The work ----

// Jobs run on a few threads; each writes only its own files and result slot, so the order in
// which they run changes no byte.
class Jobs {
public:
    // Jobs must all be added before runAll and are not cleared by it.
    void add(std::function<std::string()> job) { jobs_.push_back(std::move(job)); }
    // The first failure, or empty text.
    std::string runAll(unsigned threads) {
        // Each thread takes the next index from the shared counter. Because the fetch-and-add is
        // atomic, every job runs on exactly one thread.
        std::atomic<std::size_t> next{0};
        std::mutex mutex;
        std::string failure;
        std::vector<std::thread> pool;
        // With zero threads no job runs and the empty text comes back, which is why run passes at
        // least one.
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back([&] {
                for (std::size_t i; (i = next++) < jobs_.size();) {
                    std::string error = jobs_[i]();
                    // The lock is taken only after the job returns, so jobs run in parallel and
                    // only the failure slot is guarded. Later jobs still run after a failure. When
                    // several fail, the one kept is whichever reports first.
                    std::lock_guard lock(mutex);
                    if (!error.empty() && failure.empty()) failure = error;
                }
            });
        }
        for (auto& thread : pool) thread.join();
        return failure;
    }

private:
    std::vector<std::function<std::string()>> jobs_;
};

// Records are built first on the calling thread, queuing the jobs that write their files. runAll
// then makes the files. Only after that can finishNarrations and fillSizes run, since they read
// the narration lengths and file sizes the jobs produce.
struct Generator {
    ordered_json source;
    Output out;
    fs::path scratch;
    Jobs jobs;
    // Written by the narration jobs under durationsMutex. Read without the lock in
    // finishNarrations, after runAll has joined every thread.
    std::map<std::string, double> durations;  // narration length by content identifier
    std::mutex durationsMutex;

    // A linear search by place code. An unknown code throws, which ends the run through main.
    const ordered_json& city(const std::string& placeCode) const {
        for (const auto& c : source.at("cities")) {
            if (c.at("place_code") == placeCode) return c;
        }
        throw std::runtime_error("unknown city " + placeCode);
    }
    // Returns the first item of the named source list whose field equals the value, or throws with
    // the list's name.
    const ordered_json& named(const char* list, const std::string& key, const std::string& value) const {
        for (const auto& item : source.at(list)) {
            if (item.at(key) == value) return item;
        }
        throw std::runtime_error(std::string("unknown ") + list + " " + value);
    }

    std::string mediaUrl(const std::string& scheme, const std::string& path) const {
        return scheme + "://" + kMediaAddress + path;
    }

    // The record keeps its metadata as serialized JSON text, not as a nested object, so readers
    // parse the string again.
    ordered_json metadata(ordered_json fields) const { return fields.dump(); }

    ordered_json contentRecord(const std::string& id, const std::string& owner, int order, const std::string& type,
                               const std::string& title, const std::string& description, const std::string& language,
                               const std::string& metadata) const {
        // Every number here is a string, the order too.
        return {{"content_id", id},    {"owner_id", owner},       {"content_order", std::to_string(order)},
                {"type", type},        {"title", title},          {"description", description},
                {"lang", language},    {"is_private", "0"},       {"metadata", metadata}};
    }

    // The extra content of a point (a picture, a panorama or a video) and the jobs that make its files.
    ordered_json extraContent(const std::string& kind, const std::string& id, const std::string& owner,
                              const std::string& name, const std::string& caption, const std::string& language,
                              Colour colour) {
        // The thumbnail's 320 by 213 keeps the 1600 by 1066 ratio, a fifth of each side.
        if (kind == "img") {
            std::string file = "img/" + id + "_picture.jpg", thumb = "img/thumb_" + id + "_picture.jpg";
            // Everything the job needs is captured by value, because the job runs after this
            // method has returned. this must outlive runAll.
            jobs.add([this, file, thumb, name, caption, colour] {
                Canvas picture = contentPicture(name, caption, colour);
                bool ok = writeBytes(out.media() / file, picture.jpeg()) &&
                          writeBytes(out.media() / thumb, picture.scaledTo(320, 213).jpeg());
                return ok ? std::string() : "cannot write " + file;
            });
            return contentRecord(id, owner, 2, "img", contentTitle("img", language, name), "<p>" + caption + "</p>",
                                 language,
                                 metadata({{"status", 1}, {"width", 1600}, {"height", 1066}, {"size", 0.2},
                                           {"filePath", mediaUrl("https", file)},
                                           {"thumbnailUrl", mediaUrl("http", thumb)}}));
        }
        // The same JPEG bytes are written under two names; the record's filePath and panorama
        // fields both name the first. The thumbnail's 512 by 256 keeps the 2:1 ratio.
        if (kind == "panorama") {
            std::string file = "panorama/" + id + ".jpg", full = "panorama/360_" + id + ".jpg",
                        thumb = "panorama/thumb_" + id + ".jpg";
            jobs.add([this, file, full, thumb, name, colour] {
                Canvas picture = panoramaPicture(name, colour);
                std::string bytes = picture.jpeg(80);
                bool ok = writeBytes(out.media() / full, bytes) && writeBytes(out.media() / file, bytes) &&
                          writeBytes(out.media() / thumb, picture.scaledTo(512, 256).jpeg());
                return ok ? std::string() : "cannot write " + full;
            });
            return contentRecord(id, owner, 2, "panorama", word("panorama", language), "<p>" + name + "</p>", language,
                                 metadata({{"status", 1}, {"width", 2048}, {"height", 1024}, {"size", 0.3},
                                           {"filePath", mediaUrl("http", file)}, {"panorama", mediaUrl("http", file)},
                                           {"thumbnailUrl", mediaUrl("http", thumb)}}));
        }
        // Any kind other than "img" and "panorama" falls through to a video.
        std::string file = "video/" + id + "_clip.mp4", thumb = "video/thumb_" + id + ".jpg";
        jobs.add([this, file, thumb, name, colour] {
            std::string error;
            if (!writeVideo(out.media() / file, name, colour, error)) return error;
            Canvas still(480, 270, colour);
            still.verticalGradient(colour.mixed({255, 255, 255}, 0.25), colour.mixed({0, 0, 0}, 0.35));
            // The still's 480 by 270 matches the metadata below. The text width of 432 leaves a
            // 24-pixel margin on each side.
            still.paragraph(24, 24, name, 3, 432, {255, 255, 255});
            return writeBytes(out.media() / thumb, still.jpeg()) ? std::string() : "cannot write " + thumb;
        });
        return contentRecord(id, owner, 2, "video", contentTitle("video", language, name), word("credit", language),
                             language,
                             metadata({{"status", 1}, {"width", 480}, {"height", 270}, {"duration", 3}, {"size", 0.2},
                                       {"filePath", mediaUrl("http", file)},
                                       {"thumbnailUrl", mediaUrl("http", thumb)}}));
    }

    ordered_json pointRecord(const ordered_json& group, const ordered_json& point, std::size_t index,
                             const std::string& tourId, const std::string& language, const ordered_json& tour) {
        // Ids are made by appending digits. For tour "12", the first point is "121" and its
        // contents are "1211" (text), "1212" (extra) and "1213" (narration), in content orders 1,
        // 2 and 3.
        const std::string poiId = tourId + std::to_string(index + 1);
        const std::string owner = "7";
        const std::string name = point.at("name").at(language);
        const std::string text = point.at("text").at(language);
        const Colour colour = colourOf(group);
        ordered_json contents = ordered_json::array();
        contents.push_back(contentRecord(poiId + "1", owner, 1, "txt", name, "<p>" + text + "</p>", language, "{}"));
        if (point.contains("extra")) {
            contents.push_back(extraContent(point.at("extra"), poiId + "2", owner, name, text, language, colour));
        }
        const std::string audioId = poiId + "3";
        const std::string audioFile = "audio/" + audioId + "_narration.mp3";
        // The narration speaks the point's name, then its text.
        jobs.add([this, audioId, audioFile, language, spoken = name + ". " + text] {
            std::string error;
            // A negative length means failure, with the reason in error.
            double seconds = writeNarration(out.media() / audioFile, language, spoken, scratch, error);
            if (seconds < 0) return error;
            std::lock_guard lock(durationsMutex);
            durations[audioId] = seconds;
            return std::string();
        });
        // The duration is filled in once the narration exists (see finishNarrations).
        contents.push_back(contentRecord(audioId, owner, 3, "audio", contentTitle("narration", language, name),
                                         word("credit", language), language, audioFile));
        // lat and long are copied as given. The map code below parses them as strings, so the
        // source must hold them as strings.
        ordered_json record = {
            {"city", city(group.at("city")).at(language)},
            {"first_posted", source.at("moderation_date")},
            {"last_updated", source.at("moderation_date")},
            {"lat", point.at("lat")},
            {"long", point.at("long")},
            {"owner_id", owner},
            {"poi_id", poiId},
            {"poi_name", name},
            {"poi_order", std::to_string(index + 1)},
            {"poi_type", "monument"},
            {"content", contents},
            {"circuitTitle", tour.at("title")},
            {"circuitImagepath", tour.at("circuit_imagepath")},
            {"slug", slugOf(name)},
            {"circuitSlug", tour.at("slug")},
        };
        if (group.contains("org")) {
            const auto& org = named("organisations", "org_id", group.at("org"));
            record["organization"] = {{"org_id", org.at("org_id")}, {"name", org.at("name")}, {"website", org.at("website")}};
        }
        return record;
    }

    // Builds one tour record per group and language version. It also queues the jobs for its
    // points' media, its main pictures and its tile archive.
    ordered_json tourRecord(const ordered_json& group, const std::string& language, const ordered_json& version) {
        const std::string id = version.at("id");
        const auto& place = city(group.at("city"));
        const auto& country = named("countries", "iso", place.at("country"));
        const auto& state = named("states", "iso", place.at("state"));
        const std::string title = version.at("title");
        const std::string imagepath = "circuits/resized/" + id + ".jpg";
        ordered_json tour = {
            {"contenu_cache", "0"},
            {"language", language},
            {"type_transport", "foot"},
            {"style", "decouverte"},
            {"first_posted", source.at("moderation_date")},
            {"is_linked", "0"},
            {"deletion_required", "0"},
            {"modes", {"foot"}},
            {"use_custom_map", group.value("custom_map", false) ? "1" : "0"},
            {"is_featured", group.value("featured", false) ? "1" : "0"},
            {"is_circuit_head", group.contains("head_of") ? "1" : "0"},
            {"price", "0"},
            {"owner_id", "7"},
            {"circuit_id", id},
            {"title", title},
            {"slug", slugOf(title)},
            {"circuit_imagepath", imagepath},
            {"city",
             {{"country_iso", place.at("country")}, {"state_iso", place.at("state")}, {"region_id", place.at("region_id")},
              {"place_code", place.at("place_code")}, {"name", place.at(language)}, {"url", place.at("url")},
              {"lang", language}, {"country_name", country.at(language)}, {"state_name", state.at(language)},
              {"city_name_fr", place.at("fr")}, {"city_name_en", place.at("en")}}},
            {"city_country_iso", place.at("country")},
            {"city_name", place.at(language)},
            {"city_name_fr", place.at("fr")},
            {"city_name_en", place.at("en")},
            {"city_name_es", place.at("es")},
            {"city_place_code", place.at("place_code")},
            {"city_state_iso", place.at("state")},
            {"country_nom_fr", country.at("fr")},
            {"country_nom_en", country.at("en")},
            {"country_nom_es", country.at("es")},
            {"state_name_fr", state.at("fr")},
            {"state_name_en", state.at("en")},
            {"state_name_es", state.at("es")},
            // Descriptions on the product's site carry pictures from it, as this one its main image.
            {"description", "<p>" + version.at("description").get<std::string>() + "</p><p><img src='" +
                                std::string(kSiteAssetsAddress) + imagepath + "' style='max-width:100%' alt=''></p>"},
            {"length", group.at("length")},
            {"duration_foot", group.at("duration_foot")},
            {"min_zoom", std::to_string(group.at("min_zoom").get<int>())},
            {"max_zoom", std::to_string(group.at("max_zoom").get<int>())},
            {"moderation_date", source.at("moderation_date")},
            {"poi_count", std::to_string(group.at("points").size())},
            {"rating_total_score", group.at("rating")[0]},
            {"rating_total_counter", group.at("rating")[1]},
            {"circuitOrder", version.at("order")},
            {"circuitOrderEn", version.at("order")},
            {"circuitOrderEs", version.at("order")},
            {"mostRecent", version.at("order") == "1" ? "1" : "0"},
            {"mostPopular", "0"},
            {"mostCommented", "0"},
        };
        for (const char* code : {"fr", "en", "es"}) {
            const auto& versions = group.at("versions");
            // Each language code gets the id of the group's version in that language, or "0" when
            // the group has none.
            tour[std::string("id_circuit_") + code] = versions.contains(code) ? versions.at(code).at("id") : ordered_json("0");
        }
        if (group.contains("org")) {
            const auto& org = named("organisations", "org_id", group.at("org"));
            tour["org_id"] = org.at("org_id");
            tour["org_name"] = org.at("name");
        }
        const auto& points = group.at("points");
        // A custom map starts at the first point's coordinates.
        if (group.value("custom_map", false)) {
            tour["custom_map_metadata"] =
                ordered_json{{"starting_poi_lat", points[0].at("lat")}, {"starting_poi_long", points[0].at("long")}}.dump();
        }
        ordered_json pois = ordered_json::array();
        for (std::size_t i = 0; i < points.size(); ++i) pois.push_back(pointRecord(group, points[i], i, id, language, tour));
        // urlVideoIntro is the filePath of the first video content in point order. The second
        // break leaves the outer loop once it is set.
        for (const auto& point : pois) {
            for (const auto& content : point.at("content")) {
                if (content.at("type") == "video") {
                    tour["urlVideoIntro"] = ordered_json::parse(content.at("metadata").get<std::string>()).at("filePath");
                    break;
                }
            }
            if (tour.contains("urlVideoIntro")) break;
        }
        tour["poi"] = pois;

        const std::string cityName = place.at(language);
        const Colour colour = colourOf(group);
        // The job captures copies, since it runs after the record has been returned.
        jobs.add([this, imagepath, id, title, cityName, colour] {
            Canvas picture = mainPicture(title, cityName, colour);
            // The service gives a tour marked as updated this picture of its own, so that the
            // updated version's files differ from the stored ones.
            Canvas updated = mainPicture(title, cityName, colour.mixed({0, 0, 0}, 0.35));
            // The updated version keeps a thumbnail too, where the catalogue asks for it.
            const std::string updatedPath = updatedPicturePath(id);
            bool ok = writeBytes(out.site() / "public" / "assets" / imagepath, picture.jpeg()) &&
                      writeBytes(out.site() / "public" / "assets" / updatedPath, updated.jpeg()) &&
                      writeBytes(out.site() / thumbnailPath(id + ".jpg"), picture.scaledTo(400, 250).jpeg()) &&
                      writeBytes(out.site() / thumbnailPath(fs::path(updatedPath).filename().string()),
                                 updated.scaledTo(400, 250).jpeg());
            return ok ? std::string() : "cannot write the pictures of " + id;
        });
        std::vector<MapPoint> mapPoints;
        // std::stod throws on a coordinate that is not a number. Since this runs on the main
        // thread before the jobs, main reports it.
        for (const auto& p : points) mapPoints.push_back({std::stod(p.at("lat").get<std::string>()), std::stod(p.at("long").get<std::string>())});
        TourMapStyle style{colour, group.value("custom_map", false)};
        int minZoom = group.at("min_zoom"), maxZoom = group.at("max_zoom");
        jobs.add([this, id, mapPoints, minZoom, maxZoom, style] {
            // The tile archive lives at map_tiles/circuit<id>/<id>.zip under the site's assets.
            // fillSizes reads it from the same path.
            auto archive = out.site() / "public" / "assets" / "map_tiles" / ("circuit" + id) / (id + ".zip");
            fs::create_directories(archive.parent_path());
            std::string error;
            return writeTileArchive(archive, mapPoints, minZoom, maxZoom, style, error) ? std::string() : error;
        });
        return tour;
    }

    // Narration contents carry their file's path until their length is known.
    void finishNarrations(ordered_json& tours) {
        // Must run after runAll. durations.at throws for a narration whose job did not record a
        // length, but run returns before this on any failure.
        for (auto& tour : tours) {
            for (auto& point : tour.at("poi")) {
                for (auto& content : point.at("content")) {
                    if (content.at("type") != "audio") continue;
                    std::string file = content.at("metadata");
                    // The length is rounded to whole seconds, so 12.5 becomes 13.
                    content["metadata"] = metadata({{"status", 1},
                                                    {"duration", std::lround(durations.at(content.at("content_id")))},
                                                    {"size", 0.1},
                                                    {"filePath", mediaUrl("http", file)}});
                }
            }
        }
    }

    // A tour's size in megabytes: what its download stores.
    void fillSizes(ordered_json& tours) {
        // Counts the main picture, the tile archive and each media file named by a filePath or
        // thumbnailUrl. The updated pictures and site thumbnails are not counted. The two
        // guaranteed files throw if missing, while media files are added only when they exist.
        for (auto& tour : tours) {
            std::uintmax_t bytes = 0;
            std::string id = tour.at("circuit_id");
            bytes += fs::file_size(out.site() / "public" / "assets" / tour.at("circuit_imagepath").get<std::string>());
            bytes += fs::file_size(out.site() / "public" / "assets" / "map_tiles" / ("circuit" + id) / (id + ".zip"));
            for (const auto& point : tour.at("poi")) {
                for (const auto& content : point.at("content")) {
                    // Text contents carry "{}" and have no file.
                    if (content.at("metadata") == "{}") continue;
                    auto meta = ordered_json::parse(content.at("metadata").get<std::string>());
                    for (const char* key : {"filePath", "thumbnailUrl"}) {
                        if (!meta.contains(key)) continue;
                        std::string address = meta.at(key);
                        auto at = address.find("/public/media/");
                        // 14 is the length of "/public/media/", so the rest of the address is the
                        // path under out.media().
                        auto file = out.media() / address.substr(at + 14);
                        if (fs::exists(file)) bytes += fs::file_size(file);
                    }
                }
            }
            char text[32];
            // Megabytes to one decimal, plus 0.1. For example, 2621440 bytes is 2.5 MB and gives
            // "2.6".
            std::snprintf(text, sizeof text, "%.1f", double(bytes) / (1024.0 * 1024.0) + 0.1);
            tour["size"] = text;
        }
    }

    int run() {
        ordered_json tours = ordered_json::array();
        std::map<std::string, std::vector<std::string>> idsOfGroup;
        for (const auto& group : source.at("groups")) {
            // items() walks an ordered_json in source order, so tours come out in the source's
            // group and language order.
            for (const auto& [language, version] : group.at("versions").items()) {
                tours.push_back(tourRecord(group, language, version));
                idsOfGroup[group.at("key")].push_back(version.at("id"));
            }
        }
        // A network head lists its sub-tours in its own language.
        ordered_json subTours = ordered_json::object();
        // For each language version of a head group, this lists the ids of its sub-groups'
        // versions in that same language, in head_of order. Sub-groups without that language are
        // skipped.
        for (const auto& group : source.at("groups")) {
            if (!group.contains("head_of")) continue;
            for (const auto& [language, version] : group.at("versions").items()) {
                ordered_json ids = ordered_json::array();
                for (const auto& key : group.at("head_of")) {
                    for (const auto& other : source.at("groups")) {
                        if (other.at("key") == key && other.at("versions").contains(language)) {
                            ids.push_back(other.at("versions").at(language).at("id"));
                        }
                    }
                }
                subTours[version.at("id").get<std::string>()] = ids;
            }
        }
        // hardware_concurrency may return 0, which std::max turns into 1. At most 4 threads are
        // used.
        std::string failure = jobs.runAll(std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
        if (!failure.empty()) {
            std::cerr << "trelvoquest-sample-tours: " << failure << "\n";
            return 1;
        }
        finishNarrations(tours);
        fillSizes(tours);
        ordered_json catalogue = {
            {"tours", tours},
            {"subTours", subTours},
            {"countries", source.at("countries")},
            {"states", source.at("states")},
            {"cities", source.at("cities")},
        };
        // Indented by one space, with a final newline.
        if (!writeBytes(out.root / "catalogue.json", catalogue.dump(1) + "\n")) {
            std::cerr << "trelvoquest-sample-tours: cannot write the catalogue\n";
            return 1;
        }
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Exit codes: 2 for wrong usage, 1 for any failure, 0 for success.
    if (argc != 3) {
        std::cerr << "usage: trelvoquest-sample-tours SOURCE.json OUTPUT_FOLDER\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);  // an encoder that fails reports through its status, not a signal
    try {
        // The font is read once here, before any job draws text on the worker threads.
        requireCaptionFont();
        Generator generator;
        std::ifstream in(argv[1]);
        // A missing or malformed source file makes parse throw, and the catch below reports it.
        generator.source = ordered_json::parse(in);
        generator.out.root = argv[2];
        // A fresh folder each time: nothing of an older source survives.
        fs::remove_all(generator.out.root);
        fs::create_directories(generator.out.root);
        // The scratch folder sits inside the output folder and is removed once run returns.
        generator.scratch = generator.out.root / "scratch";
        fs::create_directories(generator.scratch);
        int status = generator.run();
        fs::remove_all(generator.scratch);
        return status;
    } catch (const std::exception& error) {
        std::cerr << "trelvoquest-sample-tours: " << error.what() << "\n";
        return 1;
    }
}

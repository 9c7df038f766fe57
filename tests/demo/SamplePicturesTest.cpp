// The sample pictures' captions stand whole where the screens show them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

#include "SamplePictures.h"

namespace tq::samples {
namespace {

using Json = nlohmann::json;

struct Ink {
    int pixels = 0;
    int outside = 0;  // pixels drawn outside the caption box
    std::string firstOutside;
};

// The pixels where `captioned` differs from the same picture drawn without its texts.
Ink inkOf(const Canvas& captioned, const Canvas& bare, const Box& box) {
    Ink ink;
    const auto& a = captioned.pixels();
    const auto& b = bare.pixels();
    for (int y = 0; y < captioned.height(); ++y) {
        for (int x = 0; x < captioned.width(); ++x) {
            std::size_t at = (static_cast<std::size_t>(y) * captioned.width() + x) * 3;
            if (a[at] == b[at] && a[at + 1] == b[at + 1] && a[at + 2] == b[at + 2]) continue;
            ++ink.pixels;
            if (x < box.x || x >= box.x + box.width || y < box.y || y >= box.y + box.height) {
                if (ink.outside++ == 0) ink.firstOutside = std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return ink;
}

Json samples() {
    std::ifstream in(TQ_DEMO_SAMPLES);
    return Json::parse(in);
}

Colour colourOf(const Json& group) {
    return {group.at("colour")[0].get<std::uint8_t>(), group.at("colour")[1].get<std::uint8_t>(),
            group.at("colour")[2].get<std::uint8_t>()};
}

std::string cityName(const Json& source, const Json& group, const std::string& language) {
    for (const auto& city : source.at("cities")) {
        if (city.at("place_code") == group.at("city")) return city.at(language);
    }
    return "?";
}

// A tour's title and city stay inside what the catalogue's square thumbnail and the world map's
// short popup show of its main picture: a long title is wrapped and made smaller, never cut.
TEST(SamplePictures, EveryTourTitleStaysWithinWhatTheScreensShow) {
    const Json source = samples();
    const Box box = captionBox(1024, 640, kWidestMainPictureFrame);
    int pictures = 0;
    for (const auto& group : source.at("groups")) {
        const Canvas bare = mainPicture("", "", colourOf(group));
        for (const auto& [language, version] : group.at("versions").items()) {
            const std::string title = version.at("title");
            SCOPED_TRACE(title);
            Ink ink = inkOf(mainPicture(title, cityName(source, group, language), colourOf(group)), bare, box);
            EXPECT_GT(ink.pixels, 2000) << "the title is drawn";
            EXPECT_EQ(ink.outside, 0) << "ink outside the caption box, first at " << ink.firstOutside;
            ++pictures;
        }
    }
    EXPECT_GT(pictures, 10);
}

// A point's name and caption stay inside the centre square of its picture, in every language.
TEST(SamplePictures, EveryPointCaptionStaysWithinTheCentreSquare) {
    const Json source = samples();
    const Box box = captionBox(1600, 1066, 1600.0 / 1066);
    int pictures = 0;
    for (const auto& group : source.at("groups")) {
        const Canvas bare = contentPicture("", "", colourOf(group));
        for (const auto& point : group.at("points")) {
            if (point.value("extra", "") != "img") continue;
            for (const auto& [language, name] : point.at("name").items()) {
                SCOPED_TRACE(name.get<std::string>() + " (" + language + ")");
                Ink ink = inkOf(contentPicture(name, point.at("text").at(language), colourOf(group)), bare, box);
                EXPECT_GT(ink.pixels, 2000) << "the name and caption are drawn";
                EXPECT_EQ(ink.outside, 0) << "ink outside the caption box, first at " << ink.firstOutside;
                ++pictures;
            }
        }
    }
    EXPECT_GT(pictures, 3);
}

// The pixels of a text drawn alone on a blank canvas.
std::vector<std::uint8_t> drawn(const std::string& text) {
    Canvas canvas(120, 60, {255, 255, 255});
    canvas.text(10, 10, text, 3, {0, 0, 0});
    return canvas.pixels();
}

// Every letter of the sample texts is drawn with its accents: an accented letter differs from its
// plain one, and no letter is the font's box for a letter it lacks.
TEST(SamplePictures, EveryLetterOfTheSampleTextsIsDrawnWithItsAccents) {
    const std::vector<std::pair<std::string, std::string>> accented = {
        {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"à", "a"}, {"â", "a"}, {"ç", "c"}, {"ô", "o"}, {"î", "i"},
        {"û", "u"}, {"á", "a"}, {"í", "i"}, {"ó", "o"}, {"ú", "u"}, {"ñ", "n"}, {"ü", "u"}, {"É", "E"},
        {"Ê", "E"}, {"Ç", "C"}, {"Ó", "O"}, {"œ", "oe"},
    };
    for (const auto& [letter, plain] : accented) {
        EXPECT_NE(drawn(letter), drawn(plain)) << letter << " is drawn as " << plain;
    }
    // Every character of every text the pictures carry.
    const Json source = samples();
    std::string texts;
    for (const auto& group : source.at("groups")) {
        for (const auto& [language, version] : group.at("versions").items()) texts += version.at("title").get<std::string>();
        for (const auto& point : group.at("points")) {
            for (const auto& [language, name] : point.at("name").items()) texts += name.get<std::string>();
            for (const auto& [language, text] : point.at("text").items()) texts += text.get<std::string>();
        }
    }
    for (const auto& city : source.at("cities")) texts += city.at("fr").get<std::string>() + city.at("es").get<std::string>();
    const auto missing = drawn("\uE000");  // a private letter no font has: the missing-letter box
    std::set<std::string> seen;
    for (std::size_t i = 0; i < texts.size();) {
        std::size_t length = 1;
        while (i + length < texts.size() && (static_cast<unsigned char>(texts[i + length]) & 0xC0) == 0x80) ++length;
        std::string letter = texts.substr(i, length);
        i += length;
        if (letter == " " || !seen.insert(letter).second) continue;
        EXPECT_NE(drawn(letter), missing) << "\"" << letter << "\" has no letter in the font";
    }
    EXPECT_GT(seen.size(), 60u);
}

// The box itself: a square and a wide crop of a main picture both keep it whole.
TEST(SamplePictures, TheCaptionBoxLiesInsideTheSquareAndTheWidestCrop) {
    const Box box = captionBox(1024, 640, 2.5);
    EXPECT_GE(box.x, (1024 - 640) / 2.0);
    EXPECT_LE(box.x + box.width, (1024 + 640) / 2.0);
    EXPECT_GE(box.y, (640 - 1024 / 2.5) / 2);
    EXPECT_LE(box.y + box.height, (640 + 1024 / 2.5) / 2);
}

}  // namespace
}  // namespace tq::samples

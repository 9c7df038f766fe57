// The generated sample tours' texts read as each language writes them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Content titles such as "Listen: Old Town" use their language's punctuation: French sets a space
// before the colon, English and Spanish none.
TEST(SampleTexts, ContentTitlesFollowTheirLanguagesPunctuation) {
    std::ifstream in(std::filesystem::path(TQ_DEMO_DATA_DIR) / "catalogue.json");
    const auto catalogue = nlohmann::json::parse(in);
    const std::map<std::string, bool> spaceBeforeColon = {{"fr", true}, {"en", false}, {"es", false}};
    std::map<std::string, int> checked;
    for (const auto& tour : catalogue.at("tours")) {
        for (const auto& point : tour.at("poi")) {
            for (const auto& content : point.at("content")) {
                const std::string title = content.at("title"), language = content.at("lang");
                const auto colon = title.find(':');
                if (colon == std::string::npos) continue;
                SCOPED_TRACE(title);
                ASSERT_TRUE(spaceBeforeColon.contains(language));
                ASSERT_GT(colon, 1u);
                EXPECT_EQ(title[colon - 1] == ' ', spaceBeforeColon.at(language));
                EXPECT_NE(title[colon - 1 - spaceBeforeColon.at(language)], ' ');
                EXPECT_EQ(title.substr(colon + 1, 1), " ");
                ++checked[language];
            }
        }
    }
    EXPECT_EQ(checked.size(), 3u) << "contents of every language are titled";
}

}  // namespace

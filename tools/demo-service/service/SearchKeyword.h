#pragma once

#include <string>

namespace tq::demo {

// A keyword search's keyword and how a text matches it. Keyword and texts are compared as their
// words: letters and digits, accents and case left aside, every other character a break between
// words (so quotes, apostrophes and dashes typed or not make no difference).
class SearchKeyword {
public:
    // The keyword from its address segment, as the path reader decoded it. The client writes an
    // apostrophe as "%27" before it escapes the whole keyword, so that escape is still there.
    static SearchKeyword fromSegment(const std::string& segment);

    // Whether the keyword has a word to look for.
    bool empty() const { return words_.empty(); }
    // Whether the keyword's words stand in `text` in their order, the first starting anywhere in
    // a word and the last ending anywhere in one ("traboule" finds "traboules").
    bool within(const std::string& text) const;
    // Whether they stand in `text` in their order as whole words.
    bool wholeWordsIn(const std::string& text) const;

private:
    std::string words_;
};

}  // namespace tq::demo

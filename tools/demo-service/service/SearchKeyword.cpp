/*
 * Keyword and texts are reduced to the same form (latinFolded, then runs of letter bytes
 * lower-cased and joined by single spaces), and matching is a substring search on that form.
 * within accepts a hit anywhere, while wholeWordsIn also needs a space or an end on both sides of
 * it.
 */
#include "SearchKeyword.h"

#include "LatinText.h"

namespace tq::demo {
namespace {

// Bytes of characters beyond ASCII (letters of other scripts) count as letters.
bool isWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The words of a text, folded to plain lower-case letters and separated by one space.
std::string searchWords(const std::string& text) {
    // Separators at either end leave no space, and a run of them gives one: "Rue  de-la Paix!"
    // gives "rue de la paix".
    std::string words;
    bool inWord = false;
    for (char c : latinFolded(text)) {
        if (!isWordByte(c)) {
            inWord = false;
            continue;
        }
        if (!inWord && !words.empty()) words += ' ';
        words += lower(c);
        inWord = true;
    }
    return words;
}

}  // namespace

SearchKeyword SearchKeyword::fromSegment(const std::string& segment) {
    SearchKeyword keyword;
    keyword.words_ = searchWords(replacedAll(segment, "%27", "'"));
    return keyword;
}

bool SearchKeyword::within(const std::string& text) const {
    return !empty() && searchWords(text).find(words_) != std::string::npos;
}

bool SearchKeyword::wholeWordsIn(const std::string& text) const {
    if (empty()) return false;
    const std::string haystack = searchWords(text);
    // Every occurrence is tried, not only the first: "rue" in "ruelle rue" fails at 0 (followed by
    // "l") and matches at 7.
    for (auto at = haystack.find(words_); at != std::string::npos; at = haystack.find(words_, at + 1)) {
        const auto end = at + words_.size();
        if ((at == 0 || haystack[at - 1] == ' ') && (end == haystack.size() || haystack[end] == ' ')) return true;
    }
    return false;
}

}  // namespace tq::demo

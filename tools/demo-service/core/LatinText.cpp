/*
 * Decodes UTF-8 into code points and encodes them again, turning a fixed set of Latin-1 letters,
 * two ligatures and typographic punctuation into ASCII along the way. latinFolded runs
 * codepointsOf, plainForm and appendUtf8 in that order.
 */
#include "LatinText.h"

namespace tq::demo {
namespace {

// Written once for each byte that starts no complete sequence.
constexpr char32_t kReplacement = 0xFFFD;

// The plain form of a code point, or an empty text when it has none.
std::string_view plainForm(char32_t c) {
    // U+00C0 to U+00FF, one letter each; "x" and "/" stand for the signs of multiplication and division.
    static constexpr std::string_view latin1 = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    // The switch is checked before the table, so 0xC6 and 0xE6 become two letters instead of their
    // one-letter table entry.
    switch (c) {
        case 0xC6: return "AE";
        case 0xE6: return "ae";
        case 0x152: return "OE";
        case 0x153: return "oe";
        case 0x2018: case 0x2019: return "'";
        case 0xAB: case 0xBB: case 0x201C: case 0x201D: return "\"";
        case 0x2013: case 0x2014: return "-";
        case 0xA0: case 0x202F: return " ";
        default: break;
    }
    // The index is c - 0xC0, so 0xC1 takes the table's second character. substr returns a view
    // into the static string, which stays valid after return.
    if (c >= 0xC0 && c <= 0xFF) return latin1.substr(c - 0xC0, 1);
    return {};
}

void appendUtf8(std::string& out, char32_t c) {
    // 0xE9, for example, is at least 0x80 and below 0x800, so it becomes the two bytes 0xC3 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::u32string codepointsOf(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // `extra` counts continuation bytes: 0 for 0xxxxxxx, 1 for 110xxxxx, 2 for 1110xxxx, 3 for
        // 11110xxx, and -1 for a stray continuation byte or 0xF8 and up.
        const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        // 0x3F >> extra keeps the lead's payload bits (0x1F, 0x0F, 0x07). For C3 A9 this gives
        // 0x03, and then (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        // i + extra < size ensures every continuation byte exists before it is read.
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += kReplacement;
            // Only one byte is consumed, so the bytes after it are read again as leads: a
            // truncated E2 82 at the end gives two replacements.
            ++i;
            continue;
        }
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string latinFolded(std::string_view utf8) {
    std::string out;
    // A capacity hint only; folded text can grow past it.
    out.reserve(utf8.size());
    for (char32_t c : codepointsOf(utf8)) {
        if (auto plain = plainForm(c); !plain.empty()) {
            out += plain;
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace tq::demo

#pragma once

#include <string>
#include <string_view>

namespace tq::demo {

// The code points of a UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
std::u32string codepointsOf(std::string_view utf8);

// The text with the accented Latin letters written without their accents, the ligatures "œ" and
// "æ" as their two letters, and typographic quotes, dashes and spaces as their ASCII forms; every
// other character is kept as it stands.
std::string latinFolded(std::string_view utf8);

}  // namespace tq::demo

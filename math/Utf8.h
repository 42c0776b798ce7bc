#pragma once
// The few UTF-8 operations the converter needs, kept here so it depends on no other library.

#include <cstdint>
#include <string>
#include <string_view>

namespace wren::math {

// `bytes` as valid UTF-8 that XML can carry: each invalid sequence, each control character
// other than tab, line feed and carriage return, and U+FFFE/U+FFFF become U+FFFD.
std::string xmlSafeUtf8(std::string_view bytes);

// The code point at `i` of valid UTF-8, advancing `i` past it.
char32_t decodeUtf8(std::string_view text, std::size_t& i);

void appendUtf8(std::string& out, char32_t c);

// Number of code points in valid UTF-8.
std::size_t codePointCount(std::string_view text);

}  // namespace wren::math

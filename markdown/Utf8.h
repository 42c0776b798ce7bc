#pragma once
// Bytes become strings only at the edges of the engine: there, each invalid UTF-8
// sequence is replaced by U+FFFD.

#include <string>
#include <string_view>

namespace wren::md {

// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool isValidUTF8(std::string_view bytes);

// `bytes` with each maximal invalid subsequence replaced by U+FFFD (EF BF BD), following
// the W3C/Unicode "substitution of maximal subparts" practice. Valid input is returned as is.
std::string toValidUTF8(std::string_view bytes);

// Appends the UTF-8 encoding of `codePoint` (which must be a Unicode scalar value).
void appendUTF8(std::string& out, char32_t codePoint);

}  // namespace wren::md

#pragma once
// Character classes of Unicode scalars, with ASCII fast paths, and UTF-8 stepping over
// well-formed text.

#include <cstddef>
#include <string_view>

namespace wren::md {

// The White_Space property: what ICU's "\s" matches (tab to carriage return, space, U+0085,
// U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool isUnicodeWhitespace(char32_t c);

// ASCII punctuation below 128; any Unicode punctuation (P*) or symbol (S*) above.
bool isUnicodePunctuationOrSymbol(char32_t c);

// Letters (L*) and numbers (N*).
bool isUnicodeLetterOrNumber(char32_t c);

// The scalar that starts at `pos` of well-formed UTF-8; `length` receives its byte count.
char32_t decodeUTF8At(std::string_view s, std::size_t pos, std::size_t& length);

// The scalar that ends just before `pos` of well-formed UTF-8.
char32_t decodeUTF8Before(std::string_view s, std::size_t pos);

}  // namespace wren::md

/*
 * Sorts Unicode scalars into whitespace, punctuation or symbol, and letter or number, answering
 * ASCII locally and asking ICU for the rest. The decoders give the scalar on either side of a byte
 * position; the backward one finds the lead byte, then hands over to the forward one.
 */
#include "markdown/UnicodeClasses.h"

#include <unicode/uchar.h>

#include "markdown/ByteClasses.h"

namespace wren::md {

bool isUnicodeWhitespace(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool isUnicodePunctuationOrSymbol(char32_t c) {
  if (c < 0x80) return isASCIIPunctuation(static_cast<unsigned char>(c));
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

bool isUnicodeLetterOrNumber(char32_t c) {
  if (c < 0x80) return isASCIILetter(static_cast<unsigned char>(c)) || isDigit(static_cast<unsigned char>(c));
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

char32_t decodeUTF8At(std::string_view s, std::size_t pos, std::size_t& length) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(pos);
  if (c < 0x80) {
    length = 1;
    return c;
  }
  std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  if (pos + n > s.size()) n = s.size() - pos;  // cannot happen in well-formed text
  char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(pos + k) & 0x3F);
  length = n;
  return cp;
}

char32_t decodeUTF8Before(std::string_view s, std::size_t pos) {
  // `pos` must be at least 1, since at 0 the subtraction wraps round.
  std::size_t start = pos - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && pos - start < 4) --start;
  std::size_t length = 0;
  return decodeUTF8At(s, start, length);
}

}  // namespace wren::md

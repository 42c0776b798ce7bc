#pragma once
// Character classes and UTF-16 helpers with exactly the meaning the regular-expression
// engine gives them, so the hand-written rule scanners agree with the patterns.

#include <cstddef>
#include <string_view>

namespace wren::highlight {

using Text = std::u16string_view;

// Characters that end a line for `^`, `$` and `.` with anchors matching lines:
// LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
constexpr bool isLineTerminator(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// `\s`: the White_Space property.
bool isRegexSpace(char32_t c);
// `\w`: alphabetic, marks, decimal digits, connector punctuation, ZWNJ and ZWJ.
bool isRegexWord(char32_t c);
// `\d`: decimal digits (general category Nd), not only ASCII ones.
bool isRegexDigit(char32_t c);

constexpr bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The code point starting at `i` (i < text.size()); an unpaired surrogate is a code point of
// its own, as the matcher reads it. `length` receives 1 or 2.
constexpr char32_t codePointAt(Text text, std::size_t i, std::size_t& length) {
  char16_t lead = text[i];
  if (lead >= 0xD800 && lead <= 0xDBFF && i + 1 < text.size()) {
    char16_t trail = text[i + 1];
    if (trail >= 0xDC00 && trail <= 0xDFFF) {
      length = 2;
      return 0x10000 + ((char32_t(lead) - 0xD800) << 10) + (char32_t(trail) - 0xDC00);
    }
  }
  length = 1;
  return lead;
}

// The code point ending just before `i` (0 < i <= text.size()).
constexpr char32_t codePointBefore(Text text, std::size_t i) {
  char16_t trail = text[i - 1];
  if (trail >= 0xDC00 && trail <= 0xDFFF && i >= 2) {
    char16_t lead = text[i - 2];
    if (lead >= 0xD800 && lead <= 0xDBFF) {
      return 0x10000 + ((char32_t(lead) - 0xD800) << 10) + (char32_t(trail) - 0xDC00);
    }
  }
  return trail;
}

// `^` with anchors matching lines: the start of the text, or just after a line terminator
// unless that terminator ends the text (a CR of a CRLF pair counts on its own).
constexpr bool matchesLineStart(Text text, std::size_t i) {
  return i == 0 || (i < text.size() && isLineTerminator(text[i - 1]));
}

// `$` with anchors matching lines: the end of the text, or just before a line terminator,
// but not between the CR and LF of a pair.
constexpr bool matchesLineEnd(Text text, std::size_t i) {
  if (i >= text.size()) return true;
  char16_t c = text[i];
  if (!isLineTerminator(c)) return false;
  return !(c == u'\n' && i > 0 && text[i - 1] == u'\r');
}

}  // namespace wren::highlight

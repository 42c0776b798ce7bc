/*
 * Turns UTF-8 into RTF that stays pure ASCII. appendText copies plain runs, escapes RTF's own
 * characters and decodes the rest into code points, which go out as 16-bit units through
 * appendWord. All output is appended to the caller's string, and no state is kept between calls.
 */
#include "export/RtfText.h"

#include <charconv>

namespace wren::rtf {

namespace {

void appendUnit(std::string& out, unsigned unit) {
  appendWord(out, "\\u", unit > 0x7FFF ? static_cast<long>(unit) - 0x10000 : static_cast<long>(unit));
  out += '?';
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The next code point of UTF-8 text at `i`, advancing `i`; U+FFFD for an invalid sequence.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int length = 0;
  char32_t cp = 0;
  // C0 and C1 could only start overlong forms, so they are refused here, as are bytes above F4.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 2;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 3;
    cp = c & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < length; ++k) {
    // The offending byte is not consumed: E2 followed by "A" gives U+FFFD, and then "A" is read as
    // itself.
    if (i >= s.size() || !isContinuation(static_cast<unsigned char>(s[i]))) return 0xFFFD;
    cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode.
  if ((length == 2 && cp < 0x800) || (length == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0xFFFD;
  return cp;
}

}  // namespace

void appendText(std::string& out, std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Plain ASCII runs are copied as they are.
    std::size_t run = i;
    while (run < s.size()) {
      const auto c = static_cast<unsigned char>(s[run]);
      if (c < 0x20 || c >= 0x7F || c == '\\' || c == '{' || c == '}') break;
      ++run;
    }
    out.append(s.data() + i, run - i);
    i = run;
    if (i == s.size()) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Tabs and newlines are dropped too; a caller that wants them has to write control words.
    if (c < 0x80) {  // controls
      ++i;
      continue;
    }
    const char32_t cp = nextCodePoint(s, i);
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      appendUnit(out, 0xD800 + static_cast<unsigned>(v >> 10));
      appendUnit(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
    } else {
      appendUnit(out, static_cast<unsigned>(cp));
    }
  }
}

// No delimiter follows the number, so a caller that goes on with plain text must add a space
// first, or a leading digit would join the parameter.
void appendWord(std::string& out, std::string_view word, long value) {
  out += word;
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

// "lists" stays as it is and "2-a" becomes "id_2_a". The prefix counts towards the 40 characters,
// and each byte of a non-ASCII letter gives its own "_".
std::string bookmarkName(std::string_view id) {
  std::string name;
  const bool letterFirst = !id.empty() && ((id[0] >= 'a' && id[0] <= 'z') || (id[0] >= 'A' && id[0] <= 'Z'));
  if (!letterFirst) name = "id_";
  for (const char c : id) {
    if (name.size() >= 40) break;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += keep ? c : '_';
  }
  return name;
}

}  // namespace wren::rtf

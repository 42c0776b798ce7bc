/*
 * Turns arbitrary bytes into UTF-8 that XML can carry, and offers small decode, encode and count
 * steps for text in that form. xmlSafeUtf8 copies printable ASCII directly and asks sequenceLength
 * about bytes from 0x80 up, replacing those that start no valid sequence. decodeUtf8 and
 * codePointCount check nothing themselves, so they depend on input that is already valid.
 */
#include "math/Utf8.h"

namespace wren::math {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence at `i`, or 0 when the byte there starts none (the caller
// then replaces that one byte and carries on).
std::size_t sequenceLength(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  std::size_t need;
  // Some lead bytes narrow the range of the first continuation byte, which rules out overlong
  // forms, surrogates and code points above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is invalid: E2 82 as the last two bytes gives two
  // replacements, one for each byte.
  if (s.size() - i <= need) return 0;
  for (std::size_t k = 1; k <= need; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) return 0;
  }
  return need + 1;
}

}  // namespace

std::string xmlSafeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      // DEL is allowed in XML but is no more use in a formula than the other controls.
      if (c == '\t' || c == '\n' || c == '\r')
        out += static_cast<char>(c);
      else
        out += kReplacement;
      ++i;
      continue;
    }
    const std::size_t n = sequenceLength(bytes, i);
    if (n == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // U+FFFE and U+FFFF are not XML characters.
    if (n == 3 && c == 0xEF && static_cast<unsigned char>(bytes[i + 1]) == 0xBF &&
        static_cast<unsigned char>(bytes[i + 2]) >= 0xBE) {
      out += kReplacement;
    } else {
      out.append(bytes.substr(i, n));
    }
    i += n;
  }
  return out;
}

char32_t decodeUtf8(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  // The mask keeps the lead's payload bits: for E2 82 AC, extra is 2, the mask is 0x0F, and the
  // result is U+20AC.
  char32_t cp = c & (0x3F >> extra);
  while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

void appendUtf8(std::string& out, char32_t c) {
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

std::size_t codePointCount(std::string_view text) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx; counting the others counts each code point once, by
  // its first byte.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace wren::math

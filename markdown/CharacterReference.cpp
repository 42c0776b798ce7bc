/*
 * Decides whether an ampersand starts a character reference and what text replaces it. A "#" hands
 * the work to numeric(); a letter starts a name that is scanned here and then looked up in the
 * entity table. Both paths leave the default result, kind none and length 0, whenever the form is
 * wrong, including a missing semicolon.
 */
#include "markdown/CharacterReference.h"

#include "markdown/ByteClasses.h"
#include "markdown/Entities.h"
#include "markdown/Utf8.h"

namespace wren::md {

namespace {

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

CharacterReference numeric(std::string_view s, std::size_t pos) {
  CharacterReference r;
  std::size_t i = pos + 2;  // after "&#"
  const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
  if (hex) ++i;
  const std::size_t maxDigits = hex ? 6 : 7;
  const std::size_t start = i;
  std::uint32_t value = 0;
  // One digit past the limit is read so that an overlong number shows up as digits > maxDigits.
  // Even then the value fits 32 bits: at most 99999999 in decimal or 0xFFFFFFF in hex.
  while (i < s.size() && i - start < maxDigits + 1) {
    const int d = hex ? hexValue(static_cast<unsigned char>(s[i]))
                      : (isDigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : -1);
    if (d < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    ++i;
  }
  const std::size_t digits = i - start;
  if (digits == 0 || digits > maxDigits || i >= s.size() || s[i] != ';') return r;
  // Zero, surrogates and values past 0x10FFFF still form a reference, but yield U+FFFD: "&#0;" has
  // length 4.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
  r.kind = CharacterReference::Kind::character;
  r.length = i + 1 - pos;
  appendUTF8(r.text, static_cast<char32_t>(value));
  return r;
}

}  // namespace

CharacterReference parseCharacterReference(std::string_view s, std::size_t pos) {
  CharacterReference r;
  if (pos + 1 >= s.size()) return r;
  if (s[pos + 1] == '#') return numeric(s, pos);
  if (!isASCIILetter(static_cast<unsigned char>(s[pos + 1]))) return r;
  std::size_t i = pos + 2;
  // Names longer than 32 characters never match, so stop looking after 33.
  while (i < s.size() && i - pos - 1 <= 32) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!isASCIILetter(c) && !isDigit(c)) break;
    ++i;
  }
  const std::size_t nameLength = i - pos - 1;
  if (nameLength < 2 || nameLength > 32 || i >= s.size() || s[i] != ';') return r;
  // Set before the lookup, so an unknown name reports its length too: "&amp;" has nameLength 3 and
  // length 5.
  r.length = i + 1 - pos;
  if (auto text = lookupEntity(s.substr(pos + 1, nameLength))) {
    r.kind = CharacterReference::Kind::character;
    r.text = std::string(*text);
  } else {
    r.kind = CharacterReference::Kind::unknownName;
  }
  return r;
}

}  // namespace wren::md

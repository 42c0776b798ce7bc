/*
 * Builds the keys under which link reference definitions are stored, resolves escapes in text, and
 * reads definitions into a caller's map. A definition is read with one position handed from
 * scanner to scanner: label, colon, destination, optional title, line end. Only then is the label
 * folded and the map touched, so a failed read leaves the map as it was.
 */
#include "markdown/LinkReference.h"

#include <array>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "markdown/ByteClasses.h"
#include "markdown/CharacterReference.h"
#include "markdown/LinkScanners.h"

namespace wren::md {

namespace {

// Only these four bytes are collapsed. A no-break space stays in the key, which is why isBlankKey
// looks at Unicode categories.
constexpr bool isLabelSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Each ASCII byte of a label as the key keeps it (letters upper case), or a marker:
// white space maps to "a", which no byte folds to.
constexpr unsigned char kLabelSpace = 'a';
constexpr unsigned char kNotASCII = 0x80;
constexpr std::array<unsigned char, 256> kAsciiLabelFold = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[static_cast<std::size_t>(c)] = c >= 0x80                ? kNotASCII
                                     : c >= 'a' && c <= 'z'   ? static_cast<unsigned char>(c - 'a' + 'A')
                                     : isLabelSpace(static_cast<char>(c)) ? kLabelSpace
                                                              : static_cast<unsigned char>(c);
  }
  return t;
}();

// True when the key holds nothing but tabs and Unicode space separators.
bool isBlankKey(std::string_view key) {
  const auto n = static_cast<std::int32_t>(key.size());
  std::int32_t k = 0;
  while (k < n) {
    UChar32 c;
    U8_NEXT(key.data(), k, n, c);
    if (c != '\t' && u_charType(c) != U_SPACE_SEPARATOR) return false;
  }
  return true;
}

}  // namespace

void normalizeLabelInto(std::string_view label, std::string& joined) {
  // ASCII labels (nearly all) in one pass: runs of spaces become one, letters upper case.
  const std::size_t n = label.size();
  const unsigned char* const in = reinterpret_cast<const unsigned char*>(label.data());
  // Large enough for the ASCII pass: each byte yields at most one, and a joining space stands for
  // at least one skipped byte. The label must not be a view of this string, which is overwritten
  // here.
  joined.resize(n);
  char* const begin = joined.data();
  char* out = begin;
  bool space = false;
  std::size_t k = 0;
  for (; k < n; ++k) {
    const unsigned char folded = kAsciiLabelFold[in[k]];
    if (folded == kNotASCII) break;
    if (folded == kLabelSpace) {
      // Only noted here and written before the next kept byte, so leading and trailing runs
      // vanish: " Foo  bar " becomes "FOO BAR".
      space = out != begin;
      continue;
    }
    if (space) {
      *out++ = ' ';
      space = false;
    }
    *out++ = static_cast<char>(folded);
  }
  if (k == n) {
    joined.resize(static_cast<std::size_t>(out - begin));
    return;
  }

  // A non-ASCII byte ended the pass early; its partial output is dropped and the label read again
  // from the start.
  joined.clear();
  bool ascii = true;
  std::size_t i = 0;
  while (i < label.size()) {
    while (i < label.size() && isLabelSpace(label[i])) ++i;
    if (i == label.size()) break;
    const std::size_t start = i;
    while (i < label.size() && !isLabelSpace(label[i])) {
      ascii = ascii && static_cast<unsigned char>(label[i]) < 0x80;
      ++i;
    }
    if (!joined.empty()) joined += ' ';
    joined.append(label.data() + start, i - start);
  }
  if (ascii) {
    // Lower then upper case of ASCII is plain upper case.
    for (char& c : joined)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(joined.data(), static_cast<std::int32_t>(joined.size())));
  // Upper case alone would leave "ẞ" as it is; lower case first makes it "ß", which then becomes
  // "SS". The root locale keeps keys independent of the user's settings, such as Turkish, where
  // "i" has another capital.
  u.toLower(icu::Locale::getRoot());
  u.toUpper(icu::Locale::getRoot());
  // toUTF8String appends, so the unfolded text must go first.
  joined.clear();
  u.toUTF8String(joined);
}

std::string normalizeLabel(std::string_view label) {
  std::string out;
  normalizeLabelInto(label, out);
  return out;
}

std::string unescapeString(std::string_view s) {
  // A plain loop: find_first_of would call memchr once per byte.
  std::size_t first = 0;
  while (first < s.size() && s[first] != '\\' && s[first] != '&') ++first;
  if (first == s.size()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  out.append(s.data(), first);
  std::size_t i = first;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size() && isASCIIPunctuation(static_cast<unsigned char>(s[i + 1]))) {
      // The escaped byte is copied and passed over, so it cannot start a reference: "\&amp;" gives
      // "&amp;".
      out += s[i + 1];
      i += 2;
      continue;
    }
    if (c == '&') {
      CharacterReference ref = parseCharacterReference(s, i);
      if (ref.kind == CharacterReference::Kind::character) {
        out += ref.text;
        i += ref.length;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

std::optional<std::size_t> parseLinkReferenceDefinition(std::string_view bytes, ReferenceMap& references) {
  std::size_t pos = 0;
  const std::size_t labelLength = parseLinkLabel(bytes, pos);
  if (labelLength == 0) return std::nullopt;
  const std::string_view rawLabel = bytes.substr(0, labelLength);
  if (pos >= bytes.size() || bytes[pos] != ':') return std::nullopt;
  ++pos;
  skipSpacesAndNewline(bytes, pos);
  std::optional<std::string> destination = parseLinkDestination(bytes, pos);
  if (!destination) return std::nullopt;

  const std::size_t beforeTitle = pos;
  while (pos < bytes.size() && isSpaceOrTab(static_cast<unsigned char>(bytes[pos]))) ++pos;
  if (pos < bytes.size() && bytes[pos] == '\n') {
    ++pos;
    while (pos < bytes.size() && isSpaceOrTab(static_cast<unsigned char>(bytes[pos]))) ++pos;
  }
  std::optional<std::string> title;
  // Without white space after the destination no title is tried: in [a]: <b>"t" the quote then
  // fails the line-end check and the definition is refused.
  if (pos == beforeTitle) {
    pos = beforeTitle;
  } else {
    title = parseLinkTitle(bytes, pos);
    if (!title) pos = beforeTitle;
  }

  if (!skipToLineEnd(bytes, pos)) {
    if (!title) return std::nullopt;
    // Text after the title rules the title out, but the definition may still end on the
    // destination's line. With "t" x on the line after [a]: /u, the result is 8 bytes, line feed
    // included, and no title; on the same line, the second check fails.
    title.reset();
    pos = beforeTitle;
    if (!skipToLineEnd(bytes, pos)) return std::nullopt;
  }

  std::string key = normalizeLabel(rawLabel.substr(1, rawLabel.size() - 2));
  if (isBlankKey(key)) return std::nullopt;
  references.try_emplace(std::move(key), LinkReference{std::move(*destination), title ? std::move(*title) : std::string()});
  return pos;
}

}  // namespace wren::md

/*
 * Matches raw HTML by the byte after "<": a letter leads to an automaton that reads an open tag
 * character by character, "/" to a plain scan of a closing tag, and "?" or "!" to a search for the
 * fitting terminator. Each path gives a length counted from `pos`, with 0 for no match. The
 * searches go through the caller's memo, which holds offsets into one subject and so must not
 * outlive it.
 */
#include "markdown/InlineHTML.h"

#include "markdown/ByteClasses.h"
#include "markdown/UnicodeClasses.h"

namespace wren::md {

const char* const kInlineHTMLPattern =
    "^(?:<[A-Za-z][A-Za-z0-9-]*(?:\\s+[a-zA-Z_:][a-zA-Z0-9:._-]*(?:\\s*=\\s*(?:[^\"'=<>`\\x00-\\x20]+|'[^']*'|\"[^\"]*\"))?)*\\s*/?>"
    "|</[A-Za-z][A-Za-z0-9-]*\\s*[>]"
    "|<!-->|<!--->|<!--[\\s\\S]*?-->|[<][?][\\s\\S]*?[?][>]|<![A-Za-z]+[^>]*>|<!\\[CDATA\\[[\\s\\S]*?\\]\\]>)";

namespace {

constexpr std::size_t npos = std::string_view::npos;

// First occurrence of `needle` at or after `from`, reusing the previous search when `from`
// lies between that search's start and its hit.
std::size_t findFrom(std::string_view s, std::string_view needle, std::size_t from, InlineHTMLMemo::Search& m) {
  // With no hit between `m.from` and `m.found`, the old answer holds for every start in that
  // range: after a search from 10 that hit 40, a start at 25 gives 40 at once, while 41 searches
  // again. A search that found nothing answers every later start. A `from` of npos marks a memo
  // not yet used.
  if (m.from != npos && from >= m.from && (m.found == npos || from <= m.found)) return m.found;
  const std::size_t found = s.find(needle, from);
  m.from = from;
  m.found = found;
  return found;
}

bool isTagChar(unsigned char c) { return isASCIILetter(c) || isDigit(c) || c == '-'; }
bool isAttrNameStart(unsigned char c) { return isASCIILetter(c) || c == '_' || c == ':'; }
bool isAttrNameChar(unsigned char c) {
  return isASCIILetter(c) || isDigit(c) || c == ':' || c == '.' || c == '_' || c == '-';
}
// [^"'=<>`\x00-\x20]
bool isUnquotedChar(char32_t c) {
  // Every code point above 0x7F passes, even one that isUnicodeWhitespace accepts. Such a
  // character both continues an unquoted value and ends it, so two states are live after it.
  return c > 0x20 && c != '"' && c != '\'' && c != '=' && c != '<' && c != '>' && c != '`';
}

// States of the open-tag automaton (a set of them is live at once).
enum : unsigned {
  kTag = 1u << 0,          // in the tag name
  kAfterSpace = 1u << 1,   // white space after the name or a complete attribute
  kName = 1u << 2,         // in an attribute name
  kNameSpace = 1u << 3,    // white space after an attribute name
  kEquals = 1u << 4,       // after "=" (and white space)
  kUnquoted = 1u << 5,     // in an unquoted value
  kSingle = 1u << 6,       // in a '...' value
  kDouble = 1u << 7,       // in a "..." value
  kQuoted = 1u << 8,       // just after a quoted value
  kSlash = 1u << 9,        // after "/"
};

// Follows every possible reading of the tag at once, one bit per state, so it does not have to go
// back as a backtracking pattern would. The tag fails as soon as no state can take the next
// character.
std::size_t matchOpenTag(std::string_view s, std::size_t pos, InlineHTMLMemo& memo) {
  std::size_t i = pos + 2;  // "<" and the first letter are checked by the caller
  unsigned live = kTag;
  while (i < s.size()) {
    // Only kEquals accepts an opening quote, and no other state does, so a quoted state is live
    // alone and the scan may jump to the closing quote. A ">" on the way is part of the value.
    if (live == kSingle || live == kDouble) {
      const bool single = live == kSingle;
      const std::size_t q = findFrom(s, single ? "'" : "\"", i, single ? memo.singleQuote : memo.doubleQuote);
      if (q == npos) return 0;
      live = kQuoted;
      i = q + 1;
      continue;
    }
    std::size_t length = 1;
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const char32_t c = b < 0x80 ? b : decodeUTF8At(s, i, length);
    const bool space = isUnicodeWhitespace(c);
    const bool ascii = c < 0x80;
    unsigned next = 0;
    // Right after "=" a value is still due, so kEquals is left out and "<a b=>" does not match.
    if (c == '>' && (live & (kTag | kAfterSpace | kName | kNameSpace | kUnquoted | kQuoted | kSlash)))
      return i + 1 - pos;
    if (live & kTag) {
      if (ascii && isTagChar(b)) next |= kTag;
      if (space) next |= kAfterSpace;
      if (c == '/') next |= kSlash;
    }
    if (live & (kAfterSpace | kQuoted)) {
      if (space) next |= kAfterSpace;
      if (c == '/') next |= kSlash;
      // A quoted value must be followed by white space before the next name: "<a b="c"d>" fails at
      // the "d".
      if ((live & kAfterSpace) && ascii && isAttrNameStart(b)) next |= kName;
    }
    if (live & kName) {
      if (ascii && isAttrNameChar(b)) next |= kName;
      if (space) next |= kNameSpace;
      if (c == '=') next |= kEquals;
      if (c == '/') next |= kSlash;
    }
    if (live & kNameSpace) {
      if (space) next |= kNameSpace;
      if (c == '=') next |= kEquals;
      // After "b " in "<a b c>" a new name means that `b` had no value, while "=" would still give
      // it one.
      if (ascii && isAttrNameStart(b)) next |= kName;
      if (c == '/') next |= kSlash;
    }
    if (live & kEquals) {
      if (space) next |= kEquals;
      if (c == '"') next |= kDouble;
      if (c == '\'') next |= kSingle;
      if (isUnquotedChar(c)) next |= kUnquoted;
    }
    if (live & kUnquoted) {
      if (isUnquotedChar(c)) next |= kUnquoted;
      if (space) next |= kAfterSpace;
      // The slash may belong to the value or begin "/>", so both states stay live: "<a b=c/>" ends
      // through kSlash, "<a b=c/d>" goes on through kUnquoted.
      if (c == '/') next |= kSlash;
    }
    if (live & kSingle) next |= (c == '\'') ? kQuoted : kSingle;
    if (live & kDouble) next |= (c == '"') ? kQuoted : kDouble;
    // kSlash only continues with ">", handled above.
    if (next == 0) return 0;
    live = next;
    i += length;
  }
  return 0;
}

// Takes a name and then white space only, so "</a >" gives 5 and "</a b>" gives 0.
std::size_t matchClosingTag(std::string_view s, std::size_t pos) {
  std::size_t i = pos + 2;
  if (i >= s.size() || !isASCIILetter(static_cast<unsigned char>(s[i]))) return 0;
  ++i;
  while (i < s.size() && isTagChar(static_cast<unsigned char>(s[i]))) ++i;
  while (i < s.size()) {
    std::size_t length = 1;
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const char32_t c = b < 0x80 ? b : decodeUTF8At(s, i, length);
    if (c == '>') return i + 1 - pos;
    if (!isUnicodeWhitespace(c)) return 0;
    i += length;
  }
  return 0;
}

}  // namespace

std::size_t matchInlineHTML(std::string_view s, std::size_t pos, InlineHTMLMemo& memo) {
  if (pos + 1 >= s.size() || s[pos] != '<') return 0;
  const unsigned char c1 = static_cast<unsigned char>(s[pos + 1]);
  if (isASCIILetter(c1)) return matchOpenTag(s, pos, memo);
  if (c1 == '/') return matchClosingTag(s, pos);
  const std::string_view rest = s.substr(pos);
  if (c1 == '?') {
    // The search starts behind "<?", so the "?" of "<?>" cannot serve as its own terminator.
    const std::size_t end = findFrom(s, "?>", pos + 2, memo.instructionEnd);
    return end == npos ? 0 : end + 2 - pos;
  }
  if (c1 != '!') return 0;
  if (rest.starts_with("<!--")) {
    // These two short comments share dashes between opener and end. The search below starts behind
    // "<!--" and would run past them to some later "-->".
    if (rest.starts_with("<!-->")) return 5;
    if (rest.starts_with("<!--->")) return 6;
    const std::size_t end = findFrom(s, "-->", pos + 4, memo.commentEnd);
    return end == npos ? 0 : end + 3 - pos;
  }
  if (rest.size() > 2 && isASCIILetter(static_cast<unsigned char>(rest[2]))) {
    const std::size_t end = findFrom(s, ">", pos + 3, memo.declarationEnd);
    return end == npos ? 0 : end + 1 - pos;
  }
  if (rest.starts_with("<![CDATA[")) {
    // The opener is nine bytes long: in "<![CDATA[x]]>" at 0 the end is found at 10, which gives
    // 13.
    const std::size_t end = findFrom(s, "]]>", pos + 9, memo.cdataEnd);
    return end == npos ? 0 : end + 3 - pos;
  }
  return 0;
}

}  // namespace wren::md

#include "markdown/HTMLPatterns.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "markdown/ByteClasses.h"
#include "markdown/Utf8.h"

namespace wren::md::html {

#define WREN_OPEN_TAG                                                                       \
  "<[A-Za-z][A-Za-z0-9-]*(?:\\s+[a-zA-Z_:][a-zA-Z0-9:._-]*(?:\\s*=\\s*(?:[^\"'=<>`\\x00-\\x20]+|'[^']*'|\"[^\"]*\"))?)*\\s*/?>"
#define WREN_CLOSING_TAG "</[A-Za-z][A-Za-z0-9-]*\\s*[>]"

const char* const kTagName = "[A-Za-z][A-Za-z0-9-]*";
const char* const kAttribute =
    "(?:\\s+[a-zA-Z_:][a-zA-Z0-9:._-]*(?:\\s*=\\s*(?:[^\"'=<>`\\x00-\\x20]+|'[^']*'|\"[^\"]*\"))?)";
const char* const kOpenTag = WREN_OPEN_TAG;
const char* const kClosingTag = WREN_CLOSING_TAG;

const char* const kBlockStartPatterns[8] = {
    "^.",
    "^<(?:script|pre|textarea|style)(?:\\s|>|$)",
    "^<!--",
    "^<[?]",
    "^<![A-Za-z]",
    "^<!\\[CDATA\\[",
    "^<[/]?(?:address|article|aside|base|basefont|blockquote|body|caption|center|col|colgroup|dd|"
    "details|dialog|dir|div|dl|dt|fieldset|figcaption|figure|footer|form|frame|frameset|"
    "h[123456]|head|header|hr|html|iframe|legend|li|link|main|menu|menuitem|nav|noframes|ol|"
    "optgroup|option|p|param|search|section|summary|table|tbody|td|tfoot|th|thead|title|tr|"
    "track|ul)(?:\\s|[/]?[>]|$)",
    "^(?:" WREN_OPEN_TAG "|" WREN_CLOSING_TAG ")\\s*$",
};

const char* const kBlockEndPatterns[6] = {
    ".", "</(?:script|pre|textarea|style)>", "-->", "\\?>", ">", "\\]\\]>",
};

#undef WREN_OPEN_TAG
#undef WREN_CLOSING_TAG

namespace {

// ---- ICU, for the rare lines where non-ASCII text meets a case-insensitive tag name ----

struct CompiledPatterns {
  std::array<std::unique_ptr<icu::RegexPattern>, 8> start;
  std::unique_ptr<icu::RegexPattern> end1;

  CompiledPatterns() {
    for (int k = 1; k <= 6; ++k) start[k] = compile(kBlockStartPatterns[k]);
    end1 = compile(kBlockEndPatterns[1]);
  }
  static std::unique_ptr<icu::RegexPattern> compile(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(pattern), UREGEX_CASE_INSENSITIVE, status));
    return U_SUCCESS(status) ? std::move(p) : nullptr;
  }
};

const CompiledPatterns& compiled() {
  static const CompiledPatterns patterns;  // thread-safe initialisation
  return patterns;
}

bool icuFind(const icu::RegexPattern* pattern, std::string_view bytes) {
  if (pattern == nullptr) return false;
  const icu::UnicodeString subject = icu::UnicodeString::fromUTF8(toValidUTF8(bytes));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
  if (U_FAILURE(status)) return false;
  const bool found = matcher->find(0, status);
  return U_SUCCESS(status) && found;
}

// ---- code points and the classes of the patterns ----

// Decodes one code point at `i`; an invalid byte gives U+FFFD and length 1 (every class
// below treats all replacement characters alike, so their count does not matter).
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  length = 1;
  if (c < 0x80) return c;
  std::size_t need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0xFFFD;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0xFFFD;
    const unsigned char t = b(i + k);
    if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) return 0xFFFD;
    cp = (cp << 6) | (t & 0x3F);
  }
  length = need + 1;
  return cp;
}

// ICU's \s: the White_Space property.
bool isRegexSpace(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// [A-Za-z]; case-insensitive matching closes it over case, adding the long s and the
// Kelvin sign.
bool isLetter(char32_t c, bool ci) {
  if (c < 0x80) return isASCIILetter(static_cast<unsigned char>(c));
  return ci && (c == 0x17F || c == 0x212A);
}

bool isTagNameByte(char32_t c, bool ci) { return isLetter(c, ci) || (c >= '0' && c <= '9') || c == '-'; }
bool isAttrStart(char32_t c, bool ci) { return isLetter(c, ci) || c == '_' || c == ':'; }
bool isAttrChar(char32_t c, bool ci) {
  return isLetter(c, ci) || (c >= '0' && c <= '9') || c == ':' || c == '.' || c == '_' || c == '-';
}
bool isUnquoted(char32_t c) {
  return c > 0x20 && c != '"' && c != '\'' && c != '=' && c != '<' && c != '>' && c != '`';
}

// ---- the tag automaton ----
// A direct simulation of the open- and closing-tag expressions as a set of states, so
// every input is read once and no backtracking can blow up on long attribute lists.

enum State : std::uint32_t {
  kStart = 1u << 0,      // expects '<'
  kLess = 1u << 1,       // after '<'
  kName = 1u << 2,       // in the tag name
  kAfter = 1u << 3,      // after the name or an attribute
  kSpace = 1u << 4,      // after white space that may precede an attribute or the end
  kAttr = 1u << 5,       // in an attribute name
  kBeforeEq = 1u << 6,   // white space between attribute name and '='
  kEq = 1u << 7,         // after '=' (and white space)
  kUnquoted = 1u << 8,   // in an unquoted value
  kSingle = 1u << 9,     // in a '...' value
  kDouble = 1u << 10,    // in a "..." value
  kSlash = 1u << 11,     // after the '/' of "/>"
  kCloseSlash = 1u << 12,  // after "</"
  kCloseName = 1u << 13,   // in a closing tag's name
  kCloseSpace = 1u << 14,  // white space before a closing tag's '>'
  kAccept = 1u << 15,      // just read the final '>'
  kTrail = 1u << 16,       // white space after the tag
};

std::uint32_t closure(std::uint32_t s) {
  if (s & (kName | kAttr | kUnquoted)) s |= kAfter;
  if (s & kCloseName) s |= kCloseSpace;
  return s;
}

std::uint32_t step(std::uint32_t s, char32_t c, bool ci, bool allowOpen, bool allowClose) {
  std::uint32_t n = 0;
  const bool space = isRegexSpace(c);
  if ((s & kStart) && c == '<') n |= kLess;
  if (s & kLess) {
    if (allowOpen && isLetter(c, ci)) n |= kName;
    if (allowClose && c == '/') n |= kCloseSlash;
  }
  if ((s & kName) && isTagNameByte(c, ci)) n |= kName;
  if (s & (kAfter | kSpace)) {
    if (space) n |= kSpace;
    if (c == '/') n |= kSlash;
    if (c == '>') n |= kAccept;
  }
  if ((s & kSpace) && isAttrStart(c, ci)) n |= kAttr;
  if (s & kAttr) {
    if (isAttrChar(c, ci)) n |= kAttr;
    if (space) n |= kBeforeEq;
    if (c == '=') n |= kEq;
  }
  if (s & kBeforeEq) {
    if (space) n |= kBeforeEq;
    if (c == '=') n |= kEq;
  }
  if (s & kEq) {
    if (space) n |= kEq;
    if (isUnquoted(c)) n |= kUnquoted;
    if (c == '\'') n |= kSingle;
    if (c == '"') n |= kDouble;
  }
  if ((s & kUnquoted) && isUnquoted(c)) n |= kUnquoted;
  if (s & kSingle) n |= (c == '\'') ? kAfter : kSingle;
  if (s & kDouble) n |= (c == '"') ? kAfter : kDouble;
  if ((s & kSlash) && c == '>') n |= kAccept;
  if ((s & kCloseSlash) && isLetter(c, ci)) n |= kCloseName;
  if ((s & kCloseName) && isTagNameByte(c, ci)) n |= kCloseName;
  if (s & kCloseSpace) {
    if (space) n |= kCloseSpace;
    if (c == '>') n |= kAccept;
  }
  if ((s & (kAccept | kTrail)) && space) n |= kTrail;
  return closure(n);
}

// Runs the automaton from the start of `s`. With `wholeLine`, answers whether the tag
// followed only by white space makes up all of `s` (returns s.size() or 0); otherwise
// returns the length up to the first accepted '>' (or 0).
std::size_t runTag(std::string_view s, bool ci, bool allowOpen, bool allowClose, bool wholeLine) {
  std::uint32_t state = kStart;
  std::size_t i = 0;
  while (i < s.size() && state != 0) {
    std::size_t len = 1;
    const char32_t c = decodeAt(s, i, len);
    state = step(state, c, ci, allowOpen, allowClose);
    i += len;
    if (!wholeLine && (state & kAccept)) return i;
    if (wholeLine && state == kTrail) {
      // Only trailing white space can follow; check the rest directly.
      while (i < s.size()) {
        const char32_t t = decodeAt(s, i, len);
        if (!isRegexSpace(t)) return 0;
        i += len;
      }
      return s.size();
    }
  }
  if (wholeLine && (state & (kAccept | kTrail))) return s.size();
  return 0;
}

// ---- tag names of kinds 1 and 6 ----

bool equalsIgnoringCase(std::string_view a, std::string_view lowerB) {
  if (a.size() != lowerB.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(a[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (c != static_cast<unsigned char>(lowerB[i])) return false;
  }
  return true;
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (equalsIgnoringCase(name, n)) return true;
  }
  return false;
}

bool isKind1Name(std::string_view name) { return isOneOf(name, {"script", "pre", "textarea", "style"}); }

bool isKind6Name(std::string_view name) {
  return isOneOf(name, {"address", "article", "aside", "base", "basefont", "blockquote", "body",
                        "caption", "center", "col", "colgroup", "dd", "details", "dialog", "dir",
                        "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form",
                        "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header",
                        "hr", "html", "iframe", "legend", "li", "link", "main", "menu", "menuitem",
                        "nav", "noframes", "ol", "optgroup", "option", "p", "param", "search",
                        "section", "summary", "table", "tbody", "td", "tfoot", "th", "thead",
                        "title", "tr", "track", "ul"});
}

std::size_t alnumRun(std::string_view s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size() && (isASCIILetter(static_cast<unsigned char>(s[i])) || isDigit(static_cast<unsigned char>(s[i]))))
    ++i;
  return i;
}

bool hasNonASCII(std::string_view s, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < s.size() && i < from + count; ++i) {
    if (static_cast<unsigned char>(s[i]) >= 0x80) return true;
  }
  return false;
}

bool isASCIISpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Kinds 1-6 for text whose first 16 bytes are ASCII: every name they test, with the byte
// after it, lies in that prefix, so ASCII case folding is exact there.
bool matchesASCIIStart(int kind, std::string_view r) {
  const auto at = [&](std::size_t i) { return i < r.size() ? static_cast<unsigned char>(r[i]) : 0; };
  switch (kind) {
    case 1: {
      const std::size_t end = alnumRun(r, 1);
      if (!isKind1Name(r.substr(1, end - 1))) return false;
      return end == r.size() || isASCIISpace(at(end)) || at(end) == '>';
    }
    case 2: return r.starts_with("<!--");
    case 3: return r.starts_with("<?");
    case 4: return r.size() >= 3 && r[1] == '!' && isASCIILetter(at(2));
    case 5: return r.size() >= 9 && r[1] == '!' && r[2] == '[' && equalsIgnoringCase(r.substr(3, 5), "cdata") && r[8] == '[';
    case 6: {
      const std::size_t from = at(1) == '/' ? 2 : 1;
      const std::size_t end = alnumRun(r, from);
      if (!isKind6Name(r.substr(from, end - from))) return false;
      if (end == r.size() || isASCIISpace(at(end)) || at(end) == '>') return true;
      return at(end) == '/' && at(end + 1) == '>';
    }
    default: return false;
  }
}

}  // namespace

std::size_t matchOpenTag(std::string_view s, bool caseInsensitive) {
  return runTag(s, caseInsensitive, true, false, false);
}

std::size_t matchClosingTag(std::string_view s, bool caseInsensitive) {
  return runTag(s, caseInsensitive, false, true, false);
}

bool matchesHTMLBlockStart(int kind, std::string_view rest) {
  if (rest.empty() || rest[0] != '<' || kind < 1 || kind > 7) return false;
  if (kind == 7) return runTag(rest, true, true, true, true) != 0;
  if (hasNonASCII(rest, 0, 16)) {
    // These patterns read at most 14 characters; past 64 bytes a stand-in "x" keeps `$`
    // from matching early while sparing ICU the rest of a long line.
    if (rest.size() <= 64) return icuFind(compiled().start[kind].get(), rest);
    return icuFind(compiled().start[kind].get(), std::string(rest.substr(0, 64)) + "x");
  }
  return matchesASCIIStart(kind, rest);
}

int htmlBlockStartKind(std::string_view rest, bool withKind7) {
  if (rest.empty() || rest[0] != '<') return 0;
  // One look at the first 16 bytes serves kinds 1-6.
  const bool ascii = !hasNonASCII(rest, 0, 16);
  for (int kind = 1; kind <= 6; ++kind) {
    if (ascii ? matchesASCIIStart(kind, rest) : matchesHTMLBlockStart(kind, rest)) return kind;
  }
  return withKind7 && matchesHTMLBlockStart(7, rest) ? 7 : 0;
}

bool matchesHTMLBlockEnd(int kind, std::string_view line) {
  switch (kind) {
    case 1: {
      for (std::size_t p = line.find("</"); p != std::string_view::npos; p = line.find("</", p + 1)) {
        // Case folding of non-ASCII text could spell a name: let ICU decide the line.
        if (hasNonASCII(line, p + 2, 10)) return icuFind(compiled().end1.get(), line);
        const std::size_t end = alnumRun(line, p + 2);
        if (end < line.size() && line[end] == '>' && isKind1Name(line.substr(p + 2, end - p - 2))) return true;
      }
      return false;
    }
    case 2: return line.find("-->") != std::string_view::npos;
    case 3: return line.find("?>") != std::string_view::npos;
    case 4: return line.find('>') != std::string_view::npos;
    case 5: return line.find("]]>") != std::string_view::npos;
    default: return false;
  }
}

}  // namespace wren::md::html

/*
 * Reduces HTML to folded text in one forward pass, without building a tree. appendFoldedShownText
 * walks the markup and hands the text between tags, and a space for each block boundary, to a
 * single Folder, which lowers case and merges white space across those pieces. foldedQuery sends
 * the query through the same folding, so countMatches can compare plain bytes, provided both its
 * arguments were folded first.
 */
#include "app/core/FindText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "markdown/CharacterReference.h"

namespace wren {

namespace {

// Kept in step with the lists of kPartsScript (PageScripts.h).
constexpr std::string_view kBlockElements[] = {
    "address", "article", "aside",   "blockquote", "br",    "caption", "dd",     "details", "dialog",
    "div",     "dl",      "dt",      "fieldset",   "figcaption", "figure", "footer", "form",  "h1",
    "h2",      "h3",      "h4",      "h5",         "h6",    "header",  "hgroup", "hr",      "li",
    "main",    "nav",     "ol",      "p",          "pre",   "section", "summary", "table",  "tbody",
    "td",      "tfoot",   "th",      "thead",      "tr",    "ul"};
// Whose text is not shown: everything up to the element's end tag is skipped.
constexpr std::string_view kUnshownElements[] = {"iframe", "noembed", "noframes", "noscript", "script",
                                                 "style",  "template", "textarea", "title",   "xmp"};

// The comparison is exact, so the name must be in lower case, as readName leaves it.
bool isBlockElement(std::string_view name) {
  return std::find(std::begin(kBlockElements), std::end(kBlockElements), name) != std::end(kBlockElements);
}

bool isUnshownElement(std::string_view name) {
  return std::find(std::begin(kUnshownElements), std::end(kUnshownElements), name) != std::end(kUnshownElements);
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Appends folded text, one run of white space as one space.
class Folder {
 public:
  explicit Folder(std::string& out) : out_(out) {}

  void space() {
    // The flag outlives a call, so "</p>", a line feed and "<p>" together give one space.
    if (!lastSpace_) out_ += ' ';
    lastSpace_ = true;
  }

  void text(std::string_view s) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    const auto length = static_cast<std::int32_t>(s.size());
    std::int32_t i = 0;
    while (i < length) {
      const std::uint8_t b = bytes[i];
      if (b < 0x80) {  // most text
        ++i;
        if (b == ' ' || b == '\t' || b == '\n' || b == '\f' || b == '\r') {
          space();
        } else {
          out_ += lowerAscii(static_cast<char>(b));
          lastSpace_ = false;
        }
        continue;
      }
      UChar32 c = 0;
      U8_NEXT(bytes, i, length, c);
      // U8_NEXT has already moved past the ill-formed bytes and reports them as a negative value;
      // they become the replacement character, so the loop goes on.
      if (c < 0) c = 0xFFFD;
      if (c == 0xA0) {
        space();
        continue;
      }
      c = u_tolower(c);
      // Capital sigma lowers to U+03C3, so without this a word in capitals would not match its
      // lower-case spelling ending in U+03C2.
      if (c == 0x3C2) c = 0x3C3;  // final sigma
      char encoded[4];
      std::int32_t n = 0;
      U8_APPEND_UNSAFE(encoded, n, c);
      out_.append(encoded, static_cast<std::size_t>(n));
      lastSpace_ = false;
    }
  }

 private:
  std::string& out_;
  bool lastSpace_ = false;
};

// The lower-cased tag name at `at` (just after "<" or "</"), and where it ends.
std::size_t readName(std::string_view html, std::size_t at, std::string& name) {
  name.clear();
  // Any other character ends the name, so "<br/>" gives "br".
  while (at < html.size() && (isAsciiLetter(html[at]) || (html[at] >= '0' && html[at] <= '9') || html[at] == '-' ||
                              html[at] == ':')) {
    name += lowerAscii(html[at++]);
  }
  return at;
}

// Past the ">" that ends a tag, quoted attribute values skipped.
std::size_t tagEnd(std::string_view html, std::size_t at) {
  // Holds the open quote character, or 0 outside quotes: in <a title="x > y"> the first ">" is
  // passed over and the second ends the tag.
  char quote = 0;
  for (; at < html.size(); ++at) {
    const char c = html[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return at + 1;
    }
  }
  return html.size();
}

// Where the end tag of `name` begins, from `at`; the end of the text without one.
std::size_t endTagOf(std::string_view html, std::size_t at, std::string_view name) {
  // Only the HTML side is lowered, so `name` must already be lower case. The result points at the
  // "</" itself, leaving the end tag for the caller's loop to read.
  while ((at = html.find("</", at)) != std::string_view::npos) {
    std::size_t k = 0;
    while (k < name.size() && at + 2 + k < html.size() && lowerAscii(html[at + 2 + k]) == name[k]) ++k;
    if (k == name.size()) return at;
    at += 2;
  }
  return html.size();
}

}  // namespace

void appendFoldedShownText(std::string_view html, std::string& out) {
  Folder folder(out);
  std::string name;
  std::size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '&') {
      const md::CharacterReference reference = md::parseCharacterReference(html, i);
      if (reference.kind == md::CharacterReference::Kind::character) {
        // Decoded text goes straight to the folder and is not scanned as markup, so "&lt;b&gt;"
        // counts as the text "<b>".
        folder.text(reference.text);
        i += reference.length;
      } else {
        folder.text("&");
        ++i;
      }
      continue;
    }
    if (c != '<') {
      // npos is the largest value, so the minimum is the nearer of the two marks, or npos when
      // neither follows.
      const std::size_t end = std::min(html.find('<', i), html.find('&', i));
      const std::size_t stop = end == std::string_view::npos ? html.size() : end;
      folder.text(html.substr(i, stop - i));
      i = stop;
      continue;
    }
    const std::string_view rest = html.substr(i);
    // Comments are tested before other "<!" forms because they may contain ">", which would end
    // those. An unclosed comment takes the rest of the text.
    if (rest.starts_with("<!--")) {
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
    } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
      i = tagEnd(html, i + 2);
    } else if (rest.size() > 2 && rest[1] == '/' && isAsciiLetter(rest[2])) {
      readName(html, i + 2, name);
      if (isBlockElement(name)) folder.space();
      i = tagEnd(html, i + 2);
    } else if (rest.size() > 1 && isAsciiLetter(rest[1])) {
      const std::size_t afterName = readName(html, i + 1, name);
      if (isBlockElement(name)) folder.space();
      i = tagEnd(html, afterName);
      // Jumping to the end tag keeps content such as "a<b" in a script from being read as a tag.
      // Without an end tag, the rest is left out.
      if (isUnshownElement(name)) i = endTagOf(html, i, name);
    } else {
      folder.text("<");  // not a tag: the page shows it
      ++i;
    }
  }
}

std::string foldedShownText(std::string_view html) {
  std::string out;
  out.reserve(html.size() / 2);
  appendFoldedShownText(html, out);
  return out;
}

std::string foldedQuery(std::string_view query) {
  std::string out;
  // White space at the ends is folded but not trimmed: " Foo  " becomes " foo ".
  Folder(out).text(query);
  return out;
}

std::size_t countMatches(std::string_view text, std::string_view query) {
  // An empty query would match without moving `at` forward, and the loop below would not end.
  if (query.empty()) return 0;
  std::size_t count = 0;
  // The search resumes after the whole match, so "aa" is counted once in "aaa".
  for (std::size_t at = text.find(query); at != std::string_view::npos; at = text.find(query, at + query.size())) {
    ++count;
  }
  return count;
}

}  // namespace wren

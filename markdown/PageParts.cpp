#include "markdown/PageParts.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "markdown/ByteClasses.h"

namespace wren::md {

namespace {

// Parts of about this many top-level blocks: a few hundred on the longest pages. More,
// smaller parts cost the web view more than they spare it.
constexpr std::size_t kLeastBlocksPerPart = 64;
constexpr std::size_t kMostParts = 512;

// The page's height per byte of HTML, in the body's ems, measured on real documents.
constexpr double kEmsPerByte = 0.03;

bool isVoidElement(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kVoid = {"area", "base", "br",    "col",  "embed",  "hr",    "img",
                                                              "input", "link", "meta", "param", "source", "track", "wbr"};
  return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::size_t rawElementDepth(std::string_view html, std::size_t depth) {
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = html.substr(i);
    if (rest.starts_with("<!--")) {
      const std::size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    const bool closing = rest.size() > 1 && rest[1] == '/';
    std::size_t j = i + (closing ? 2 : 1);
    std::string name;
    while (j < html.size() && (isASCIILetter(static_cast<unsigned char>(html[j])) || isDigit(static_cast<unsigned char>(html[j])) || html[j] == '-'))
      name += lower(html[j++]);
    if (name.empty()) {  // "<!DOCTYPE", "<?x", or a lone "<"
      ++i;
      continue;
    }
    // The tag ends at the first ">" outside quoted attribute values.
    char quote = 0;
    while (j < html.size() && (quote != 0 || html[j] != '>')) {
      if (quote == 0 && (html[j] == '"' || html[j] == '\'')) quote = html[j];
      else if (html[j] == quote) quote = 0;
      ++j;
    }
    const bool selfClosing = j > 0 && j < html.size() && html[j - 1] == '/';
    if (closing) depth -= depth > 0 ? 1 : 0;
    else if (!selfClosing && !isVoidElement(name)) ++depth;
    i = j;
    // The text of these is not markup: its "<" opens nothing.
    if (!closing && !selfClosing && (name == "script" || name == "style" || name == "textarea" || name == "title")) {
      std::size_t end = i;
      while ((end = html.find("</", end)) != std::string_view::npos) {
        std::size_t k = 0;
        while (k < name.size() && end + 2 + k < html.size() && lower(html[end + 2 + k]) == name[k]) ++k;
        if (k == name.size()) break;
        end += 2;
      }
      if (end == std::string_view::npos) break;
      i = end;
    }
  }
  return depth;
}

std::vector<std::size_t> pagePartStarts(Blocks blocks) {
  std::vector<std::size_t> starts{0};
  const std::size_t perPart = std::max(kLeastBlocksPerPart, (blocks.size() + kMostParts - 1) / kMostParts);
  if (blocks.size() < 2 * perPart) return starts;
  std::size_t depth = 0;
  for (std::size_t k = 1; k < blocks.size(); ++k) {
    const Block& before = blocks[k - 1];
    if (before.kind == Block::Kind::html) depth = rawElementDepth(before.text(), depth);
    // A thematic break's bottom margin is the one larger than a heading's top margin, and
    // raw HTML may have any: the part boundary follows neither.
    const bool cuttable = blocks[k].kind == Block::Kind::heading && depth == 0 &&
                          before.kind != Block::Kind::html && before.kind != Block::Kind::thematicBreak;
    if (cuttable && k - starts.back() >= perPart) starts.push_back(k);
  }
  return starts;
}

std::string pagePartOpening(std::size_t bytes) {
  char opening[96];
  std::snprintf(opening, sizeof opening, "<div class=\"page-part\" style=\"contain-intrinsic-size: auto %.0fem\">\n",
                static_cast<double>(bytes) * kEmsPerByte);
  return opening;
}

}  // namespace wren::md

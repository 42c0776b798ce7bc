/*
 * Keeps the index of a long page's pieces and writes the markup that holds them. Each piece's HTML
 * is scanned once, when it is added, for its anchors and last heading; afterwards only its place
 * in the document and these findings are kept. Pieces are numbered in the order they are added,
 * and finish() must come after the last of them. Lookups work before that too, but may not find an
 * anchor whose piece has yet to come. One mutex guards all of the index.
 */
#include "app/core/PagePieces.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

#include "app/core/RemotePictures.h"
#include "markdown/HTMLRenderer.h"

namespace wren {

namespace {

// The height per byte of HTML an empty piece starts with, in the body's ems; the page's
// script corrects it from the pieces it has seen filled.
constexpr double kEmsPerByte = 0.03;

// The bytes that may stand in an unquoted attribute value; the first other byte ends it.
bool isNameByte(char c) { return c != '"' && c != '\'' && c != '>' && c != ' ' && c != '\t' && c != '\n'; }

// The value of an attribute whose name ends at `at` ("id" or "name" before "="), quoted or not.
std::optional<std::string> attributeValue(std::string_view html, std::size_t at) {
  // The caller has matched only the start of a name, so " idx=" gets here as well and is turned
  // away because 'x' is not '='.
  if (at >= html.size() || html[at] != '=') return std::nullopt;
  ++at;
  if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
    // The value ends at the same kind of quote that opened it, so the other kind may occur inside.
    const std::size_t end = html.find(html[at], at + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(html.substr(at + 1, end - at - 1));
  }
  std::size_t end = at;
  while (end < html.size() && isNameByte(html[end])) ++end;
  if (end == at) return std::nullopt;
  return std::string(html.substr(at, end - at));
}

}  // namespace

bool showsInPieces(std::size_t textBytes) { return textBytes >= kPiecesFromTextBytes; }

std::vector<std::string> anchorsIn(std::string_view html) {
  // Text is escaped ("&quot;"), so an attribute's quote is never text: " id=" stands only in tags.
  std::vector<std::string> anchors;
  for (const std::string_view name : {std::string_view(" id"), std::string_view(" name")}) {
    for (std::size_t at = html.find(name); at != std::string_view::npos; at = html.find(name, at + 1)) {
      if (std::optional<std::string> value = attributeValue(html, at + name.size())) anchors.push_back(std::move(*value));
    }
  }
  return anchors;
}

std::string lastHeadingIn(std::string_view html) {
  // The search runs backwards and stops at position 0, because at - 1 would wrap there and start
  // again from the end, without ever finishing.
  for (std::size_t at = html.rfind("<h"); at != std::string_view::npos; at = at == 0 ? std::string_view::npos : html.rfind("<h", at - 1)) {
    // Only "<h1 " to "<h6 " pass, which rules out "<hr>" and "<html", and also a heading without
    // attributes, which can have no id.
    if (at + 3 >= html.size() || html[at + 2] < '1' || html[at + 2] > '6' || html[at + 3] != ' ') continue;
    const std::size_t id = html.find(" id=", at);
    const std::size_t close = html.find('>', at);
    // An id found beyond the tag's '>' belongs to a later element, so the search goes on to an
    // earlier heading.
    if (id == std::string_view::npos || id > close) continue;
    if (std::optional<std::string> value = attributeValue(html, id + 3)) return *value;
  }
  return {};
}

// The HTML is scanned before the lock is taken, so that readers wait only for the short appends.
// Appending in piece order keeps lastHeadings_ sorted, which headingBefore relies on.
void PagePieces::add(md::PagePart part, std::string_view html) {
  std::vector<std::string> anchors = anchorsIn(html);
  std::string heading = lastHeadingIn(html);
  const std::lock_guard lock(mutex_);
  const auto k = static_cast<std::uint32_t>(parts_.size());
  parts_.push_back(std::move(part));
  for (const std::string& anchor : anchors) anchors_.emplace_back(std::hash<std::string>()(anchor), k);
  if (!heading.empty()) lastHeadings_.emplace_back(k, std::move(heading));
}

// Sorting lets pieceOf switch from a linear scan to a binary search. A piece added after this
// would break the order that search needs.
void PagePieces::finish() {
  const std::lock_guard lock(mutex_);
  complete_ = true;
  // Stable: of equal hashes the first piece stays first.
  std::stable_sort(anchors_.begin(), anchors_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  anchorsSorted_ = true;
}

bool PagePieces::complete() const {
  const std::lock_guard lock(mutex_);
  return complete_;
}

std::size_t PagePieces::size() const {
  const std::lock_guard lock(mutex_);
  return parts_.size();
}

// `k` must be below size(); it is not checked. The reference outlives the lock because a deque's
// push_back does not move existing elements.
const md::PagePart& PagePieces::operator[](std::size_t k) const {
  const std::lock_guard lock(mutex_);
  return parts_[k];
}

// Both branches give the first piece with a matching hash. Since only hashes are compared, a
// result may come from another id with the same hash, so the element still has to be looked for in
// the piece.
std::optional<std::size_t> PagePieces::pieceOf(const std::string& id) const {
  const std::uint64_t hash = std::hash<std::string>()(id);
  const std::lock_guard lock(mutex_);
  if (anchorsSorted_) {
    const auto found = std::lower_bound(anchors_.begin(), anchors_.end(), hash,
                                        [](const auto& entry, std::uint64_t h) { return entry.first < h; });
    if (found == anchors_.end() || found->first != hash) return std::nullopt;
    return found->second;
  }
  for (const auto& [h, k] : anchors_)
    if (h == hash) return k;
  return std::nullopt;
}

std::string PagePieces::headingBefore(std::size_t k) const {
  const std::lock_guard lock(mutex_);
  // Finds the first entry at or after `k`; the one before it is the answer. With headings in
  // pieces 0 and 4, k = 4 gives the heading of piece 0, and k = 0 gives "".
  auto after = std::lower_bound(lastHeadings_.begin(), lastHeadings_.end(), k,
                                [](const auto& entry, std::size_t piece) { return entry.first < piece; });
  if (after == lastHeadings_.begin()) return {};
  return std::prev(after)->second;
}

std::string piecesPageStart(std::string_view title, std::string_view css, std::uint64_t generation) {
  std::string start = md::HTMLRenderer::pageStart(title, css);
  // The article's opening tag carries the generation.
  const std::string_view opening = "<article class=\"markdown-body\">";
  const std::size_t at = start.rfind(opening);
  // If the opening tag is not found, the page start goes out without a generation but still gets
  // its content policy.
  if (at != std::string::npos) {
    start.replace(at, opening.size(),
                  "<article class=\"markdown-body\" data-pieces=\"" + std::to_string(generation) + "\">");
  }
  return withContentPolicy(std::move(start));
}

// The HTML is inserted as it is, so it must already be finished markup. data-place is written only
// when a place is given, with one decimal.
std::string filledPiece(std::size_t k, const md::PagePart& part, std::string_view html, std::optional<double> place) {
  std::string out = "<div class=\"page-piece\" data-piece=\"" + std::to_string(k) + "\" data-bytes=\"" +
                    std::to_string(part.bytes) + "\"";
  if (place) {
    char value[32];
    std::snprintf(value, sizeof value, "%.1f", *place);
    out += " data-place=\"";
    out += value;
    out += '"';
  }
  out += '>';
  out.reserve(out.size() + html.size() + 8);
  out += html;
  out += "</div>\n";
  return out;
}

// A piece of 24576 bytes gets 24576 * 0.03 = 737.28, written as "737.3em".
std::string emptyPiece(std::size_t k, const md::PagePart& part) {
  char height[48];
  std::snprintf(height, sizeof height, "%.1fem", static_cast<double>(part.bytes) * kEmsPerByte);
  return "<div class=\"page-piece\" data-piece=\"" + std::to_string(k) + "\" data-bytes=\"" +
         std::to_string(part.bytes) + "\" style=\"height: " + height + "\"></div>\n";
}

// Bytes are copied through except for quotes, backslashes, control characters and the two
// separators, so other UTF-8 text stays as it is.
std::string scriptString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escape;
        } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
          // Line and paragraph separators end lines in older script engines.
          out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
          // The separator takes three bytes; the loop's own step skips the third.
          i += 2;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace wren

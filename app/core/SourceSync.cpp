/*
 * Maps between fractional source lines and places in top-level blocks, and from page elements back
 * to blocks. blockPlaces builds two parallel arrays with one entry per block, and the lookups take
 * that result, so it has to be rebuilt when the document changes. Two of the lookups use binary
 * search, which relies on both arrays being in ascending order.
 */
#include "app/core/SourceSync.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace wren {

namespace {

// The match is exact and the table is lower case, so the caller lowers the name first.
bool isVoidElement(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kVoid = {"area", "base", "br",   "col",   "embed",  "hr",    "img",
                                                             "input", "link", "meta", "param", "source", "track", "wbr"};
  return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

}  // namespace

std::size_t topLevelElements(std::string_view html) {
  std::size_t count = 0;
  int depth = 0;
  for (std::size_t at = 0; at < html.size();) {
    const std::size_t open = html.find('<', at);
    if (open == std::string_view::npos) break;
    // Tags inside a comment must not count; a comment that never closes takes the rest of the text
    // with it.
    if (html.substr(open, 4) == "<!--") {
      const std::size_t end = html.find("-->", open + 4);
      at = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    const bool closing = open + 1 < html.size() && html[open + 1] == '/';
    std::size_t nameStart = open + (closing ? 2 : 1);
    std::size_t nameEnd = nameStart;
    while (nameEnd < html.size() && (std::isalnum(static_cast<unsigned char>(html[nameEnd])) || html[nameEnd] == '-')) {
      ++nameEnd;
    }
    const std::size_t close = html.find('>', nameEnd);
    if (nameEnd == nameStart || close == std::string_view::npos) {
      at = open + 1;  // a "<" of text
      continue;
    }
    std::string name(html.substr(nameStart, nameEnd - nameStart));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (closing) {
      // A stray closing tag leaves the depth at 0, so in "</p><p>" the second tag still counts as
      // top level.
      depth = std::max(0, depth - 1);
    } else {
      if (depth == 0) ++count;
      // Void and self-closed tags have no closing tag to lower the depth again: "<hr><p>x</p>"
      // gives 2, where raising it for hr would hide the p.
      if (!isVoidElement(name) && html[close - 1] != '/') ++depth;
    }
    at = close + 1;
  }
  return count;
}

BlockPlaces blockPlaces(const md::Markdown& document) {
  BlockPlaces places;
  const md::Blocks blocks = document.blocks();
  const md::List<std::uint32_t> lines = document.blockLines();
  // Without one line per block the arrays could not share an index; the empty result makes the
  // lookups find nothing.
  if (lines.size() != blocks.size()) return places;
  places.lines.assign(lines.begin(), lines.end());
  places.firstElement.reserve(blocks.size());
  for (const md::Block& block : blocks) {
    // Stored before adding: a paragraph, raw HTML with two elements and a paragraph give 0, 1, 3
    // and a total of 4.
    places.firstElement.push_back(places.elements);
    places.elements += block.kind == md::Block::Kind::html ? static_cast<std::uint32_t>(topLevelElements(block.text())) : 1;
  }
  return places;
}

std::optional<BlockPoint> blockAtLine(const BlockPlaces& places, double line, std::size_t lineCount) {
  const auto after = std::upper_bound(places.lines.begin(), places.lines.end(), line,
                                      [](double l, std::uint32_t start) { return l < start; });
  if (after == places.lines.begin()) return std::nullopt;
  const std::size_t block = static_cast<std::size_t>(after - places.lines.begin()) - 1;
  const double start = places.lines[block];
  const double end = after != places.lines.end() ? *after : static_cast<double>(std::max<std::size_t>(lineCount, block + 1));
  // An empty span would divide by zero, so it counts as the block's start.
  const double fraction = end > start ? std::clamp((line - start) / (end - start), 0.0, 1.0) : 0.0;
  return BlockPoint{block, fraction};
}

double lineOfBlock(const BlockPlaces& places, BlockPoint point, std::size_t lineCount) {
  if (point.block >= places.lines.size()) return 0;
  const double start = places.lines[point.block];
  const double end = point.block + 1 < places.lines.size() ? places.lines[point.block + 1]
                                                           : std::max(start, static_cast<double>(lineCount));
  return start + std::clamp(point.fraction, 0.0, 1.0) * (end - start);
}

std::optional<std::size_t> blockOfElement(const BlockPlaces& places, std::size_t element) {
  if (element >= places.elements) return std::nullopt;
  // A block without elements shares its number with the next one. Stepping past equal entries
  // picks the later block, which has the element: with 0, 1, 1, element 1 belongs to block 2.
  const auto after = std::upper_bound(places.firstElement.begin(), places.firstElement.end(), element,
                                      [](std::size_t e, std::uint32_t first) { return e < first; });
  if (after == places.firstElement.begin()) return std::nullopt;
  return static_cast<std::size_t>(after - places.firstElement.begin()) - 1;
}

}  // namespace wren

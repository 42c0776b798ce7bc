/*
 * Builds the list of a document's headings, works out how they nest and scores them against typed
 * text. outlineOf walks the blocks with an explicit stack, then adds source lines from the
 * engine's own list. outlineParents and matchHeading work on the finished entries and titles and
 * need no document.
 */
#include "app/core/Outline.h"

#include <glib.h>

#include <algorithm>

#include "markdown/Slugs.h"

namespace wren {

namespace {

// Headings in document order, as the renderer meets them, without recursion.
void collectHeadings(const md::Blocks& blocks, std::vector<OutlineEntry>& entries, md::HeadingSlugger& slugger) {
  // Each element is a range of blocks still to be read, and the innermost range is on top. Deep
  // nesting thus grows this vector, not the call stack.
  std::vector<std::pair<const md::Block*, const md::Block*>> pending = {{blocks.begin(), blocks.end()}};
  while (!pending.empty()) {
    auto& [next, end] = pending.back();
    if (next == end) {
      pending.pop_back();
      continue;
    }
    // Advance before anything is pushed: emplace_back may move the vector's storage, after which
    // `next` and `end` must not be used. `block` lies outside that storage and stays usable.
    const md::Block& block = *next++;
    switch (block.kind) {
      case md::Block::Kind::heading: {
        const std::string text = md::plainText(block.inlines());
        entries.push_back({block.level(), text, slugger.slug(text), std::nullopt});
        break;
      }
      case md::Block::Kind::blockQuote:
      case md::Block::Kind::alert: {
        const md::Blocks children = block.children();
        pending.emplace_back(children.begin(), children.end());
        break;
      }
      case md::Block::Kind::list: {
        // The items in order: the last pushed is read first.
        const auto& items = block.list().items;
        for (auto item = items.rbegin(); item != items.rend(); ++item) {
          const md::Blocks blocks = item->blocks();
          pending.emplace_back(blocks.begin(), blocks.end());
        }
        break;
      }
      default:
        break;
    }
  }
}

// Case folding can change the length ("ß" becomes "ss"), so offsets in folded text need not fit
// the original title.
std::string folded(const std::string& text) {
  char* lower = g_utf8_casefold(text.c_str(), static_cast<gssize>(text.size()));
  std::string result = lower != nullptr ? lower : "";
  g_free(lower);
  return result;
}

}  // namespace

std::vector<OutlineEntry> outlineOf(const md::Markdown& document) {
  std::vector<OutlineEntry> entries;
  md::HeadingSlugger slugger;
  collectHeadings(document.blocks(), entries, slugger);
  // The engine notes where headings start, in the same order.
  const md::List<std::uint32_t> lines = document.headingLines();
  // Lines are paired with headings by position only. If the counts differ, a pairing could be
  // wrong, so every line is left unset.
  if (lines.size() == entries.size())
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].line = static_cast<int>(lines[i]);
  return entries;
}

std::vector<std::optional<std::size_t>> outlineParents(const std::vector<OutlineEntry>& entries) {
  std::vector<std::optional<std::size_t>> parents(entries.size());
  std::vector<std::size_t> open;  // the chain of headings the next one may nest under
  // `open` holds indices whose levels strictly rise. For levels 1, 3, 2 the second heading nests
  // under the first; the third pops the 3 and nests under the first as well.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    while (!open.empty() && entries[open.back()].level >= entries[i].level) open.pop_back();
    if (!open.empty()) parents[i] = open.back();
    open.push_back(i);
  }
  return parents;
}

// A substring match scores its byte offset in the folded title, so earlier is better, and empty
// input matches everything with 0.
std::optional<int> matchHeading(const std::string& title, const std::string& typed) {
  if (typed.empty()) return 0;
  const std::string haystack = folded(title);
  const std::string needle = folded(typed);
  if (const std::size_t at = haystack.find(needle); at != std::string::npos) return static_cast<int>(at);
  // Fuzzy: every character of what was typed, in order; gaps cost.
  std::size_t from = 0;
  int gaps = 0;
  for (const char c : needle) {
    const std::size_t found = haystack.find(c, from);
    if (found == std::string::npos) return std::nullopt;
    gaps += static_cast<int>(found - from);
    from = found + 1;
  }
  // The 1000 ranks fuzzy matches behind substring matches that start earlier than that. "ig" in
  // "Install guide" finds 'i' at 0 and 'g' at 8, skipping 7 bytes, and scores 1007.
  return 1000 + gaps;
}

}  // namespace wren

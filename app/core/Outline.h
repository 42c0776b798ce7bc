#pragma once
// The outline of a document: its headings in order, with the plain text a reader sees and
// the anchor the page gives each (the same ids the renderer writes), and as a tree where a
// heading holds the deeper ones after it, skipped levels included.

#include <optional>
#include <string>
#include <vector>

#include "markdown/Model.h"

namespace wren {

struct OutlineEntry {
  int level = 1;
  std::string title;
  std::string anchor;
  std::optional<int> line;  // of the source, counted from 0, when known
  friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

// The headings of the document's body (nested in quotes and lists too), in order.
std::vector<OutlineEntry> outlineOf(const md::Markdown& document);

// For each entry, the entry it nests under: the nearest earlier one of a lower level.
std::vector<std::optional<std::size_t>> outlineParents(const std::vector<OutlineEntry>& entries);

// Whether `title` matches what the user typed: as a substring, or its letters in order
// (fuzzy), ignoring case; the lower the score the better, nothing for no match.
std::optional<int> matchHeading(const std::string& title, const std::string& typed);

}  // namespace wren

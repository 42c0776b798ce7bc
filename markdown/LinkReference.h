#pragma once
// Link reference definitions and the label and escape helpers shared by the block parser,
// the inline parser and the Word export.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace wren::md {

struct LinkReference {
  std::string destination;
  std::string title;
};

// Link reference definitions by normalised label.
using ReferenceMap = std::unordered_map<std::string, LinkReference>;

// The normalised labels of footnote definitions.
using FootnoteLabels = std::unordered_set<std::string>;

// Collapses white space runs to single spaces, trims, and case-folds with the full,
// locale-independent mappings (lower, then upper), so "ẞ" and "SS" give the same key.
std::string normalizeLabel(std::string_view label);

// Resolves backslash escapes of ASCII punctuation and character references.
std::string unescapeString(std::string_view s);

// Reads one link reference definition at the very start of `bytes`. Returns the number of
// bytes it occupies, or nothing when there is none there. The first definition of a label
// wins: an existing entry is kept, but the bytes are still consumed.
std::optional<std::size_t> parseLinkReferenceDefinition(std::string_view bytes, ReferenceMap& references);

}  // namespace wren::md

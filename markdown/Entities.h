#pragma once
// The table of named character references: 231 names, each standing for one character.

#include <optional>
#include <string_view>

namespace wren::md {

// The UTF-8 replacement text of `name` (without "&" and ";"), or nothing when the name is
// not in the table. Lookup is exact and case-sensitive.
std::optional<std::string_view> lookupEntity(std::string_view name);

// Number of entries in the table.
std::size_t entityCount();

}  // namespace wren::md

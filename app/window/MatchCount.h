#pragma once
// What the find fields say about their matches: "2 of 6", "6 matches", "No matches".

#include <string>

namespace wren {

// `current` is the selected match (1-based; 0 when none is); `more` says the count stopped
// at `count` and there are more.
inline std::string matchCountText(unsigned current, unsigned count, bool more = false) {
  if (count == 0) return "No matches";
  const std::string total = (more ? "more than " : "") + std::to_string(count);
  if (current > 0) return std::to_string(current) + " of " + total;
  return total + (count == 1 && !more ? " match" : " matches");
}

}  // namespace wren

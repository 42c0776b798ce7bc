#pragma once
// What the find fields say about their matches: "2 of 6", "1 of 5,230", "No matches".

#include <string>

namespace wren {

// 5230 as "5,230".
inline std::string groupedNumber(unsigned number) {
  std::string digits = std::to_string(number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// `current` is the selected match (1-based; 0 when none is); `more` says the count stopped
// at `count` and there are more.
inline std::string matchCountText(unsigned current, unsigned count, bool more = false) {
  if (count == 0) return "No matches";
  const std::string total = (more ? "more than " : "") + groupedNumber(count);
  if (current > 0) return groupedNumber(current) + " of " + total;
  return total + (count == 1 && !more ? " match" : " matches");
}

}  // namespace wren

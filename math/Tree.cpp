/*
 * Children form a linked list, so counting them or reaching the nth one walks it from the first
 * child each time.
 */
#include "math/Tree.h"

namespace wren::math {

std::uint32_t Formula::childCount(std::uint32_t i) const {
  std::uint32_t n = 0;
  for (std::uint32_t c = nodes[i].first; c != kNoNode; c = nodes[c].next) ++n;
  return n;
}

std::uint32_t Formula::child(std::uint32_t i, std::uint32_t n) const {
  std::uint32_t c = nodes[i].first;
  while (c != kNoNode && n-- > 0) c = nodes[c].next;
  return c;
}

}  // namespace wren::math

/*
 * Finds the emoji for a shortcode name by binary search in a table built into the program. The
 * search needs strictly ascending names, so a misplaced or duplicate name stops the build.
 */
#include "markdown/EmojiShortcodes.h"

#include <algorithm>
#include <iterator>

namespace wren::md {
namespace {

struct Shortcode {
  std::string_view name;
  std::string_view emoji;
};

constexpr Shortcode kShortcodes[] = {
#include "third_party/gemoji/EmojiTable.inc"
};

constexpr bool sortedByName() {
  for (std::size_t i = 1; i < std::size(kShortcodes); ++i)
    if (!(kShortcodes[i - 1].name < kShortcodes[i].name)) return false;
  return true;
}
static_assert(sortedByName(), "the generated table must be sorted by name");

}  // namespace

std::string_view emojiForShortcode(std::string_view name) {
  if (name.empty() || name.size() > 64) return {};
  auto found = std::lower_bound(std::begin(kShortcodes), std::end(kShortcodes), name,
                                [](const Shortcode& s, std::string_view n) { return s.name < n; });
  // lower_bound yields the first name not below the wanted one, which may be a different name.
  if (found == std::end(kShortcodes) || found->name != name) return {};
  return found->emoji;
}

}  // namespace wren::md

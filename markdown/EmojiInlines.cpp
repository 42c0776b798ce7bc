/*
 * Rewrites text values in place where they hold known emoji shortcodes. Values with fewer than two
 * colons, such as "10:30", are passed over before any splitting.
 */
#include "markdown/EmojiInlines.h"

#include <cstring>
#include <string>

#include "markdown/EmojiShortcodes.h"
#include "markdown/ModelAccess.h"

namespace wren::md {

namespace {

// Cheap first look: a shortcode needs two colons.
bool mayHoldShortcode(std::string_view text) {
  const void* first = std::memchr(text.data(), ':', text.size());
  if (first == nullptr) return false;
  const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(first) - text.data());
  return text.find(':', at + 1) != std::string_view::npos;
}

}  // namespace

void replaceShortcodes(std::vector<Inline>& values, std::size_t from, Arena& arena) {
  // Kept between calls so its capacity is reused; the result must go into the arena because the
  // next value overwrites this buffer.
  thread_local std::string replaced;
  for (std::size_t k = from; k < values.size(); ++k) {
    Inline& value = values[k];
    if (value.kind != Inline::Kind::text || !mayHoldShortcode(value.text())) continue;
    replaced.clear();
    bool found = false;
    splitShortcodes(
        value.text(), [&](std::string_view plain) { replaced += plain; },
        [&](std::string_view emoji) {
          replaced += emoji;
          found = true;
        });
    // Without a match the value keeps its old text and the arena does not grow.
    if (found) value = ModelAccess::text(Inline::Kind::text, arena.store(replaced));
  }
}

}  // namespace wren::md

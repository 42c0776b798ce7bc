#pragma once

#include <cstddef>
#include <string_view>

namespace wren::md {

// The emoji GitHub shows for the shortcode `name` (without its colons), or an
// empty view when the name is not on GitHub's list.
std::string_view emojiForShortcode(std::string_view name);

// True for the bytes a shortcode name may hold: a-z, 0-9, '_', '+', '-'.
constexpr bool isShortcodeByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-';
}

// Walks `text`, handing plain stretches to `plain` and each `:name:` on the
// list to `emoji` as its character. One pass: a colon that ends an unknown
// name may still open the next one ("10:30:tada:").
template <typename Plain, typename Emoji>
void splitShortcodes(std::string_view text, Plain&& plain, Emoji&& emoji) {
  std::size_t flushed = 0;
  std::size_t at = text.find(':');
  while (at != std::string_view::npos) {
    std::size_t end = at + 1;
    while (end < text.size() && isShortcodeByte(static_cast<unsigned char>(text[end]))) ++end;
    if (end == text.size() || text[end] != ':') {
      at = text.find(':', end);
      continue;
    }
    std::string_view found = emojiForShortcode(text.substr(at + 1, end - at - 1));
    if (found.empty()) {
      at = end;
      continue;
    }
    if (at > flushed) plain(text.substr(flushed, at - flushed));
    emoji(found);
    flushed = end + 1;
    at = text.find(':', flushed);
  }
  if (flushed < text.size()) plain(text.substr(flushed));
}

}  // namespace wren::md

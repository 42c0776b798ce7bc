#pragma once

#include <string_view>

namespace wren::md {

// The emoji GitHub shows for the shortcode `name` (without its colons), or an
// empty view when the name is not on GitHub's list.
std::string_view emojiForShortcode(std::string_view name);

// True for the bytes a shortcode name may hold: a-z, 0-9, '_', '+', '-'.
constexpr bool isShortcodeByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-';
}

}  // namespace wren::md

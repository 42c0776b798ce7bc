#pragma once
// What the text decoder fuzz target checks, shared with the unit test that replays its
// saved inputs: any bytes decode to valid UTF-8 no longer than three bytes per input byte,
// plus three.

#include <optional>
#include <string>
#include <string_view>

#include "app/core/TextDecoding.h"
#include "markdown/Utf8.h"

namespace wren::fuzz {

// Nothing when decoding `bytes` keeps both promises, else which one it broke.
inline std::optional<std::string> decodeProblem(std::string_view bytes) {
  const std::string text = decodeText(bytes);
  if (!md::isValidUTF8(text)) return "the text is not valid UTF-8";
  if (text.size() > 3 * bytes.size() + 3)
    return std::to_string(text.size()) + " bytes of text from " + std::to_string(bytes.size());
  return std::nullopt;
}

}  // namespace wren::fuzz

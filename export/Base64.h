#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wren {

// Strict standard base64 (RFC 4648 alphabet): padding required, no white space.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace wren

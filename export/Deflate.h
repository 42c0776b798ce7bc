#pragma once
// One-shot raw DEFLATE (RFC 1951, no zlib or gzip wrapper) over whole buffers.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wren {

// Compresses `data` into at most `capacity` bytes; nothing when it does not fit or fails.
std::optional<std::string> rawDeflate(std::string_view data, std::size_t capacity);

// Inflates `data`, which must expand to exactly `expectedSize` bytes; nothing otherwise.
std::optional<std::string> rawInflate(std::string_view data, std::size_t expectedSize);

}  // namespace wren

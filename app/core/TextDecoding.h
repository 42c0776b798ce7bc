#pragma once
// Turns the bytes of a Markdown file into text: UTF-8 (with or without a byte order mark),
// UTF-16 announced by a byte order mark, or Windows-1252 for legacy files.

#include <optional>
#include <string>
#include <string_view>

namespace wren {

// Never fails: bytes that fit no encoding are decoded as UTF-8 with U+FFFD replacements.
std::string decodeText(std::string_view bytes);

// Strict decoders used by decodeText; each gives nothing when the bytes do not fit.
std::optional<std::string> decodeUTF16(std::string_view bytes, bool bigEndian);
std::optional<std::string> decodeWindows1252(std::string_view bytes);

}  // namespace wren

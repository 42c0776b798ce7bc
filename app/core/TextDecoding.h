#pragma once
// Turns the bytes of a Markdown file into text: UTF-8 (with or without a byte order mark),
// UTF-16 announced by a byte order mark, or Windows-1252 for legacy files. A stray bad byte
// never turns a whole file into the wrong encoding: it becomes one U+FFFD.

#include <optional>
#include <string>
#include <string_view>

namespace wren {

enum class TextEncoding {
  Ascii,  // nothing beyond ASCII: no evidence for any encoding
  Utf8,
  Utf16LittleEndian,
  Utf16BigEndian,
  Windows1252,
};

struct DecodedText {
  std::string text;
  TextEncoding encoding = TextEncoding::Ascii;
};

// The first rule that applies:
// 1. a UTF-8 byte order mark: UTF-8, each bad sequence replaced by U+FFFD;
// 2. a UTF-16 byte order mark: UTF-16 in that order, each bad unit (a lone surrogate, an
//    odd last byte) replaced by U+FFFD;
// 3. well-formed UTF-8: as it is;
// 4. `previous` is UTF-8 and the bytes are well-formed but for a sequence cut off at the
//    end (a file caught half-written): UTF-8 with U+FFFD;
// 5. at least one well-formed multi-byte UTF-8 sequence: UTF-8 with U+FFFD for the rest;
// 6. otherwise Windows-1252, its five undefined bytes as U+FFFD.
// Never fails; the result is always well-formed UTF-8.
DecodedText decodeTextAs(std::string_view bytes, std::optional<TextEncoding> previous = std::nullopt);
// The same, keeping the bytes themselves (no copy) when they are the text as they are.
DecodedText decodeTextAs(std::string&& bytes, std::optional<TextEncoding> previous = std::nullopt);

inline std::string decodeText(std::string_view bytes) { return decodeTextAs(bytes).text; }

// The text of `bytes` as a view of them when they need no decoding: well-formed UTF-8,
// after a UTF-8 byte order mark if there is one. Nothing when they must be decoded.
std::optional<std::string_view> textWithoutDecoding(std::string_view bytes);

}  // namespace wren

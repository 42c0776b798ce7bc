/*
 * Sorts a text into binary, empty or readable and words the matching notice.
 */
#include "app/core/DocumentContent.h"

namespace wren {

ContentKind contentKindOf(std::string_view text) {
  // Tested before blankness. Only the first 8192 bytes count, so a NUL at offset 8192 or later
  // does not make a text binary.
  if (text.substr(0, kBinaryProbeBytes).find('\0') != std::string_view::npos) return ContentKind::Binary;
  if (text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos) return ContentKind::Empty;
  return ContentKind::Text;
}

std::optional<std::string> contentNotice(ContentKind kind, std::string_view name) {
  const std::string quoted = "\u201C" + std::string(name) + "\u201D";
  switch (kind) {
    case ContentKind::Text: return std::nullopt;
    case ContentKind::Empty: return quoted + " is empty.";
    case ContentKind::Binary: return quoted + " is not a text file: it holds binary data, which is not shown.";
  }
  return std::nullopt;
}

}  // namespace wren

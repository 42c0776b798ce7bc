#pragma once
// Files that hold nothing to read: an empty file (or one of white space only), and a binary
// file, told by a NUL character near its start, as version control and grep tell them. The
// window says which in its notice area instead of showing a blank page or garbage.

#include <optional>
#include <string>
#include <string_view>

namespace wren {

enum class ContentKind { Text, Empty, Binary };

// How much of the start of a file is looked at for a NUL character.
inline constexpr std::size_t kBinaryProbeBytes = 8 * 1024;

// Of the decoded text of a file.
ContentKind contentKindOf(std::string_view text);

// The notice for a document of this kind named `name`; nothing for text.
std::optional<std::string> contentNotice(ContentKind kind, std::string_view name);

}  // namespace wren

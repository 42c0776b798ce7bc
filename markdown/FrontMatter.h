#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wren::md {

struct FrontMatterEntry;

// One value of a YAML front matter block: text, a list, or keys with values.
struct FrontMatterValue {
  enum class Kind { Text, List, Mapping };
  Kind kind = Kind::Text;
  std::string text;                                              // Text
  std::vector<FrontMatterValue> items;                           // List
  std::vector<FrontMatterEntry> entries;                         // Mapping, in file order
};

struct FrontMatterEntry {
  std::string key;
  FrontMatterValue value;
};

// The YAML block that opens a file, as Jekyll, Hugo and MkDocs write it.
struct FrontMatter {
  // The top-level keys and their values; never empty.
  std::vector<FrontMatterEntry> entries;
  // Bytes and lines of the block, both delimiter lines included; the Markdown
  // document starts right after them.
  std::size_t byteLength = 0;
  std::size_t lineCount = 0;

  // The `title:` value when it is text.
  std::optional<std::string_view> title() const;
};

// The front matter opening `source`: a first line `---`, YAML, then a line
// `---` or `...`. Only a block whose YAML is a non-empty mapping counts; for
// anything else (no closing line, a scalar, an empty block, a YAML error, a
// block past the size, depth or alias limits) there is none and the text
// stays Markdown.
std::optional<FrontMatter> readFrontMatter(std::string_view source);

}  // namespace wren::md

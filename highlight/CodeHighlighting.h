#pragma once
// Highlighting of fenced code blocks that name their language (```python), for the preview
// and the Word and Rich Text exports. The work is KSyntaxHighlighting's, in the module
// syntax.so (see SyntaxModule.h), loaded the first time code needs it; this side holds no
// toolkit.
//
// Every function here may be called from any thread, from several at once. The module
// keeps its work per thread: a thread's first call makes its repository (about 15 ms), and
// its first block in a language loads that definition (a few ms; Markdown, which embeds many
// languages, about 100). Highlight on threads that live on from one render to the next.

#include "highlight/CodeStyle.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

struct CodeToken {
  std::uint32_t start = 0;   // byte offset into the UTF-8 code
  std::uint32_t length = 0;  // bytes
  CodeStyle style = CodeStyle::Normal;

  friend bool operator==(const CodeToken&, const CodeToken&) = default;
};

// Larger code is left plain: highlighting it would cost more than it is worth.
inline constexpr std::size_t kMaxHighlightedCodeBytes = 512 * 1024;
inline constexpr std::size_t kMaxHighlightedLineCharacters = 10'000;

// The highlighted parts of `code`: in order, not overlapping, never holding a line break,
// never of style Normal (text outside every part is plain). Nothing when the language is
// unknown or plain text, when the code is over kMaxHighlightedCodeBytes or has a line over
// kMaxHighlightedLineCharacters (code points), or when the module cannot be loaded.
// `language` is one word of a fence's info string (any case: "py", "C++", "yml", a file
// extension, a definition's name) or a name resolveCodeLanguage returned. The module keeps
// what each line gave per thread, so a thread that renders a document again does little.
std::optional<std::vector<CodeToken>> highlightCode(std::string_view language, std::string_view code);

// The name of the definition that highlights the code of a fence with this info string
// ("python title=x" → "Python", "rust,ignore" → "Rust"); nothing when its first word names
// no language or plain text, or when the module cannot be loaded.
std::optional<std::string> resolveCodeLanguage(std::string_view info);

}  // namespace wren

#pragma once
// The language words of fenced code that KSyntaxHighlighting would not find by itself (or
// would find more slowly): common short names and spellings, each with the name of the
// definition it stands for, and the words that mean plain text.

#include <optional>
#include <span>
#include <string_view>

namespace wren {

// The word of a fence's info string that names the language: its first word, which also
// ends at ',' or '{' ("rust,ignore", "js{3-5}").
std::string_view codeLanguageWord(std::string_view info);

// What a language word (any case) is known to mean without asking the library: a
// definition's name, or an empty name for plain text ("text", "console", …); nothing for
// words the table does not hold.
std::optional<std::string_view> knownCodeLanguage(std::string_view word);

// The table's entries, sorted by word, for the tests.
struct CodeLanguageAlias {
  std::string_view word;        // lower case
  std::string_view definition;  // empty: plain text
};
std::span<const CodeLanguageAlias> codeLanguageAliases();

}  // namespace wren

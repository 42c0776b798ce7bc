// The language word of an info string and the alias table, without the module.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "highlight/CodeLanguages.h"

namespace wren {
namespace {

// Checks the two steps that need no syntax module: codeLanguageWord cuts the language word out of
// an info string, and knownCodeLanguage looks such a word up in the alias table. The lookup has
// three outcomes: a definition's name, an empty name for plain text, or no value for a word the
// table lacks. Two tables of cases cover chosen inputs, and a last test walks the whole alias
// table.
struct WordCase {
  std::string_view info;
  std::string_view word;
};

// Leading spaces are skipped, and the word ends at a space, tab, comma or opening brace, while
// plus signs and hyphens belong to it. An info string that starts with a brace therefore has an
// empty word.
const WordCase kWordCases[] = {
    {"python", "python"},
    {"python title=x", "python"},
    {"python\ttitle", "python"},
    {"  rust", "rust"},
    {"rust,ignore", "rust"},
    {"rust, no_run", "rust"},
    {"js{1,3}", "js"},
    {"{note}", ""},
    {"{.python}", ""},
    {"", ""},
    {"   ", ""},
    {"c++", "c++"},
    {"objective-c", "objective-c"},
};

class WordCases : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordCases, TakeTheFirstWord) { EXPECT_EQ(codeLanguageWord(GetParam().info), GetParam().word); }

INSTANTIATE_TEST_SUITE_P(InfoStrings, WordCases, ::testing::ValuesIn(kWordCases));

struct KnownCase {
  std::string_view word;
  std::optional<std::string_view> meaning;  // "" for plain text
};

// Case is ignored, but the word must otherwise match exactly: "python " with its trailing space is
// not found, so callers have to cut the word out first.
const KnownCase kKnownCases[] = {
    {"py", "Python"},       {"PY", "Python"},         {"Python3", "Python"},      {"c++", "C++"},
    {"cpp", "C++"},         {"cc", "C++"},            {"h", "C"},                 {"hpp", "C++"},
    {"sh", "Bash"},         {"bash", "Bash"},         {"shell", "Bash"},          {"zsh", "Zsh"},
    {"js", "JavaScript"},   {"cjs", "JavaScript"},    {"ts", "TypeScript"},       {"jsx", "JavaScript React (JSX)"},
    {"yml", "YAML"},        {"jsonc", "JSON"},        {"make", "Makefile"},       {"rs", "Rust"},
    {"golang", "Go"},       {"rb", "Ruby"},           {"kt", "Kotlin"},           {"cs", "C#"},
    {"fs", "FSharp"},       {"objc", "Objective-C"},  {"pl", "Perl"},             {"r", "R Script"},
    {"patch", "Diff"},      {"tex", "LaTeX"},         {"hs", "Haskell"},          {"md", "Markdown"},
    {"text", ""},           {"TEXT", ""},             {"plaintext", ""},          {"console", ""},
    {"nosuch", std::nullopt}, {"", std::nullopt},     {"pyi", std::nullopt},      {"python ", std::nullopt},
};

class KnownCases : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownCases, MapToTheirDefinitionOrPlainText) {
  const KnownCase& c = GetParam();
  SCOPED_TRACE(c.word);
  const auto meaning = knownCodeLanguage(c.word);
  // Both sides must agree on having a value before either is read, as reading an empty optional is
  // undefined.
  ASSERT_EQ(meaning.has_value(), c.meaning.has_value());
  if (meaning) {
    EXPECT_EQ(*meaning, *c.meaning);
  }
}

INSTANTIATE_TEST_SUITE_P(Aliases, KnownCases, ::testing::ValuesIn(kKnownCases));

TEST(CodeLanguages, TableWordsAreLowerCaseAndFindThemselves) {
  for (const CodeLanguageAlias& alias : codeLanguageAliases()) {
    for (const char c : alias.word) EXPECT_FALSE(c >= 'A' && c <= 'Z') << alias.word;
    const auto meaning = knownCodeLanguage(alias.word);
    ASSERT_TRUE(meaning.has_value()) << alias.word;
    // A word entered twice with different definitions fails here, because the lookup gives one
    // answer for both entries.
    EXPECT_EQ(*meaning, alias.definition) << alias.word;
  }
}

}  // namespace
}  // namespace wren

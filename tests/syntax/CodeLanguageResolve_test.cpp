// Which definition a fence's info string resolves to, and that every name in the alias table
// is one the library has.

#include <optional>
#include <string>
#include <string_view>

#include "highlight/CodeLanguages.h"
#include "tests/syntax/SyntaxTestSupport.h"

namespace wren {
namespace {

class CodeLanguageResolve : public test::WithSyntaxModule {};

struct ResolveCase {
  std::string_view info;
  std::optional<std::string_view> definition;
};

const ResolveCase kCases[] = {
    {"python", "Python"},
    {"python title=\"a.py\"", "Python"},
    {"  py", "Python"},
    {"rust,ignore", "Rust"},
    {"js{3-5}", "JavaScript"},
    {"C++", "C++"},
    {"cpp", "C++"},
    {"yml", "YAML"},
    {"sh", "Bash"},
    {"zsh", "Zsh"},
    {"mjs", "JavaScript"},
    {"tsx", "TypeScript React (TSX)"},
    {"dockerfile", "Dockerfile"},
    {"Makefile", "Makefile"},
    {"golang", "Go"},
    {"pyi", "Python"},
    {"cuh", "C++"},
    {"Rs", "Rust"},
    {"modula-2", "Modula-2"},
    {"CMakeLists.txt", "CMake"},
    {"PKGBUILD", "Bash"},
    {"text", std::nullopt},
    {"console", std::nullopt},
    {"{note}", std::nullopt},
    {"{.python}", std::nullopt},
    {"", std::nullopt},
    {"nosuchlanguage", std::nullopt},
};

class ResolveCases : public test::WithSyntaxModuleCases<ResolveCase> {};

TEST_P(ResolveCases, NamesTheDefinition) {
  const ResolveCase& c = GetParam();
  SCOPED_TRACE(c.info);
  const auto name = resolveCodeLanguage(c.info);
  ASSERT_EQ(name.has_value(), c.definition.has_value());
  if (name) {
    EXPECT_EQ(*name, *c.definition);
  }
}

INSTANTIATE_TEST_SUITE_P(InfoStrings, ResolveCases, ::testing::ValuesIn(kCases));

// A misspelt name in the table would leave its words plain without any other sign.
TEST_F(CodeLanguageResolve, EveryAliasNamesADefinitionOfTheLibrary) {
  for (const CodeLanguageAlias& alias : codeLanguageAliases()) {
    if (alias.definition.empty()) continue;
    const auto name = resolveCodeLanguage(alias.word);
    EXPECT_EQ(name.value_or("(none)"), alias.definition) << alias.word;
  }
}

// What resolveCodeLanguage returns is accepted as a language again.
TEST_F(CodeLanguageResolve, ResolvedNamesHighlight) {
  for (const std::string_view info : {"py", "tsx", "yml", "c++", "tcl/tk", "objective-c++"}) {
    const auto name = resolveCodeLanguage(info);
    ASSERT_TRUE(name.has_value()) << info;
    EXPECT_TRUE(highlightCode(*name, "x = 1\n").has_value()) << *name;
  }
}

}  // namespace
}  // namespace wren

#pragma once
// The test programs load the module built beside the program (WREN_SYNTAX_MODULE_FILE, from
// tests/syntax/CMakeLists.txt), and tell apart a test's failure from a module that did not load.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/CodeHighlighting.h"
#include "highlight/SyntaxModule.h"

namespace wren::test {

class WithSyntaxModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setSyntaxModulePath(WREN_SYNTAX_MODULE_FILE); }
  void SetUp() override { ASSERT_EQ(syntaxModuleError(), ""); }
};

template <typename Case>
class WithSyntaxModuleCases : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { setSyntaxModulePath(WREN_SYNTAX_MODULE_FILE); }
  void SetUp() override { ASSERT_EQ(syntaxModuleError(), ""); }
};

// The faults every result is checked for: parts out of order, overlapping, past the end,
// empty, holding a line break or of style Normal.
inline void expectWellFormed(const std::vector<CodeToken>& tokens, std::string_view code) {
  std::uint64_t reached = 0;
  for (const CodeToken& token : tokens) {
    const std::uint64_t end = std::uint64_t{token.start} + token.length;
    EXPECT_GE(token.start, reached) << "out of order or overlapping at " << token.start;
    EXPECT_GT(token.length, 0u) << "empty at " << token.start;
    ASSERT_LE(end, code.size()) << "past the end at " << token.start;
    EXPECT_EQ(code.substr(token.start, token.length).find('\n'), std::string_view::npos) << "line break at " << token.start;
    EXPECT_NE(token.style, CodeStyle::Normal) << "Normal part at " << token.start;
    reached = end;
  }
}

// The style of the part that covers all of code[start, start + length), or Normal when no
// single part does.
// (The parts are in order: the last one starting at or before `start` is the only candidate.)
inline CodeStyle styleCovering(const std::vector<CodeToken>& tokens, std::size_t start, std::size_t length) {
  auto after = std::upper_bound(tokens.begin(), tokens.end(), start,
                                [](std::size_t at, const CodeToken& token) { return at < token.start; });
  if (after == tokens.begin()) return CodeStyle::Normal;
  const CodeToken& token = *(after - 1);
  return start + length <= std::size_t{token.start} + token.length ? token.style : CodeStyle::Normal;
}

// Whether one part is exactly code[start, start + length).
inline bool hasPart(const std::vector<CodeToken>& tokens, std::size_t start, std::size_t length) {
  for (const CodeToken& token : tokens) {
    if (token.start == start && token.length == length) return true;
  }
  return false;
}

}  // namespace wren::test

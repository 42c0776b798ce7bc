// Without its module, fenced code stays plain and the reason is kept.

#include <gtest/gtest.h>

#include "highlight/CodeHighlighting.h"
#include "highlight/SyntaxModule.h"

namespace wren {
namespace {

TEST(SyntaxModuleMissing, CodeStaysPlain) {
  setSyntaxModulePath("/nonexistent/wren/syntax.so");
  EXPECT_FALSE(highlightCode("python", "import os\n").has_value());
  EXPECT_FALSE(resolveCodeLanguage("python").has_value());
  EXPECT_EQ(syntaxModule(), nullptr);
  EXPECT_NE(syntaxModuleError().find("/nonexistent/wren/syntax.so"), std::string::npos) << syntaxModuleError();
}

}  // namespace
}  // namespace wren

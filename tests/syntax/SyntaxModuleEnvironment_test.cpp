// WREN_SYNTAX_MODULE names the module for programs that do not sit beside the program.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "highlight/CodeHighlighting.h"
#include "highlight/SyntaxModule.h"

namespace wren {
namespace {

TEST(SyntaxModuleEnvironment, LoadsTheModuleItNames) {
  ASSERT_EQ(setenv("WREN_SYNTAX_MODULE", WREN_SYNTAX_MODULE_FILE, 1), 0);
  EXPECT_TRUE(highlightCode("python", "import os\n").has_value()) << syntaxModuleError();
  EXPECT_EQ(syntaxModuleError(), "");
}

}  // namespace
}  // namespace wren

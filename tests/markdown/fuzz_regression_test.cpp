// Every input the fuzzer ever crashed on, or that once took too long, parses and renders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "markdown/HTMLRenderer.h"
#include "markdown/Model.h"
#include "tests/fuzz/SavedInputs.h"

namespace wren::md {
namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, AllSavedInputsParseAndRender) {
  const char* root = std::getenv("WREN_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const auto inputs = fuzz::savedInputs(fs::path(root) / "tests/fuzz/regressions/parse_render");
  if (inputs.empty()) GTEST_SKIP() << "no saved inputs";
  for (const auto& input : inputs) {
    const std::string html = HTMLRenderer().render(Markdown::parse(input.bytes));
    EXPECT_TRUE(html.empty() || html.back() == '\n') << input.path;
  }
}

}  // namespace
}  // namespace wren::md

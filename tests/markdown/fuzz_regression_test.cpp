// Every input the fuzzer ever crashed on, or that once took too long, parses and renders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "markdown/HTMLRenderer.h"
#include "markdown/Model.h"

namespace wren::md {
namespace {

TEST(FuzzRegressions, AllSavedInputsParseAndRender) {
  const char* root = std::getenv("WREN_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const std::filesystem::path folder = std::filesystem::path(root) / "tests/fuzz/regressions";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no saved inputs";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string html = HTMLRenderer().render(Markdown::parse(input));
    EXPECT_TRUE(html.empty() || html.back() == '\n') << entry.path();
  }
}

}  // namespace
}  // namespace wren::md

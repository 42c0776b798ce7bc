// Every input the Rich Text fuzzer ever failed on now exports to a balanced RTF document.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/fuzz/RtfProperties.h"
#include "tests/fuzz/SavedInputs.h"

namespace wren {
namespace {

namespace fs = std::filesystem;

TEST(RtfFuzzRegressions, AllSavedInputsExportToBalancedRtf) {
  const char* root = std::getenv("WREN_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const auto inputs = fuzz::savedInputs(fs::path(root) / "tests/fuzz/regressions/rtf");
  if (inputs.empty()) GTEST_SKIP() << "no saved inputs";
  for (const auto& input : inputs) EXPECT_EQ(fuzz::rtfProblem(input.bytes), std::nullopt) << input.path;
}

}  // namespace
}  // namespace wren

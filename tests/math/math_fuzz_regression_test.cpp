// Every input the formula fuzzer ever failed on now converts to sound MathML and Office Math.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/fuzz/MathProperties.h"
#include "tests/fuzz/SavedInputs.h"

namespace wren {
namespace {

namespace fs = std::filesystem;

TEST(MathFuzzRegressions, AllSavedInputsConvertSoundly) {
  const char* root = std::getenv("WREN_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const auto inputs = fuzz::savedInputs(fs::path(root) / "tests/fuzz/regressions/math");
  if (inputs.empty()) GTEST_SKIP() << "no saved inputs";
  for (const auto& input : inputs)
    EXPECT_EQ(fuzz::mathProblem(input.bytes), std::nullopt) << input.path;
}

}  // namespace
}  // namespace wren

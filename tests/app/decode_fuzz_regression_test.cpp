// Every input the text decoder fuzzer ever failed on now decodes to bounded, valid UTF-8.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/fuzz/DecodeProperties.h"
#include "tests/fuzz/SavedInputs.h"

namespace wren {
namespace {

namespace fs = std::filesystem;

TEST(DecodeFuzzRegressions, AllSavedInputsDecodeToBoundedValidText) {
  const char* root = std::getenv("WREN_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const auto inputs = fuzz::savedInputs(fs::path(root) / "tests/fuzz/regressions/decode_text");
  if (inputs.empty()) GTEST_SKIP() << "no saved inputs";
  for (const auto& input : inputs)
    EXPECT_EQ(fuzz::decodeProblem(input.bytes), std::nullopt) << input.path;
}

}  // namespace
}  // namespace wren

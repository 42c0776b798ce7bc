// Every input the Word export fuzzer ever failed on now exports to a sound package.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/fuzz/DocxProperties.h"
#include "tests/fuzz/SavedInputs.h"

namespace wren {
namespace {

namespace fs = std::filesystem;

TEST(DocxFuzzRegressions, AllSavedInputsExportToSoundPackages) {
  const char* root = std::getenv("WREN_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const auto inputs = fuzz::savedInputs(fs::path(root) / "tests/fuzz/regressions/docx");
  if (inputs.empty()) GTEST_SKIP() << "no saved inputs";
  for (const auto& input : inputs) {
    const Bytes package = fuzz::exportWithoutPictures(input.bytes);
    EXPECT_EQ(fuzz::packageProblem(package), std::nullopt) << input.path;
  }
}

}  // namespace
}  // namespace wren

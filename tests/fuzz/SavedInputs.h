#pragma once
// The inputs a fuzz target once failed on, kept in tests/fuzz/regressions/<target>/ and
// replayed by the unit tests.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace wren::fuzz {

struct SavedInput {
  std::filesystem::path path;
  std::string bytes;
};

// Every file in `folder`, by name so failures come out in the same order on each run;
// nothing when the folder does not exist.
inline std::vector<SavedInput> savedInputs(const std::filesystem::path& folder) {
  std::vector<SavedInput> inputs;
  if (!std::filesystem::is_directory(folder)) return inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    inputs.push_back({entry.path(), std::move(bytes)});
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const SavedInput& a, const SavedInput& b) { return a.path < b.path; });
  return inputs;
}

}  // namespace wren::fuzz

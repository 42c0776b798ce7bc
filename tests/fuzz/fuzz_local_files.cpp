// libFuzzer entry: the rules that decide which local files a page may read hold for any
// address, folders and links (tests/fuzz/LocalFileProperties.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tests/fuzz/LocalFileProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto problem = wren::fuzz::localFileProblem(input)) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    __builtin_trap();
  }
  return 0;
}

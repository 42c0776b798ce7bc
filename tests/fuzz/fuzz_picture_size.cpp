// libFuzzer entry: any bytes as a picture. The header reader never says less than the
// decoder then reads, and the export decoder returns nothing above the pixel budget. Run
// with a malloc limit (run.sh sets one) so that an allocation by a believed header shows.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tests/fuzz/PictureSizeProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto problem = wren::fuzz::pictureSizeProblem(input)) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    __builtin_trap();
  }
  return 0;
}

// libFuzzer entry: any bytes exported to Word give a ZIP whose XML parts are well-formed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tests/fuzz/DocxProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto problem = wren::fuzz::packageProblem(wren::fuzz::exportWithoutPictures(input))) {
    std::fprintf(stderr, "%s\n", problem->c_str());  // libFuzzer's log then says what broke
    __builtin_trap();
  }
  return 0;
}

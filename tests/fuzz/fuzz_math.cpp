// libFuzzer entry: any bytes convert to MathML and Office Math that are well-formed, nested
// within what an HTML parser keeps, and in proportion to the input in size.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tests/fuzz/MathProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto problem = wren::fuzz::mathProblem(input)) {
    std::fprintf(stderr, "%s\n", problem->c_str());  // libFuzzer's log then says what broke
    __builtin_trap();
  }
  return 0;
}

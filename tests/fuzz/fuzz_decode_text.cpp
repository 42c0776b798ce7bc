// libFuzzer entry: any bytes decode to valid UTF-8 of bounded size, without crashing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tests/fuzz/DecodeProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto problem = wren::fuzz::decodeProblem(input)) {
    std::fprintf(stderr, "%s\n", problem->c_str());  // libFuzzer's log then says what broke
    __builtin_trap();
  }
  return 0;
}

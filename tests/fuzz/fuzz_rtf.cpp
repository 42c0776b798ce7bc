// libFuzzer entry: any bytes, as Markdown, export to a whole, balanced RTF document; as RTF,
// they read back without crashing.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tests/fuzz/RtfProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto problem = wren::fuzz::rtfProblem(input)) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    __builtin_trap();
  }
  return 0;
}

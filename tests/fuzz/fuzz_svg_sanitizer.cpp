// libFuzzer entry: any bytes given to the SVG sanitiser either are refused or come out as
// an SVG that reads again as itself, with no element that runs or loads anything.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagram/SvgSanitizer.h"

namespace {

bool containsNoCase(std::string_view text, std::string_view lower) {
  for (std::size_t i = 0; i + lower.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < lower.size()) {
      char c = text[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != lower[k]) break;
      ++k;
    }
    if (k == lower.size()) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto clean = wren::sanitizeSvg(input, "wd1");
  if (!clean) return 0;
  // Text is escaped, so a "<" that begins any of these is an element.
  for (const std::string_view bad : {"<script", "<foreignobject", "<image", "<iframe", "<animate", "<set"}) {
    if (containsNoCase(clean->svg, bad)) __builtin_trap();
  }
  const auto again = wren::sanitizeSvg(clean->svg, "wd1");
  if (!again || again->svg != clean->svg) __builtin_trap();
  return 0;
}

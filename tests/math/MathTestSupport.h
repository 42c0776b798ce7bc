#pragma once
// Helpers shared by the formula tests.

#include <string>
#include <string_view>

#include "math/Math.h"

namespace wren::math::testing {

// The MathML inside <semantics><mrow>…</mrow><annotation…>: what a case table compares.
inline std::string mathmlBody(std::string_view latex, Display display = Display::Block) {
  const std::string m = toMathML(parse(latex), display);
  constexpr std::string_view kStart = "<semantics><mrow>";
  const std::size_t begin = m.find(kStart);
  const std::size_t end = m.rfind("</mrow><annotation");
  if (begin == std::string::npos || end == std::string::npos || end < begin)
    return "unexpected: " + m;
  return m.substr(begin + kStart.size(), end - begin - kStart.size());
}

}  // namespace wren::math::testing

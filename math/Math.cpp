#include "math/Math.h"

#include "math/Parser.h"

namespace wren::math {

Formula parse(std::string_view latex) {
  // Offsets are 32 bits; no formula comes near that.
  constexpr std::size_t kLimit = 0x7FFFFFFF;
  return Parser(latex.substr(0, kLimit)).run();
}

bool hasErrors(const Formula& formula) { return formula.errors > 0; }

}  // namespace wren::math

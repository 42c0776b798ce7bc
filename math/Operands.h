#pragma once
// What Office Math spells out and TeX leaves implicit: what an n-ary operator or a function
// applies to (m:nary and m:func hold it in m:e), and which delimiters of a row pair up
// (m:d). An operand runs to the next relation, binary operator, punctuation, text or
// closing delimiter at its level, a parenthesised term counting as one; a function takes
// the terms up to the next of those or the next function.

#include <cstdint>
#include <vector>

#include "math/Tree.h"

namespace wren::math {

struct RowPlan {
  std::vector<std::uint32_t> items;  // the row's children
  // Where each item's emission ends: after its operand for an n-ary operator or a
  // function, right after itself otherwise.
  std::vector<std::uint32_t> end;
  std::vector<std::int64_t> match;  // for an opening delimiter, its closing one; else -1
};

RowPlan planRow(const Formula& f, std::uint32_t row);

bool isNary(const Formula& f, std::uint32_t n);      // ∑ or ∫, with or without scripts
bool isFunction(const Formula& f, std::uint32_t n);  // sin, log_2, lim_{x→0}
bool isFence(const Node& n);                         // | or ‖, which open and close alike

}  // namespace wren::math

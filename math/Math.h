#pragma once
// LaTeX mathematics rendered without running a script: MathML Core for the page, Office
// Math (OMML) for Word, readable linear text for Rich Text.

#include <string>
#include <string_view>

#include "math/Tree.h"

namespace wren::math {

enum class Display { Inline, Block };

// Never fails: what cannot be understood becomes error nodes holding its source.
Formula parse(std::string_view latex);

// <math display="…"><semantics>…<annotation encoding="application/x-tex">…</semantics></math>
std::string toMathML(const Formula& formula, Display display);

// <m:oMath>…</m:oMath>, inside <m:oMathPara> for a block. Prefixes m: (and w: for colour),
// which the enclosing document declares.
std::string toOMML(const Formula& formula, Display display);

// UnicodeMath-like plain text: x², (a+b)/c, √(x), α.
std::string toLinearText(const Formula& formula);

bool hasErrors(const Formula& formula);

}  // namespace wren::math

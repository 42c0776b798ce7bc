// Formulas as linear text for Rich Text: UnicodeMath-like, with Unicode super- and
// subscripts where a whole script has them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/Math.h"

namespace wren::math {
namespace {

// Each row is parsed, written as one line and compared as an exact string. Grouping is added only
// where a flat line would change the meaning: \frac{a+b}{c} needs parentheses and gives (a + b)/c,
// while \frac{a}{b} stays a/b.
TEST(LinearText, Cases) {
  struct Case {
    std::string latex;
    std::string text;
  };
  // The expected text uses the true minus sign U+2212 where the input has a hyphen, so a row typed
  // with a plain hyphen fails. An unknown command survives as its source, whereas a colour or box
  // disappears and leaves its content.
  const std::vector<Case> cases = {
      {"x^2 + y^2 = z^2", "x² + y² = z²"},
      {"x^{n+1} + x^{-1}", "xⁿ⁺¹ + x⁻¹"},
      {"x_i + x_{i+1} + x_{ij}", "xᵢ + xᵢ₊₁ + xᵢⱼ"},
      // Scripts without such characters keep ^ and _, parenthesised when not one term.
      {"x^{a+b}", "x^(a + b)"},
      {"e^{i\\pi}", "e^(iπ)"},
      {"x_\\alpha", "x_α"},
      {"\\frac{a}{b}", "a/b"},
      {"\\frac{a+b}{c}", "(a + b)/c"},
      {"\\frac{1}{\\sqrt{2}}", "1/√2"},
      {"\\sqrt{x} + \\sqrt{x+1}", "√x + √(x + 1)"},
      {"\\sqrt[3]{x} + \\sqrt[4]{y} + \\sqrt[n]{z}", "∛x + ∜y + √(n&z)"},
      {"\\alpha + \\beta = \\Gamma", "α + β = Γ"},
      {"\\sum_{i=1}^{n} i", "∑ᵢ₌₁ⁿ i"},
      {"\\int_0^\\infty e^{-x}\\,dx", "∫₀^∞ e^(−x) dx"},
      {"\\sin x + \\cos(y)", "sin x + cos(y)"},
      {"\\log_2 n", "log₂ n"},
      {"\\lim_{x \\to 0} f(x)", "lim_(x → 0) f(x)"},
      {"\\hat{x} + \\vec v + \\widehat{xy}", "x\u0302 + v\u20D7 + (xy)\u0302"},
      {"\\overline{AB}", "(AB)\u0305"},
      {"\\underbrace{a+b}_{n}", "⏟(a + b)ₙ"},
      {"\\binom{n}{k}", "(n¦k)"},
      {"\\left( \\frac{a}{b} \\right)", "(a/b)"},
      {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", "(a, b; c, d)"},
      {"\\begin{cases} x & x \\geq 0 \\\\ -x & x < 0 \\end{cases}", "{x, x ≥ 0; −x, x < 0"},
      {"\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}", "a = b; c = d"},
      {"\\text{if } x > 0", "if\u00A0x > 0"},
      {"\\mathbb{R}^n", "ℝⁿ"},
      {"f'(x) + g''", "f′(x) + g″"},
      {"a \\pmod{n}", "a (mod n)"},
      {"-x", "−x"},
      {"a, b, c", "a, b, c"},
      {"\\color{red} x \\boxed{y}", "xy"},
      {"\\foo + 1", "\\foo + 1"},
      {"x \\quad y", "x y"},
      {"\\phantom{x}y", "y"},
  };
  // EXPECT lets the later rows run after a mismatch, and the streamed LaTeX names the row that
  // failed.
  for (const auto& c : cases) EXPECT_EQ(toLinearText(parse(c.latex)), c.text) << c.latex;
}

}  // namespace
}  // namespace wren::math

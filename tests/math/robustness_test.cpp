// Input nested a hundred thousand deep, or malformed throughout, converts without
// exhausting the stack: past the depth limit the rest of the group becomes an error node,
// and every output stays well-formed and in proportion to the input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/Math.h"
#include "tests/fuzz/MathProperties.h"

namespace wren::math {
namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

constexpr int kDeep = 100000;

TEST(Robustness, DeepNestingStopsAtTheLimitWithAnError) {
  struct Case {
    std::string name;
    std::string latex;
  };
  const std::vector<Case> cases = {
      {"braces", repeat("{", kDeep) + "x" + repeat("}", kDeep)},
      {"fractions", repeat("\\frac{", kDeep) + "x" + repeat("}{y}", kDeep)},
      {"fractions without braces", repeat("\\frac", kDeep) + "xy"},
      {"roots", repeat("\\sqrt{", kDeep) + "x" + repeat("}", kDeep)},
      {"roots without braces", repeat("\\sqrt", kDeep) + "x"},
      {"delimiters", repeat("\\left(", kDeep) + "x" + repeat("\\right)", kDeep)},
      {"environments", repeat("\\begin{pmatrix}", kDeep) + "x" + repeat("\\end{pmatrix}", kDeep)},
      {"superscripts", repeat("x^{", kDeep) + "x" + repeat("}", kDeep)},
      {"braces with labels", repeat("\\overbrace{", kDeep) + "x" + repeat("}^{a}", kDeep)},
      {"binomials", repeat("\\binom{", kDeep) + "x" + repeat("}{a}", kDeep)},
      {"colours", repeat("\\color{red}", kDeep) + "x"},
      {"optional arguments", repeat("\\sqrt[", kDeep) + "x"},
  };
  for (const auto& c : cases) {
    const Formula f = parse(c.latex);
    EXPECT_TRUE(hasErrors(f)) << c.name;
    EXPECT_EQ(fuzz::mathProblem(c.latex), std::nullopt) << c.name;
  }
}

TEST(Robustness, DeepButLegalNestingIsKept) {
  const std::string latex = repeat("\\frac{", 20) + "x" + repeat("}{y}", 20);
  const Formula f = parse(latex);
  EXPECT_FALSE(hasErrors(f));
  const std::string mathml = toMathML(f, Display::Block);
  std::size_t fractions = 0;
  for (std::size_t at = 0; (at = mathml.find("<mfrac>", at)) != std::string::npos; ++at)
    ++fractions;
  EXPECT_EQ(fractions, 20u);
}

TEST(Robustness, BeyondTheLimitTheRestOfTheGroupIsOneError) {
  // The groups up to the limit stay; the one beyond it, with all it holds, is the error.
  const std::string latex =
      "\\frac{" + repeat("\\sqrt{", 300) + "y" + repeat("}", 300) + "}{z} + w";
  const Formula f = parse(latex);
  EXPECT_EQ(f.errors, 1u);
  const std::string mathml = toMathML(f, Display::Inline);
  EXPECT_NE(mathml.find("<mi>z</mi>"), std::string::npos);
  EXPECT_NE(mathml.find("<mo>+</mo><mi>w</mi>"), std::string::npos);
  // The error holds the deepest roots, their argument and their closing braces.
  const std::size_t error = mathml.find("<merror><mtext>\\sqrt{");
  ASSERT_NE(error, std::string::npos);
  EXPECT_NE(mathml.find("y}}}", error), std::string::npos);
}

TEST(Robustness, MalformedInputAtScale) {
  const std::vector<std::string> inputs = {
      repeat("}", kDeep),
      repeat("&", kDeep),
      repeat("\\right)", kDeep),
      repeat("a_", kDeep),
      repeat("a\\over ", kDeep),
      repeat("\\\\[", kDeep),
      repeat("\\end{x}", kDeep),
      repeat("'", kDeep),
      repeat("\\sum_i ", kDeep) + "x",
      repeat("\\sin ", kDeep) + "x",
      repeat("\\text{", kDeep),
      repeat("\\begin{matrix}&", kDeep),
      "\\begin{matrix}" + repeat("&", kDeep) + repeat("\\\\", kDeep) + "\\end{matrix}",
  };
  for (const auto& latex : inputs)
    EXPECT_EQ(fuzz::mathProblem(latex), std::nullopt) << latex.substr(0, 20);
}

TEST(Robustness, LongRowsNestNoDeeperThanTheLimit) {
  // Legal, and flat in MathML, but nested in Office Math: delimiters, operators' operands.
  const std::vector<std::string> inputs = {
      repeat("(", kDeep) + "x" + repeat(")", kDeep),
      repeat("(", kDeep) + "x" + repeat(")^2", kDeep),
      repeat("|", kDeep),
      repeat("\\sum_i \\sin(", kDeep) + "x" + repeat(")", kDeep),
  };
  for (const auto& latex : inputs) {
    EXPECT_FALSE(hasErrors(parse(latex)));
    EXPECT_EQ(fuzz::mathProblem(latex), std::nullopt) << latex.substr(0, 20);
  }
}

TEST(Robustness, ErrorsHoldExactlyTheSourceTheyReplace) {
  struct Case {
    std::string latex;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"\\frac{a}", {"\\frac{a}"}},
      {"x + {a+b", {"{a+b"}},
      {"\\left( x \\right", {"\\left( x \\right"}},
      {"x^2^3", {"^3"}},
      {"\\foo\\bar{", {"\\foo", "\\bar{"}},
      {"a & b \\\\ c", {"&"}},
      {"\\sqrt{\\frac{a}}", {"\\frac{a}"}},
      {"\\begin{pmatrix} a & \\end{matrix} \\end{pmatrix}", {"\\end{matrix}"}},
      {"{\\left( a } \\right)", {"\\left( a ", "\\right)"}},
  };
  for (const auto& c : cases) {
    const Formula f = parse(c.latex);
    // Frames given up on leave nodes in the vector but out of the tree: walk the tree.
    std::vector<std::string> errors;
    std::vector<std::uint32_t> stack = {f.root};
    while (!stack.empty()) {
      const std::uint32_t n = stack.back();
      stack.pop_back();
      if (f[n].kind == NodeKind::Error) errors.emplace_back(f.sourceOf(n));
      std::vector<std::uint32_t> children;
      for (std::uint32_t k = f[n].first; k != kNoNode; k = f[k].next) children.push_back(k);
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    EXPECT_EQ(errors, c.errors) << c.latex;
  }
}

}  // namespace
}  // namespace wren::math

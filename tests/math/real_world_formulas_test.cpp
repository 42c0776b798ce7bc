// Fifty well-known formulas convert without a single error, to MathML with no merror and
// to Office Math that reads back as XML.

#include <gtest/gtest.h>

#include "math/Math.h"
#include "tests/math/OmmlSkeleton.h"
#include "tests/math/RealWorldFormulas.h"

namespace wren::math {
namespace {

TEST(RealWorldFormulas, ThereAreFifty) { EXPECT_EQ(std::size(testing::kRealWorldFormulas), 50u); }

TEST(RealWorldFormulas, ConvertWithoutErrors) {
  for (const auto& [name, latex] : testing::kRealWorldFormulas) {
    const Formula formula = parse(latex);
    EXPECT_FALSE(hasErrors(formula)) << name;
    for (const auto display : {Display::Inline, Display::Block}) {
      const std::string mathml = toMathML(formula, display);
      EXPECT_EQ(mathml.find("<merror>"), std::string::npos) << name;
      EXPECT_TRUE(testing::ommlSkeleton(toOMML(formula, display)).has_value()) << name;
    }
    EXPECT_FALSE(toLinearText(formula).empty()) << name;
  }
}

}  // namespace
}  // namespace wren::math

// The colours generated from the library's themes: both themes in the style sheet, the
// classes as codeStyleClass names them, and the exports' table agreeing with the sheet.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "highlight/CodeHighlightTheme.h"

namespace wren {
namespace {

// Checks the generated style sheet and the look-up table behind the exports against each other.
// The sheet is cut at this media query: rules before it are the light half, rules from it on the
// dark half, so the text here must match the generated line exactly. ruleOf() finds a style's rule
// in either half through codeStyleClass, and the remaining tests pin down those class names.
constexpr std::string_view kDarkStart = "@media screen and (prefers-color-scheme: dark) {";

// Pads to six digits, as the sheet writes its colours. The buffer just fits #, six digits and the
// final NUL.
std::string hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb));
  return text;
}

// The rule of `style` in `sheet`, or an empty string.
std::string_view ruleOf(std::string_view sheet, CodeStyle style) {
  // The " {" at the end keeps .hl-comment from matching the rule of .hl-comment-var.
  const std::string selector = std::string(".") + codeStyleClass(style) + " {";
  const std::size_t at = sheet.find(selector);
  if (at == std::string_view::npos) return {};
  // The result is a view into the sheet, closing brace included, and is valid only while the sheet
  // is.
  return sheet.substr(at, sheet.find('}', at) - at + 1);
}

TEST(CodeHighlightTheme, TheSheetHasALightAndADarkHalf) {
  const std::string_view css = codeHighlightCSS();
  const std::size_t dark = css.find(kDarkStart);
  ASSERT_NE(dark, std::string_view::npos);
  const std::string_view light = css.substr(0, dark);
  const std::string_view darkHalf = css.substr(dark);
  for (const CodeStyle style : {CodeStyle::Keyword, CodeStyle::String, CodeStyle::Comment, CodeStyle::Function,
                                CodeStyle::DecVal, CodeStyle::Preprocessor}) {
    SCOPED_TRACE(codeStyleClass(style));
    // A missing rule comes back empty, so this fails for it too.
    EXPECT_NE(ruleOf(light, style).find("color: #"), std::string_view::npos);
    EXPECT_NE(ruleOf(darkHalf, style).find("color: #"), std::string_view::npos);
  }
  // The themes differ where a light colour would not read on a dark page.
  EXPECT_NE(ruleOf(light, CodeStyle::Keyword), ruleOf(darkHalf, CodeStyle::Keyword));
  // Normal text keeps the page's colour.
  EXPECT_EQ(css.find(".hl-normal"), std::string_view::npos);
}

TEST(CodeHighlightTheme, TheExportsColoursAreTheSheetsLightOnes) {
  const std::string_view css = codeHighlightCSS();
  const std::string_view light = css.substr(0, css.find(kDarkStart));
  for (std::size_t i = 1; i < kCodeStyleCount; ++i) {
    const auto style = static_cast<CodeStyle>(i);
    SCOPED_TRACE(codeStyleClass(style));
    const CodeStyleLook& look = codeStyleLook(style);
    const std::string_view rule = ruleOf(light, style);
    // Both sides are booleans, so the check works in both directions: a colour in the table must
    // be in the sheet, and a style without one must not show its value there.
    EXPECT_EQ(rule.find("color: " + hex(look.color)) != std::string_view::npos, look.hasColor);
    EXPECT_EQ(rule.find("font-weight: bold") != std::string_view::npos, look.bold);
    EXPECT_EQ(rule.find("font-style: italic") != std::string_view::npos, look.italic);
  }
  // Guards the loop above, which would also pass if table and sheet were both empty.
  EXPECT_TRUE(codeStyleLook(CodeStyle::Keyword).hasColor);
  EXPECT_NE(codeStyleLook(CodeStyle::Keyword).color, codeStyleLook(CodeStyle::Comment).color);
}

struct ClassCase {
  CodeStyle style;
  std::string_view name;
};

// Names of several words are split with hyphens, and the value 200, outside the styles, falls back
// to hl-normal.
const ClassCase kClassCases[] = {
    {CodeStyle::Normal, "hl-normal"},          {CodeStyle::Keyword, "hl-keyword"},
    {CodeStyle::ControlFlow, "hl-control-flow"}, {CodeStyle::BuiltIn, "hl-built-in"},
    {CodeStyle::SpecialChar, "hl-special-char"}, {CodeStyle::DataType, "hl-data-type"},
    {CodeStyle::DecVal, "hl-dec-val"},         {CodeStyle::BaseN, "hl-base-n"},
    {CodeStyle::CommentVar, "hl-comment-var"}, {CodeStyle::Others, "hl-others"},
    {static_cast<CodeStyle>(200), "hl-normal"},
};

class ClassCases : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassCases, NameTheStyle) { EXPECT_EQ(codeStyleClass(GetParam().style), GetParam().name); }

INSTANTIATE_TEST_SUITE_P(Styles, ClassCases, ::testing::ValuesIn(kClassCases));

TEST(CodeHighlightTheme, EveryStyleHasItsOwnClass) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < kCodeStyleCount; ++i) {
    const std::string_view name = codeStyleClass(static_cast<CodeStyle>(i));
    EXPECT_EQ(name.substr(0, 3), "hl-");
    names.insert(name);
  }
  // A set drops duplicates, so two styles sharing a class would leave fewer names than styles.
  EXPECT_EQ(names.size(), kCodeStyleCount);
}

}  // namespace
}  // namespace wren

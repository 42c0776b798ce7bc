/*
 * Pins how runs of asterisks, underscores and tildes turn into em, strong and del, or stay as
 * text. Each row pairs a Markdown input with the whole inline HTML expected, without a paragraph
 * around it. One parameterized body serves the three tables, and two separate tests build inputs
 * too long to write out.
 */
#include <gtest/gtest.h>

#include "tests/markdown/InlineTestSupport.h"

namespace wren::md {
namespace {

using testing::render;
using testing::RenderCase;

class Emphasis : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Emphasis, Renders) { EXPECT_EQ(render(GetParam().input), GetParam().expected) << GetParam().input; }

// Whether a run may open or close depends on the characters on both sides: a star with spaces
// around it does neither, and underscores inside a word stay text. In "*foo**bar*" the middle run
// could both open and close, and 1 + 2 is a multiple of three, so it pairs with neither single
// star. Leftover markers stay on the outside, as in "**foo*". In "a*«foo»*" the first star stands
// between a letter and punctuation, so it can't open; taking « for a letter would wrongly give an
// em.
INSTANTIATE_TEST_SUITE_P(
    AsterisksAndUnderscores, Emphasis,
    ::testing::Values(RenderCase{"*foo bar*", "<em>foo bar</em>"},
                      RenderCase{"a * foo bar*", "a * foo bar*"},
                      RenderCase{"foo*bar*", "foo<em>bar</em>"},
                      RenderCase{"_foo_bar", "_foo_bar"},
                      RenderCase{"snake_case_name", "snake_case_name"},
                      RenderCase{"**foo bar**", "<strong>foo bar</strong>"},
                      RenderCase{"*foo**bar**baz*", "<em>foo<strong>bar</strong>baz</em>"},
                      RenderCase{"***strong emph***", "<em><strong>strong emph</strong></em>"},
                      RenderCase{"*foo**bar*", "<em>foo**bar</em>"},
                      RenderCase{"foo***bar***baz", "foo<em><strong>bar</strong></em>baz"},
                      RenderCase{"**foo \"*bar*\" foo**", "<strong>foo &quot;<em>bar</em>&quot; foo</strong>"},
                      RenderCase{"*(*foo*)*", "<em>(<em>foo</em>)</em>"},
                      RenderCase{"__foo, __bar__, baz__", "<strong>foo, <strong>bar</strong>, baz</strong>"},
                      RenderCase{"_foo_", "<em>foo</em>"},
                      RenderCase{"__foo__", "<strong>foo</strong>"},
                      RenderCase{"_ foo_", "_ foo_"},
                      RenderCase{"foo_bar_", "foo_bar_"},
                      RenderCase{"_(bar)_.", "<em>(bar)</em>."},
                      RenderCase{"*foo*bar", "<em>foo</em>bar"},
                      RenderCase{"**foo*", "*<em>foo</em>"},
                      RenderCase{"*foo**", "<em>foo</em>*"},
                      RenderCase{"***foo**", "*<strong>foo</strong>"},
                      RenderCase{"****foo****", "<strong><strong>foo</strong></strong>"},
                      RenderCase{"*foo _bar* baz_", "<em>foo _bar</em> baz_"},
                      RenderCase{"**foo*bar*baz**", "<strong>foo<em>bar</em>baz</strong>"},
                      RenderCase{"foo**bar**baz", "foo<strong>bar</strong>baz"},
                      RenderCase{"*a **b** c*", "<em>a <strong>b</strong> c</em>"},
                      RenderCase{"**a*b*c**", "<strong>a<em>b</em>c</strong>"},
                      // Unicode neighbours: punctuation and white space beyond ASCII
                      RenderCase{"*\u00ABfoo\u00BB*", "<em>\u00ABfoo\u00BB</em>"},
                      RenderCase{"a*\u00ABfoo\u00BB*", "a*\u00ABfoo\u00BB*"},
                      RenderCase{"*\u00A0a*", "*\u00A0a*"},
                      RenderCase{"\u00E9_a_\u00E9", "\u00E9_a_\u00E9"},
                      RenderCase{"\u3000*a*", "\u3000<em>a</em>"},
                      RenderCase{"*\u20AC*", "<em>\u20AC</em>"}));

// One or two tildes strike text out, but both ends need the same number, so "~~a~" stays text.
// Three tildes are no marker at all. Unlike underscores, tildes also work inside a word.
INSTANTIATE_TEST_SUITE_P(
    Strikethrough, Emphasis,
    ::testing::Values(RenderCase{"~~Hi~~ Hello, ~there~ world!", "<del>Hi</del> Hello, <del>there</del> world!"},
                      RenderCase{"~~a~", "~~a~"},
                      RenderCase{"~a~~", "~a~~"},
                      RenderCase{"~~~a~~~", "~~~a~~~"},
                      RenderCase{"~~a *b*~~", "<del>a <em>b</em></del>"},
                      RenderCase{"*~~a~~*", "<em><del>a</del></em>"},
                      RenderCase{"~~a ~b~ c~~", "<del>a <del>b</del> c</del>"},
                      RenderCase{"~ a~", "~ a~"},
                      RenderCase{"a~~b~~c", "a<del>b</del>c"}));

// Links, code spans and raw tags bind tighter than emphasis. A star inside link text can't pair
// with one outside it, and stars in a destination, a code span or an attribute value are not
// markers.
INSTANTIATE_TEST_SUITE_P(
    WithLinksAndCode, Emphasis,
    ::testing::Values(RenderCase{"*[foo*](/uri)", "*<a href=\"/uri\">foo*</a>"},
                      RenderCase{"[foo *bar](baz*)", "<a href=\"baz*\">foo *bar</a>"},
                      RenderCase{"*[foo](/u)*", "<em><a href=\"/u\">foo</a></em>"},
                      RenderCase{"*a `*` b*", "<em>a <code>*</code> b</em>"},
                      RenderCase{"*a <b x=\"*\"> c*", "<em>a <b x=\"*\"> c</em>"},
                      RenderCase{"**a [b **c**](/u) d**", "<strong>a <a href=\"/u\">b <strong>c</strong></a> d</strong>"}));

// Unmatched runs stay text, whatever their number.
TEST(EmphasisStack, ManyUnmatchedRunsStayText) {
  std::string input;
  for (int i = 0; i < 3000; ++i) input += "*a ";
  // The final space is cut from the expected text because the renderer drops white space at the
  // end of a paragraph.
  EXPECT_EQ(render(input), input.substr(0, input.size() - 1));
  input.clear();
  // Three kinds of marker take turns here, so 3000 openers pile up with no closer for any of them.
  for (int i = 0; i < 1000; ++i) input += "_a *b ~c ";
  EXPECT_EQ(render(input), input.substr(0, input.size() - 1));
}

// Twenty stars on each side are used up two at a time, which gives ten nested strong elements and
// no em.
TEST(EmphasisStack, DeepMatchedNesting) {
  std::string input = std::string(20, '*') + "a" + std::string(20, '*');
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "<strong>";
  expected += "a";
  for (int i = 0; i < 10; ++i) expected += "</strong>";
  EXPECT_EQ(render(input), expected);
}

}  // namespace
}  // namespace wren::md

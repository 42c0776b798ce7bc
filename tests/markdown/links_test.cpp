/*
 * Runs the whole inline parser on links, images, reference links and footnote references and
 * compares a printed form of the result. One parameterized fixture serves three tables of cases,
 * which share a single map of definitions and the footnote labels "1" and "NOTE". The tables pin
 * down which construct wins when several could claim the same brackets. Two separate tests cover
 * state that the tables cannot show: a reference map that grows between renderings, and footnote
 * numbers that carry over from one parse to the next.
 */
#include <gtest/gtest.h>

#include "markdown/InlineParser.h"
#include "tests/markdown/InlineTestSupport.h"

namespace wren::md {
namespace {

using testing::print;
using testing::render;
using testing::RenderCase;

// Built on first use and then shared by every case, so the cases must not depend on changes to it.
// "[SS]" is there to be found through a sharp s, and "[^x]" to show that a caret label can be an
// ordinary reference.
const ReferenceMap& references() {
  static const ReferenceMap refs = [] {
    ReferenceMap r;
    // The return value is ignored, so a definition that failed to parse would only be noticed
    // through the cases that use it.
    for (const char* def : {"[foo]: /url \"title\"\n", "[foo bar]: /url\n", "[SS]: /sharp\n", "[bar]: /bar\n",
                            "[b\\]r]: /escaped\n", "[^x]: /caret\n"})
      parseLinkReferenceDefinition(def, r);
    return r;
  }();
  return refs;
}

class Links : public ::testing::TestWithParam<RenderCase> {};

// The footnote labels are given in normalized, upper-case form, which is why "[^note]" finds
// "NOTE". In the expected text, "[^1]" shows the assigned number and not the label: "[^note]"
// prints as "[^1]" because it is the first one referenced.
TEST_P(Links, Renders) {
  EXPECT_EQ(render(GetParam().input, references(), {"1", "NOTE"}), GetParam().expected) << GetParam().input;
}

// A link cannot contain another link, so in "[a [b](/in) c](/out)" the inner one wins and the
// outer brackets stay text; an image may contain both links and images. Code spans bind tighter
// than brackets. Without a space before it, a quote belongs to the destination and is
// percent-encoded as %22. The alt text appears here as printed children, markup included, so the
// tree inside an image can be checked.
INSTANTIATE_TEST_SUITE_P(
    Inline, Links,
    ::testing::Values(RenderCase{"[link](/uri \"title\")", "<a href=\"/uri\" title=\"title\">link</a>"},
                      RenderCase{"[link](</my uri>)", "<a href=\"/my%20uri\">link</a>"},
                      RenderCase{"[link]()", "<a href=\"\">link</a>"},
                      RenderCase{"[link](<>)", "<a href=\"\">link</a>"},
                      RenderCase{"[link]( /uri\n 'title' )", "<a href=\"/uri\" title=\"title\">link</a>"},
                      RenderCase{"[link](/uri 'title' x)", "[link](/uri 'title' x)"},
                      RenderCase{"[link](/uri\"title\")", "<a href=\"/uri%22title%22\">link</a>"},
                      RenderCase{"[link](/my uri)", "[link](/my uri)"},
                      RenderCase{"[link](foo(and(bar)))", "<a href=\"foo(and(bar))\">link</a>"},
                      RenderCase{"[link](foo(and(bar))", "[link](foo(and(bar))"},
                      RenderCase{"[link](foo\\)\\:)", "<a href=\"foo):\">link</a>"},
                      RenderCase{"[link](/u&ouml;&amp;)", "<a href=\"/u%C3%B6&amp;\">link</a>"},
                      RenderCase{"[a](<b)c>)", "<a href=\"b)c\">a</a>"},
                      RenderCase{"[x](javascript:alert(1))", "<a href=\"javascript:alert(1)\">x</a>"},
                      RenderCase{"[link [foo [baz]]](/uri)", "<a href=\"/uri\">link [foo [baz]]</a>"},
                      RenderCase{"[link] (/uri)", "[link] (/uri)"},
                      RenderCase{"[a [b](/in) c](/out)", "[a <a href=\"/in\">b</a> c](/out)"},
                      RenderCase{"[![badge](b.svg)](https://example.com)",
                                 "<a href=\"https://example.com\"><img src=\"b.svg\" alt=\"badge\" /></a>"},
                      RenderCase{"![foo](/url \"title\")", "<img src=\"/url\" alt=\"foo\" title=\"title\" />"},
                      RenderCase{"![foo *bar*](train.jpg)", "<img src=\"train.jpg\" alt=\"foo <em>bar</em>\" />"},
                      RenderCase{"![a ![b](c)](d)", "<img src=\"d\" alt=\"a <img src=\"c\" alt=\"b\" />\" />"},
                      RenderCase{"![a [b](c)](d)", "<img src=\"d\" alt=\"a <a href=\"c\">b</a>\" />"},
                      RenderCase{"\\[a](b)", "[a](b)"},
                      RenderCase{"[a\\](b)", "[a](b)"},
                      RenderCase{"`[a`](b)", "<code>[a</code>](b)"},
                      RenderCase{"[a`](b)`", "[a<code>](b)</code>"},
                      RenderCase{"[<b>](c)", "<a href=\"c\"><b></a>"},
                      RenderCase{"[a](b)](c)", "<a href=\"b\">a</a>](c)"},
                      RenderCase{"!", "!"},
                      RenderCase{"![", "!["},
                      RenderCase{"]", "]"}));

// An inline destination is tried first; if it does not parse, as in "[foo](not a link)", the
// brackets can still be a shortcut reference and the parenthesis stays text. In "[a [foo] b][bar]"
// the inner link rules out the outer one, which leaves "[bar]" to become a link by itself. The
// last two cases differ only in whether the brackets resolve: a link beats the emphasis crossing
// it, while unresolved brackets do not stop it.
INSTANTIATE_TEST_SUITE_P(
    Reference, Links,
    ::testing::Values(RenderCase{"[foo]", "<a href=\"/url\" title=\"title\">foo</a>"},
                      RenderCase{"[Foo Bar]", "<a href=\"/url\">Foo Bar</a>"},
                      RenderCase{"[foo\n  bar]", "<a href=\"/url\">foo\nbar</a>"},
                      RenderCase{"[\u1E9E]", "<a href=\"/sharp\">\u1E9E</a>"},
                      RenderCase{"[ss]", "<a href=\"/sharp\">ss</a>"},
                      RenderCase{"[foo][bar]", "<a href=\"/bar\">foo</a>"},
                      RenderCase{"[foo][]", "<a href=\"/url\" title=\"title\">foo</a>"},
                      RenderCase{"[foo] []", "<a href=\"/url\" title=\"title\">foo</a> []"},
                      RenderCase{"[x][foo]", "<a href=\"/url\" title=\"title\">x</a>"},
                      RenderCase{"[x][nope]", "[x][nope]"},
                      RenderCase{"[nope][]", "[nope][]"},
                      RenderCase{"[nope]", "[nope]"},
                      RenderCase{"[b\\]r]", "<a href=\"/escaped\">b]r</a>"},
                      RenderCase{"[foo](/inline)", "<a href=\"/inline\">foo</a>"},
                      RenderCase{"[foo](not a link)", "<a href=\"/url\" title=\"title\">foo</a>(not a link)"},
                      RenderCase{"[[foo]]", "[<a href=\"/url\" title=\"title\">foo</a>]"},
                      RenderCase{"[a [foo] b][bar]", "[a <a href=\"/url\" title=\"title\">foo</a> b]<a href=\"/bar\">bar</a>"},
                      RenderCase{"![foo]", "<img src=\"/url\" alt=\"foo\" title=\"title\" />"},
                      RenderCase{"*[foo*][foo]", "*<a href=\"/url\" title=\"title\">foo*</a>"},
                      RenderCase{"*[foo*]", "<em>[foo</em>]"}));

// An inline destination turns "[^1]" into a link whose text keeps the caret. Unlike a nested link,
// a footnote reference inside link text does not prevent the outer link. The label must match as a
// whole, so "[^1 *a*]" is no reference and its content is parsed as usual.
INSTANTIATE_TEST_SUITE_P(
    Footnotes, Links,
    ::testing::Values(RenderCase{"Hi[^1].", "Hi[^1]."},
                      RenderCase{"[^note] and [^NOTE]", "[^1] and [^1]"},
                      RenderCase{"[^missing] stays text", "[^missing] stays text"},
                      RenderCase{"[^1](x)", "<a href=\"x\">^1</a>"},
                      RenderCase{"[^]", "[^]"},
                      RenderCase{"[^x]", "<a href=\"/caret\">^x</a>"},   // no footnote x: a reference link
                      RenderCase{"![^1]", "![^1]"},
                      RenderCase{"[^1 *a*]", "[^1 <em>a</em>]"},
                      RenderCase{"*a[^1]*", "<em>a[^1]</em>"},
                      RenderCase{"[a [^1]](u)", "<a href=\"u\">a [^1]</a>"}));

// The steps build on each other: "[t]" is defined only halfway through, and the same map is used
// throughout.
TEST(LinkLabels, LengthLimit) {
  ReferenceMap refs;
  const std::string long999(999, 'a');
  const std::string long1000(1000, 'b');
  parseLinkReferenceDefinition("[x]: /u\n", refs);
  // No "[t]" exists yet, so this alone does not show whether the undefined label blocks the
  // shortcut; the last check repeats it once "[t]" is defined.
  EXPECT_EQ(render("[t][" + long999 + "]", refs), "[t][" + long999 + "]");   // a label, but undefined
  EXPECT_EQ(render("[t][x]", refs), "<a href=\"/u\">t</a>");
  // With 1000 bytes the second pair is no label: "[t]" is a shortcut of its own.
  parseLinkReferenceDefinition("[t]: /t\n", refs);
  EXPECT_EQ(render("[t][" + long1000 + "]", refs), "<a href=\"/t\">t</a>[" + long1000 + "]");
  // A well-formed but undefined second label keeps "[t]" from being read as a shortcut, although
  // "[t]" now has a definition. One byte more, as above, and the second pair no longer counts as a
  // label.
  EXPECT_EQ(render("[t][" + long999 + "]", refs), "[t][" + long999 + "]");
}

// The parser keeps its numbering between parses, so both calls must go through the same object.
TEST(Footnotes, NumbersInOrderOfFirstReference) {
  InlineParser parser({}, {"A", "B"});
  Arena arena;
  // The first reference to B takes 1 and A takes 2, regardless of the order in which the labels
  // were passed in; the repeated B reuses its number.
  EXPECT_EQ(print(parser.parse("[^b][^a][^b]", arena)), "[^1][^2][^1]");
  // A second parse still knows A as 2 instead of starting again at 1.
  EXPECT_EQ(print(parser.parse("[^A]", arena)), "[^2]");
  EXPECT_EQ(parser.footnoteOrder(), (std::vector<std::string>{"B", "A"}));
}

}  // namespace
}  // namespace wren::md

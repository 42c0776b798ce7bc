// Where the engine finds formulas: "$…$", "$`…`$", "$$…$$" and ```math blocks, and where a
// dollar sign stays text (prices, escapes, code, unbalanced or spaced delimiters).

#include <gtest/gtest.h>

#include <string>

#include "markdown/HTMLRenderer.h"
#include "markdown/Model.h"
#include "markdown/ModelBuilder.h"
#include "tests/markdown/InlineTestSupport.h"

namespace wren::md {
namespace {

using testing::printInlines;

// Each block on a line: paragraphs as their inlines (formulas as <m>…</m>, display
// formulas as <M>…</M>), headings after "h<level>: ", tables cell by cell between "|",
// code and math blocks after "code: " and "math: ".
std::string outline(const Markdown& document) {
  // Gives block structure and inline content in one string, so that a single comparison covers
  // both.
  std::string out;
  for (const Block& b : document.blocks()) {
    switch (b.kind) {
      case Block::Kind::paragraph:
        printInlines(out, b.inlines());
        break;
      case Block::Kind::heading:
        out += "h" + std::to_string(b.level()) + ": ";
        printInlines(out, b.inlines());
        break;
      // Every cell is preceded by "|" and every body row by "|/", with one "|" at the end: a
      // header a, b and one row give "|a|b|/|x|y|".
      case Block::Kind::table:
        for (const TableCell& cell : b.table().header) {
          out += '|';
          printInlines(out, cell);
        }
        for (const TableRow& row : b.table().rows) {
          out += "|/";
          for (const TableCell& cell : row) {
            out += '|';
            printInlines(out, cell);
          }
        }
        out += '|';
        break;
      // The text of a code block keeps its own final newline, and another is added after the
      // switch, which is why the expected strings end in two. Math blocks behave the same way.
      case Block::Kind::code:
        out += "code: ";
        out += b.text();
        break;
      case Block::Kind::math:
        out += "math: ";
        out += b.text();
        break;
      // Nothing separates the items, so a list with several of them would come out on one line.
      // Only the direct inlines of each inner block are printed; nested lists would not appear.
      case Block::Kind::list:
        for (const MarkdownListItem& item : b.list().items)
          for (const Block& inner : item.blocks()) {
            out += "- ";
            printInlines(out, inner.inlines());
          }
        break;
      default:
        out += "other";
        break;
    }
    out += '\n';
  }
  return out;
}

struct Case {
  const char* name;
  const char* input;
  const char* expected;
};

class Delimiters : public ::testing::TestWithParam<Case> {};

// The name is only used to label a failure.
TEST_P(Delimiters, FindFormulas) {
  EXPECT_EQ(outline(Markdown::parse(std::string(GetParam().input))), GetParam().expected) << GetParam().name;
}

// An opener pairs only with the next dollar sign that is not escaped or in code. If that one
// cannot close, because a space precedes it or a digit follows it, the opener stays text instead
// of reaching further. In "$x$5 and $y$" the first dollar meets one followed by 5 and the second
// meets one after a space, so only the third opens a formula. The content is kept raw: "&amp;" is
// not decoded, and the printer's own escaping turns it into "&amp;amp;".
INSTANTIATE_TEST_SUITE_P(
    InLine, Delimiters,
    ::testing::Values(
        Case{"inline", "Euler: $e^{i\\pi}+1=0$.", "Euler: <m>e^{i\\pi}+1=0</m>.\n"},
        Case{"two in a line", "$a$ and $b$", "<m>a</m> and <m>b</m>\n"},
        Case{"backtick form", "area $`\\pi r^2`$ here", "area <m>\\pi r^2</m> here\n"},
        Case{"backtick form, two ticks", "$``a`b``$", "<m>a`b</m>\n"},
        Case{"backtick form needs the closing dollar", "$`x` y", "$<code>x</code> y\n"},
        Case{"prices", "It costs $5 and $10 today.", "It costs $5 and $10 today.\n"},
        Case{"prices then a formula", "Pay $5 or $10 for $x$.", "Pay $5 or $10 for <m>x</m>.\n"},
        Case{"space after the opener", "$ x$", "$ x$\n"},
        Case{"space before the closer", "$x $", "$x $\n"},
        Case{"digit after the closer", "$x$5", "$x$5\n"},
        Case{"digit after, then a good closer", "$x$5 and $y$", "$x$5 and <m>y</m>\n"},
        Case{"unclosed", "only $x here", "only $x here\n"},
        Case{"lone dollar", "$", "$\n"},
        Case{"three dollars", "$$$x$$$", "$$$x$$$\n"},
        Case{"escaped dollar", "\\$x$ and \\$", "$x$ and $\n"},
        Case{"escaped dollar inside stays LaTeX", "$a\\$b$", "<m>a\\$b</m>\n"},
        Case{"double backslash before the closer", "$a\\\\$", "<m>a\\\\</m>\n"},
        Case{"code span wins", "`$x$` and $y$", "<code>$x$</code> and <m>y</m>\n"},
        Case{"code span before a would-be closer", "`a $b` c$", "<code>a $b</code> c$\n"},
        Case{"code span inside a would-be formula", "$a `b$` c", "$a <code>b$</code> c\n"},
        Case{"price before code", "for $10 and `$x$`", "for $10 and <code>$x$</code>\n"},
        Case{"code span inside a would-be display", "$$a `$$` b$$", "$$a <code>$$</code> b$$\n"},
        Case{"no emphasis inside", "$a*b*c$ *d*", "<m>a*b*c</m> <em>d</em>\n"},
        Case{"no escapes or references inside", "$\\{x\\} &amp; y$", "<m>\\{x\\} &amp;amp; y</m>\n"},
        Case{"no link inside", "$[a](b)$", "<m>[a](b)</m>\n"},
        Case{"inside emphasis", "*see $x_1$*", "<em>see <m>x_1</m></em>\n"},
        Case{"inside strong with underscores", "**$a_b_c$**", "<strong><m>a_b_c</m></strong>\n"},
        Case{"inside link text", "[the $x^2$ case](https://e.example/)",
             "<a href=\"https://e.example/\">the <m>x^2</m> case</a>\n"},
        Case{"formula across a line end", "$a +\nb$", "<m>a +\nb</m>\n"}));

// Unlike the single-dollar form, a display may have spaces or line ends next to its delimiters,
// and they are trimmed: "$$ x $$" gives "x". If nothing is left after trimming, the dollars stay
// text. In the last case the blank line makes two paragraphs, each with an unmatched "$$"; the
// line break between a and b in the expected text comes from the outline.
INSTANTIATE_TEST_SUITE_P(
    Display, Delimiters,
    ::testing::Values(
        Case{"display in a line", "Then $$\\sum_i x_i$$ holds.", "Then <M>\\sum_i x_i</M> holds.\n"},
        Case{"display with spaces", "$$ x $$", "<M>x</M>\n"},
        Case{"display on its own lines", "Before\n$$\na = b\n$$\nafter", "Before\n<M>a = b</M>\nafter\n"},
        Case{"display over several lines", "$$\n\\begin{aligned}\na &= 1\\\\\nb &= 2\n\\end{aligned}\n$$",
             "<M>\\begin{aligned}\na &amp;= 1\\\\\nb &amp;= 2\n\\end{aligned}</M>\n"},
        Case{"single dollar inside display", "$$\\text{$x$}$$", "<M>\\text{$x$}</M>\n"},
        Case{"empty display", "$$ $$", "$$ $$\n"},
        Case{"unclosed display", "$$x + y", "$$x + y\n"},
        Case{"blank line ends the paragraph", "$$\na\n\nb\n$$", "$$\na\nb\n$$\n"}));

// The word after the fence decides between math and code, with or without a space before it and
// for backticks and tildes alike. Each table cell is searched separately, so "$5" in the second
// cell cannot pair with a dollar in the first.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Delimiters,
    ::testing::Values(
        Case{"math fence", "```math\nx^2 + y^2 = z^2\n```", "math: x^2 + y^2 = z^2\n\n"},
        Case{"math fence with tildes", "~~~ math\n\\frac{a}{b}\n~~~", "math: \\frac{a}{b}\n\n"},
        Case{"other fence is code", "```python\n$x$\n```", "code: $x$\n\n"},
        Case{"indented code keeps dollars", "    $x$", "code: $x$\n\n"},
        Case{"heading", "## The $x^2$ case", "h2: The <m>x^2</m> case\n"},
        Case{"table cells", "| a | b |\n|---|---|\n| $x$ | $5 |", "|a|b|/|<m>x</m>|$5|\n"},
        Case{"list item", "- $a$ and $$b$$", "- <m>a</m> and <M>b</M>\n"}));

// Without the second argument a formula is inline. The flag takes part in equality, so the same
// source as inline and as display gives two different nodes.
TEST(MathModel, DisplayIsOnlyForDisplayFormulas) {
  ModelBuilder builder;
  EXPECT_TRUE(builder.math("x", true).displayMath());
  EXPECT_FALSE(builder.math("x").displayMath());
  EXPECT_FALSE(builder.code("x").displayMath());
  EXPECT_FALSE(builder.math("x", true) == builder.math("x", false));
  EXPECT_EQ(builder.mathBlock("a^2").text(), "a^2");
}

// Stops right before the value of the display attribute, so each test can append "inline" or
// "block" and match the whole opening tag.
const std::string kMath = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=";

TEST(MathRendering, InlineFormulaIsMathMLInTheText) {
  const std::string html = HTMLRenderer().render(Markdown::parse(std::string("Area $\\pi r^2$ here.")));
  // rfind with position 0 can only match at the very start, which makes this a prefix check.
  EXPECT_EQ(html.rfind("<p>Area " + kMath + "\"inline\">", 0), 0u) << html;
  // The LaTeX source travels along in the MathML as an annotation, unchanged for this formula.
  EXPECT_NE(html.find("<annotation encoding=\"application/x-tex\">\\pi r^2</annotation>"), std::string::npos) << html;
  EXPECT_NE(html.find("</math> here.</p>"), std::string::npos) << html;
  // An merror element would mean that the formula was only partly understood, even though some
  // MathML was produced.
  EXPECT_EQ(html.find("merror"), std::string::npos) << html;
}

// The same formula mode needs two wrappers: a div when the formula is a block of its own, a span
// when it sits in a paragraph.
TEST(MathRendering, DisplayFormulasAreBlocks) {
  const std::string block = HTMLRenderer().render(Markdown::parse(std::string("```math\na < b\n```")));
  EXPECT_EQ(block.rfind("<div class=\"math-display\">" + kMath + "\"block\">", 0), 0u) << block;
  // The "<" of the formula must reach the page escaped, or it would be read as the start of a tag.
  EXPECT_NE(block.find("&lt;"), std::string::npos) << block;
  EXPECT_NE(block.find("</math></div>\n"), std::string::npos) << block;

  // Inside a paragraph the wrapper must be phrasing content, or the paragraph would end.
  const std::string inParagraph = HTMLRenderer().render(Markdown::parse(std::string("so $$x$$ holds")));
  EXPECT_NE(inParagraph.find("<p>so <span class=\"math-display\">" + kMath + "\"block\">"), std::string::npos)
      << inParagraph;
}

// The anchor is made from the LaTeX source and not from the generated MathML: "x^2" loses its
// caret and becomes "x2", and spaces become hyphens.
TEST(MathRendering, HeadingAnchorsUseTheSource) {
  const std::string html = HTMLRenderer().render(Markdown::parse(std::string("# The $x^2$ case")));
  EXPECT_NE(html.find("id=\"the-x2-case\""), std::string::npos) << html;
}

}  // namespace
}  // namespace wren::md

/*
 * Runs InlineParser on short inputs and compares the printed result. The table suites share one
 * parameterised test, while the tests after them drive a parser directly. Such a parser keeps
 * state between calls to parse: the footnote numbers given out so far, the tables set by lookUpIn
 * and the labels looked up in vain. Results are built in an Arena and may point into the input, so
 * both have to outlive them.
 */
#include <gtest/gtest.h>

#include <string>

#include "markdown/InlineParser.h"
#include "tests/markdown/InlineTestSupport.h"

namespace wren::md {
namespace {

using testing::print;
using testing::render;
using testing::RenderCase;

class InlineRendering : public ::testing::TestWithParam<RenderCase> {};

// Runs once for each case of each suite below and names the input on failure. The code span cases
// show the space rule: one space goes from each side, so two spaces around a leave one, but a span
// of nothing but spaces keeps them all.
TEST_P(InlineRendering, Renders) { EXPECT_EQ(render(GetParam().input), GetParam().expected) << GetParam().input; }

// Text, line endings, backslashes, trimming.
INSTANTIATE_TEST_SUITE_P(
    TextAndBreaks, InlineRendering,
    ::testing::Values(RenderCase{"hello world", "hello world"},
                      RenderCase{"  \t padded \n ", "padded"},
                      RenderCase{"foo  \nbaz", "foo<br />\nbaz"},
                      RenderCase{"foo \nbaz", "foo\nbaz"},
                      RenderCase{"foo\t\nbaz", "foo\t\nbaz"},          // a tab stays, soft break
                      RenderCase{"foo\n    baz", "foo\nbaz"},          // leading spaces of the next line go
                      RenderCase{"foo\\\nbaz", "foo<br />\nbaz"},
                      RenderCase{"foo\\", "foo\\"},
                      RenderCase{"foo  ", "foo"},                      // no hard break at the end
                      RenderCase{"\\*not emphasized*", "*not emphasized*"},
                      RenderCase{"\\a\\b", "\\a\\b"},
                      RenderCase{"\\!\\#\\[\\]\\\\", "!#[]\\"},
                      RenderCase{"wow! [", "wow! ["},
                      RenderCase{"a!b!", "a!b!"},
                      RenderCase{"a&#32; \nb", "a \nb"},               // the reference's space is a separate node
                      RenderCase{"", ""}));

// Code spans.
INSTANTIATE_TEST_SUITE_P(
    CodeSpans, InlineRendering,
    ::testing::Values(RenderCase{"`foo`", "<code>foo</code>"},
                      RenderCase{"`` foo ` bar ``", "<code>foo ` bar</code>"},
                      RenderCase{"`foo   bar \nbaz`", "<code>foo   bar  baz</code>"},
                      RenderCase{"`  `", "<code>  </code>"},
                      RenderCase{"` a `", "<code>a</code>"},
                      RenderCase{"`  a  `", "<code> a </code>"},
                      RenderCase{"` `", "<code> </code>"},
                      RenderCase{"`\nfoo\n`", "<code>foo</code>"},
                      RenderCase{"```foo``", "```foo``"},
                      RenderCase{"```unclosed *a*", "```unclosed <em>a</em>"},
                      RenderCase{"`a\\`b`", "<code>a\\</code>b`"},
                      RenderCase{"`<b>` *x*", "<code>&lt;b&gt;</code> <em>x</em>"},
                      RenderCase{"\\`not code`", "`not code`"},
                      RenderCase{"`` ` `` ``` `a` `", "<code>`</code> ``` <code>a</code> `"},
                      RenderCase{"` `` `", "<code>``</code>"}));

// Character references.
INSTANTIATE_TEST_SUITE_P(
    References, InlineRendering,
    ::testing::Values(RenderCase{"&nbsp; &amp; &copy; &#35; &#X22;", "\u00A0 &amp; \u00A9 # &quot;"},
                      RenderCase{"&#0;", "\uFFFD"},
                      RenderCase{"&#12345678;", "&amp;#12345678;"},
                      RenderCase{"&hookleftarrow;", "&hookleftarrow;"},   // raw HTML, unchanged
                      RenderCase{"&a; & &amp", "&amp;a; &amp; &amp;amp"},
                      RenderCase{"&ast;", "&ast;"},
                      RenderCase{"\\&amp;", "&amp;amp;"}));

// Raw inline HTML.
INSTANTIATE_TEST_SUITE_P(
    RawHTML, InlineRendering,
    ::testing::Values(RenderCase{"foo <b>bar</b>", "foo <b>bar</b>"},
                      RenderCase{"<a href=\"x\" title='y' data-z=w />", "<a href=\"x\" title='y' data-z=w />"},
                      RenderCase{"<a\nhref=\"x\">", "<a\nhref=\"x\">"},
                      RenderCase{"<b unclosed", "&lt;b unclosed"},
                      RenderCase{"<!-- c -->x", "<!-- c -->x"},
                      RenderCase{"<!-->", "<!-->"},
                      RenderCase{"<!--->", "<!--->"},
                      RenderCase{"<!-- a\nb -->", "<!-- a\nb -->"},
                      RenderCase{"<?php x ?>", "<?php x ?>"},
                      RenderCase{"<!DOCTYPE html>", "<!DOCTYPE html>"},
                      RenderCase{"<![CDATA[ <x> ]]>", "<![CDATA[ <x> ]]>"},
                      RenderCase{"</b >", "</b >"},
                      RenderCase{"</b x>", "&lt;/b x&gt;"},
                      RenderCase{"<1a>", "&lt;1a&gt;"},
                      RenderCase{"<a b=\"*x*\">*y*", "<a b=\"*x*\"><em>y</em>"},
                      RenderCase{"a < b > c", "a &lt; b &gt; c"}));

TEST(InlineParser, InvalidUTF8IsReplaced) {
  // The literal is split after \xFF because b is a hex digit and would be read as part of the
  // escape. Counting as a symbol matters for the emphasis: the opening "*" has a space before it
  // and the closing one ends the text, so both still work next to U+FFFD.
  EXPECT_EQ(render("a\xFF" "b *\xC3*"), "a\uFFFDb <em>\uFFFD</em>");  // U+FFFD is a symbol
  // The two bytes are the start of one cut sequence and give a single U+FFFD, not two.
  EXPECT_EQ(render("`\xE2\x82`"), "<code>\uFFFD</code>");
}

// Adjacent text becomes one value: a view of the input where it is the input's bytes as
// they stand, else a stored copy.
TEST(InlineParser, TextValuesAreMerged) {
  InlineParser parser({}, {});
  Arena arena;
  // The "*" finds no partner and turns back into text, so the parts on both sides of it have to
  // join up again into one value.
  const std::string plain = "a *b c";
  Inlines out = parser.parse(plain, arena);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Inline::Kind::text);
  EXPECT_EQ(out[0].text(), "a *b c");
  // Equal pointers show that nothing was copied. The input therefore has to stay alive and
  // unchanged as long as the result is used.
  EXPECT_EQ(out[0].text().data(), plain.data());
  const std::string escaped = "a \\* &amp; [x] ! <";
  out = parser.parse(escaped, arena);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text(), "a * & [x] ! <");
  // The backslash is dropped and "&amp;" shrinks to "&", so the text is no longer a run of input
  // bytes. The pointer has to lie outside the input.
  EXPECT_FALSE(out[0].text().data() >= escaped.data() && out[0].text().data() < escaped.data() + escaped.size());
}

TEST(InlineParser, FootnoteNumbersCarryAcrossCalls) {
  // The labels are given in normalised form, in upper case, and are found from "[^b]" as well as
  // "[^B]".
  InlineParser parser({}, {"A", "B", "C"});
  Arena arena;
  // Numbers follow the first reference, not the order of definition: b comes first and gets 1, a
  // gets 2. In the next call both keep their numbers, c gets 3, and the unknown label stays as
  // text without using up a number.
  EXPECT_EQ(print(parser.parse("x[^b] y[^a]", arena)), "x[^1] y[^2]");
  EXPECT_EQ(print(parser.parse("[^A] [^c] [^b] [^missing]", arena)), "[^2] [^3] [^1] [^missing]");
  EXPECT_EQ(parser.footnoteOrder(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(parser.footnoteReferences(), 3u);
}

// While definitions may still come, every label looked up in vain is remembered, so that
// the leaf can be parsed again once they are all known; once they are complete, none is.
TEST(InlineParser, LabelsNotYetDefinedAreRemembered) {
  // The parser refers to these two tables and does not copy them: entries added further down are
  // found without another call to lookUpIn. They are declared before the parser and so outlive it.
  ReferenceMap references;
  FootnoteLabels footnotes;
  InlineParser parser({}, {});
  Arena arena;
  parser.lookUpIn(references, footnotes, false);
  EXPECT_EQ(print(parser.parse("[a] [B][] [x](/u) [^n] `[c]`", arena)), "[a] [B][] <a href=\"/u\">x</a> [^n] <code>[c]</code>");
  // Labels as they are looked up: normalised, so case-folded.
  EXPECT_EQ(parser.missedLabels(), (std::vector<std::string>{"A", "B", "^N", "^N"}));
  parseLinkReferenceDefinition("[a]: /a\n", references);
  footnotes.insert(normalizeLabel("n"));
  // The failed lookup in the first parse used up no number, so the note gets 1 now.
  EXPECT_EQ(print(parser.parse("[a] [^n]", arena)), "<a href=\"/a\">a</a> [^1]");
  // The misses of the earlier parse are gone, so the list has to be read before the next call to
  // parse.
  EXPECT_TRUE(parser.missedLabels().empty());
  // True says that the definitions are complete. Unknown labels still come out as text, but are no
  // longer recorded.
  parser.lookUpIn(references, footnotes, true);
  EXPECT_EQ(print(parser.parse("[b] [^m]", arena)), "[b] [^m]");
  EXPECT_TRUE(parser.missedLabels().empty());
}

// Deep input must neither overflow the stack nor take quadratic time.
TEST(InlineParser, DeeplyNestedInputParses) {
  constexpr int n = 100000;
  const auto repeat = [](std::string_view piece, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += piece;
    return s;
  };
  // Covers brackets that nest, delimiter runs with no text between them, openers that never find a
  // closer and pairs that all match. One stack frame per level would mean up to 100000 of them.
  // Time is not measured, so quadratic work would show only as a test that hardly ends.
  const std::string inputs[] = {
      repeat("[", n) + "a" + repeat("]", n),
      repeat("![", n) + "a" + repeat("](b)", n),
      repeat("[", n) + "a" + repeat("](b)", n),
      repeat("*", n),
      repeat("*a ", n),
      repeat("_", n),
      repeat("~", n) + " " + repeat("~a ", n),
      repeat("*", 50000) + "a" + repeat("*", 50000),
      repeat("**a ", n / 2) + repeat(" a**", n / 2),
      repeat("_a ", n / 2) + repeat(" a_", n / 2),
      repeat("~~a ", n / 2) + repeat(" a~~", n / 2),
      repeat("![a", n / 2) + repeat("](b)", n / 2),
  };
  for (const std::string& input : inputs) {
    // Parser and arena are new for each input, so the memory of one deep result is released before
    // the next is built.
    InlineParser parser({}, {});
    Arena arena;
    Inlines out = parser.parse(input, arena);
    EXPECT_FALSE(out.empty());
  }
}

}  // namespace
}  // namespace wren::md

/*
 * Runs the Markdown source highlighter on short texts and checks which attributes each part of the
 * text ends up with. The table cases follow one path: highlight gives a result of base attributes
 * and runs, flatten turns it into spans, and attributesAt looks up single units in those spans.
 * Front matter adds a step between the two, markFrontMatter, which changes the result in place.
 * The other tests cover the empty text, the size limit, UTF-8 input and the mapping from UTF-16
 * offsets to code points.
 */
#include "highlight/SourceHighlighter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wren {
namespace {

using enum ColorRole;

// The values are colour, font variant and strikethrough, in that order. An expectation compares
// all three, so a rule that sets just one of them still needs the other two spelled out.
constexpr ResolvedAttributes plain{};
constexpr ResolvedAttributes heading{systemIndigoColor, FontVariant::bold, false};
constexpr ResolvedAttributes underline{systemIndigoColor, FontVariant::base, false};
constexpr ResolvedAttributes quote{secondaryLabelColor, FontVariant::base, false};
constexpr ResolvedAttributes marker{systemOrangeColor, FontVariant::bold, false};
constexpr ResolvedAttributes italic{labelColor, FontVariant::italic, false};
constexpr ResolvedAttributes bold{labelColor, FontVariant::bold, false};
constexpr ResolvedAttributes struck{labelColor, FontVariant::base, true};
constexpr ResolvedAttributes link{linkColor, FontVariant::base, false};
constexpr ResolvedAttributes html{systemTealColor, FontVariant::base, false};
constexpr ResolvedAttributes code{systemPinkColor, FontVariant::base, false};
// Equal in value to quote, so an expectation cannot tell a fenced block from a block quote; the
// separate name only shows which is meant.
constexpr ResolvedAttributes fenced{secondaryLabelColor, FontVariant::base, false};

const FontDescription paneFont{"DejaVu Sans Mono", 13.0};

// The final attributes of one UTF-16 unit.
ResolvedAttributes attributesAt(const std::vector<StyledSpan>& spans, std::size_t offset) {
  // The end is exclusive, so where two spans touch, the offset belongs to the second one.
  for (const StyledSpan& span : spans) {
    if (offset >= span.range.location && offset < span.range.end()) return span.attributes;
  }
  // ADD_FAILURE does not stop the test. The default attributes returned next equal plain, so a
  // comparison with plain would pass, but the test is already marked as failed.
  ADD_FAILURE() << "no span covers offset " << offset;
  return {};
}

// For failure messages only: every unit outside ASCII becomes one question mark, so a surrogate
// pair shows as two. The output keeps one character per unit, and the unit number in the message
// can be counted off in it.
std::string utf8(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// All units of the part must have the same attributes. Text that occurs more than once is found at
// its first place only, so a later occurrence needs a longer part that is unique.
struct Expectation {
  std::u16string part;  // its first occurrence in the text
  ResolvedAttributes attributes;
};

// Units that no expectation names are not checked: in SetextUnderline, nothing is said about the
// line "Text".
struct HighlightCase {
  const char* name;
  std::u16string text;
  std::vector<Expectation> expectations;
};

class HighlightCases : public testing::TestWithParam<HighlightCase> {};

TEST_P(HighlightCases, GiveEachPartItsFinalAttributes) {
  const HighlightCase& c = GetParam();
  HighlightResult result = SourceHighlighter::highlight(c.text, paneFont);
  // A text that was not highlighted would flatten to plain spans, and expectations of plain would
  // then pass for the wrong reason.
  ASSERT_TRUE(result.highlighted);
  std::vector<StyledSpan> spans = SourceHighlighter::flatten(result);
  for (const Expectation& e : c.expectations) {
    std::size_t at = c.text.find(e.part);
    ASSERT_NE(at, std::u16string::npos) << utf8(e.part);
    // Checking every unit, not just the first, catches a run that is too short or a second run
    // that overlaps part of the text.
    for (std::size_t i = at; i < at + e.part.size(); ++i) {
      ASSERT_EQ(attributesAt(spans, i), e.attributes)
          << "\"" << utf8(e.part) << "\" at unit " << i - at;
    }
  }
}

// Cases with mixed attributes show runs adding up: in "# a `b`" the heading gives indigo and bold,
// and the code span replaces only the colour, which leaves pink bold. In RangesCountUtf16Units the
// emoji takes units 0 and 1 and the space unit 2, so the emphasis starts at unit 3.
INSTANTIATE_TEST_SUITE_P(
    Rules, HighlightCases,
    testing::Values(
        HighlightCase{"HeadingLineIncludingMarks", u"## Title\nbody",
                      {{u"## Title", heading}, {u"\nbody", plain}}},
        HighlightCase{"BoldThenItalic", u"**bold** then *italic*",
                      {{u"**bold**", bold}, {u" then ", plain}, {u"*italic*", italic}}},
        HighlightCase{"SnakeCaseStaysPlain", u"call snake_case_name or a_b_c now _word_",
                      {{u"call snake_case_name or a_b_c now ", plain}, {u"_word_", italic}}},
        // Strong emphasis has no word-boundary look-arounds, unlike single emphasis.
        HighlightCase{"DoubleUnderscoresInsideWords", u"x__init__y",
                      {{u"x", plain}, {u"__init__", bold}, {u"y", plain}}},
        HighlightCase{"OnlyTheBulletMarker", u"- item\n* star\n+ plus",
                      {{u"-", marker}, {u" item\n", plain}, {u"*", marker}, {u" star", plain}}},
        HighlightCase{"OnlyTheOrderedMarker", u"  10) ten\n3.x",
                      {{u"  10)", marker}, {u" ten\n3.x", plain}}},
        HighlightCase{"FenceResetsEverythingInside",
                      u"```\n# Not a heading *x* `y` [l](u) <b>\n```\nafter *z*",
                      {{u"```\n# Not a heading *x* `y` [l](u) <b>\n```", fenced},
                       {u"\nafter ", plain},
                       {u"*z*", italic}}},
        HighlightCase{"UnclosedFenceRunsToTheEnd", u"Intro\n~~~\ncode **x**\n```\n# h",
                      {{u"Intro\n", plain}, {u"~~~\ncode **x**\n```\n# h", fenced}}},
        HighlightCase{"LongerFenceDoesNotClose", u"```\na\n````\nb",
                      {{u"```\na\n````\nb", fenced}}},
        // The fence sets colour and font only; a strikethrough inside it stays.
        HighlightCase{"FenceKeepsStrikethrough", u"```\n~~s~~\n```",
                      {{u"```\n", fenced}, {u"~~s~~", {secondaryLabelColor, FontVariant::base, true}}}},
        HighlightCase{"CodeSpanInsideEmphasis", u"*a `b` c*",
                      {{u"*a ", italic}, {u"`b`", {systemPinkColor, FontVariant::italic, false}}}},
        HighlightCase{"CodeSpanInsideHeadingKeepsBold", u"# a `b`",
                      {{u"# a ", heading}, {u"`b`", {systemPinkColor, FontVariant::bold, false}}}},
        HighlightCase{"SetextUnderline", u"Title\n---\nText\n===",
                      {{u"Title\n", plain}, {u"---", underline}, {u"===", underline}}},
        HighlightCase{"BlockQuote", u"> quoted\nnot", {{u"> quoted", quote}, {u"\nnot", plain}}},
        HighlightCase{"Strikethrough", u"a ~~gone~~ b", {{u"~~gone~~", struck}, {u" b", plain}}},
        HighlightCase{"LinksImagesAutolinks", u"[a](b) ![i](s) [c][d] <https://x.y> [e]",
                      {{u"[a](b)", link}, {u"![i](s)", link}, {u"[c][d]", link}, {u" [e]", plain}}},
        // The tag rule comes later and also matches an angle-bracket autolink.
        HighlightCase{"AutolinkEndsUpAsTag", u"<https://x.y> <http:a>",
                      {{u"<https://x.y>", html}, {u"<http:a>", html}}},
        HighlightCase{"ReferenceDefinition", u"[ref]: https://x *y*",
                      {{u"[ref]: https://x ", link}, {u"*y*", {linkColor, FontVariant::italic, false}}}},
        HighlightCase{"HtmlTagsAndComments", u"<b>x</b> <!-- c\nd -->",
                      {{u"<b>", html}, {u"x", plain}, {u"</b>", html}, {u"<!-- c\nd -->", html}}},
        HighlightCase{"CodeSpan", u"use `f()` here", {{u"`f()`", code}, {u" here", plain}}},
        HighlightCase{"UnclosedMarksStayPlain", u"**a *b <!-- c [d](e ~~f `g",
                      {{u"**a *b <!-- c [d](e ~~f `g", plain}}},
        HighlightCase{"RangesCountUtf16Units", u"\U0001F600 *e*\n# H\U0001F600",
                      {{u"\U0001F600 ", plain}, {u"*e*", italic}, {u"# H\U0001F600", heading}}}),
    [](const testing::TestParamInfo<HighlightCase>& info) { return std::string(info.param.name); });

TEST(SourceHighlighter, FrontMatterIsMutedWithItsKeysMarked) {
  const std::u16string text = u"---\ntitle: *Not emphasis*\ntags:\n  - a\n---\n# Heading *x*\n";
  // The length of the block counts the line break after its closing line, 42 units here. So
  // blockLength is the first unit of the heading, and blockLength - 2 is the last dash of the
  // closing line.
  const std::size_t blockLength = text.find(u"# Heading");
  HighlightResult result = SourceHighlighter::highlight(text, paneFont);
  // Must run after highlight, whose result it changes, and before flatten, which reads it. It is
  // given the whole text, but only the first blockLength units may change.
  SourceHighlighter::markFrontMatter(result, text, blockLength);
  std::vector<StyledSpan> spans = SourceHighlighter::flatten(result);
  constexpr ResolvedAttributes key{systemTealColor, FontVariant::base, false};
  constexpr ResolvedAttributes muted{secondaryLabelColor, FontVariant::base, false};
  EXPECT_EQ(attributesAt(spans, 0), muted);                             // "---", not a rule
  EXPECT_EQ(attributesAt(spans, text.find(u"title")), key);
  EXPECT_EQ(attributesAt(spans, text.find(u"tags")), key);
  EXPECT_EQ(attributesAt(spans, text.find(u"*Not")), muted);            // no emphasis
  EXPECT_EQ(attributesAt(spans, text.find(u"- a")), muted);
  // This is the space inside "*Not emphasis*", so the middle of the would-be emphasis is checked
  // as well as its opening star.
  EXPECT_EQ(attributesAt(spans, text.find(u"emphasis*\ntags") - 1), muted);
  EXPECT_EQ(attributesAt(spans, blockLength - 2), muted);               // the closing line
  EXPECT_EQ(attributesAt(spans, blockLength), heading);                 // the Markdown after it
  // The offset is that of the x itself: the heading's indigo stays, while the emphasis replaces
  // bold by italic.
  EXPECT_EQ(attributesAt(spans, text.find(u"*x*") + 1), (ResolvedAttributes{systemIndigoColor, FontVariant::italic, false}));
}

TEST(SourceHighlighter, EmptyTextGivesNothingButTheBase) {
  // The view type is spelled out because highlight takes UTF-8 as well as UTF-16 text.
  HighlightResult result = SourceHighlighter::highlight(std::u16string_view{}, paneFont);
  EXPECT_EQ(result.length, 0u);
  EXPECT_TRUE(result.runs.empty());
  // An empty text flattens to no span at all, not to one span of length 0.
  EXPECT_TRUE(SourceHighlighter::flatten(result).empty());
}

TEST(SourceHighlighter, BaseAttributesCarryTheFontLabelColourAndLineHeight) {
  HighlightResult result = SourceHighlighter::highlight(u"text", paneFont);
  EXPECT_EQ(result.base.font, paneFont);
  EXPECT_EQ(result.base.color, labelColor);
  EXPECT_DOUBLE_EQ(result.base.lineHeightMultiple, 1.15);
}

// The limit counts UTF-16 units: two million units from one million astral characters are
// already too many, and one unit fewer is still highlighted.
TEST(SourceHighlighter, TwoMillionUnitsGetTheBaseOnly) {
  struct Case {
    std::u16string filler;
    std::size_t length;
    bool highlighted;
  };
  // The text starts with 4 units and an emoji adds 2 at a time, so its length stays even and
  // cannot reach 1,999,999. The highlighted emoji case therefore uses 1,999,998, and the ASCII one
  // checks the exact edge.
  for (const Case& c : {Case{u"a", 2'000'000, false}, Case{u"\U0001F600", 2'000'000, false},
                        Case{u"a", 1'999'999, true}, Case{u"\U0001F600", 1'999'998, true}}) {
    std::u16string text = u"# h\n";
    while (text.size() < c.length) text += c.filler;
    ASSERT_EQ(text.size(), c.length);
    HighlightResult result = SourceHighlighter::highlight(text, paneFont);
    EXPECT_EQ(result.highlighted, c.highlighted) << c.length;
    std::vector<StyledSpan> spans = SourceHighlighter::flatten(result);
    if (c.highlighted) {
      // Calling front() on an empty vector is undefined, so this has to stop the test rather than
      // only record a failure.
      ASSERT_FALSE(result.runs.empty());
      // The heading run covers "# h" and leaves out the line break; the filler after it is a
      // single long line.
      EXPECT_EQ(result.runs.front().range, (Utf16Range{0, 3}));
      EXPECT_EQ(spans.front(), (StyledSpan{{0, 3}, heading}));
    } else {
      EXPECT_TRUE(result.runs.empty());
      // Past the limit, flatten still covers the whole text, with one span of base attributes.
      EXPECT_EQ(spans, (std::vector<StyledSpan>{{{0, c.length}, plain}}));
    }
  }
}

TEST(SourceHighlighter, Utf8InputGivesTheSameRunsAsUtf16) {
  // The mix covers sequences of two, three and four bytes and one invalid byte. The first line has
  // 10 units, since the emoji counts as 2, the line break is 1, and the second line has 9, with
  // \xFF decoded to one replacement character: 20 in all.
  const std::string text = "# T\xC3\xA9tre \xF0\x9F\x98\x80\n*\xE6\x97\xA5* \xFF `c`";
  HighlightResult fromUtf8 = SourceHighlighter::highlight(text, paneFont);
  HighlightResult fromUtf16 = SourceHighlighter::highlight(toUtf16(text), paneFont);
  EXPECT_EQ(fromUtf8.runs, fromUtf16.runs);
  EXPECT_EQ(fromUtf8.length, 20u);
}

TEST(SourceHighlighter, Utf8DecodingReplacesInvalidSequences) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // The number of replacement characters matters, as it shifts every later offset. E2 82 is the
  // valid start of a longer sequence and gives one for both bytes; C0 can never start a sequence
  // and AF cannot stand alone, so they give one each.
  for (const Case& c : {Case{"", u""}, Case{"a\xC3\xA9", u"a\u00E9"},
                        Case{"\xF0\x9F\x98\x80", u"\U0001F600"}, Case{"\xFF", u"\uFFFD"},
                        Case{"a\xE2\x82", u"a\uFFFD"}, Case{"\xC0\xAF", u"\uFFFD\uFFFD"}}) {
    EXPECT_EQ(toUtf16(c.utf8), c.utf16) << c.utf8;
  }
}

TEST(CodePointOffsets, CountSurrogatePairsOnce) {
  const std::u16string text = u"a\U0001F600b\U0001F600";
  // The text has 6 units but 4 code points: a at 0, a pair at 1 and 2, b at 3, a pair at 4 and 5.
  // Offsets past the end, such as 99, give the total of 4.
  CodePointOffsets offsets(text);
  EXPECT_EQ(offsets.at(0), 0u);
  EXPECT_EQ(offsets.at(1), 1u);
  EXPECT_EQ(offsets.at(2), 1u);  // inside the pair: its start
  EXPECT_EQ(offsets.at(3), 2u);
  EXPECT_EQ(offsets.at(6), 4u);
  EXPECT_EQ(offsets.at(99), 4u);
  // This has to follow a call with a larger offset; moved up among the rising ones, it would no
  // longer test a step back.
  EXPECT_EQ(offsets.at(4), 3u);  // going back restarts
}

}  // namespace
}  // namespace wren

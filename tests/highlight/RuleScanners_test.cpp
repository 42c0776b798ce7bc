// Differential tests: every rule's scanner must give exactly the matches of the rule's
// regular expression, on curated tricky texts and on many generated ones.

#include "highlight/HighlightRules.h"
#include "highlight/SourceHighlighter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace wren::highlight {
namespace {

std::string escaped(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'\\') {
      out += static_cast<char>(c);
    } else {
      char buffer[12];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

std::string describe(const Matches& matches) {
  std::string out;
  for (const Match& m : matches) out += "[" + std::to_string(m.begin) + "," + std::to_string(m.end) + ")";
  return out.empty() ? "none" : out;
}

// Checks one text against every rule; returns false after the first difference.
bool agreesOnEveryRule(std::u16string_view text) {
  for (const Rule& rule : highlightRules()) {
    Matches expected = findMatches(rule, text, MatchEngine::regex);
    Matches actual = findMatches(rule, text, MatchEngine::scanner);
    if (actual != expected) {
      ADD_FAILURE() << "rule \"" << escaped(rule.name) << "\" on \"" << escaped(text)
                    << "\": regex " << describe(expected) << ", scanner " << describe(actual);
      return false;
    }
  }
  return true;
}

TEST(RuleScanners, EveryRuleHasAScannerAndAGroupZero) {
  ASSERT_EQ(highlightRules().size(), 14u);
  for (const Rule& rule : highlightRules()) {
    EXPECT_NE(rule.scan, nullptr) << escaped(rule.name);
    EXPECT_EQ(rule.group, 0) << escaped(rule.name);
  }
}

// Texts aimed at the places where a scanner could part from the pattern: backtracking,
// anchors at every kind of line terminator, CRLF, look-arounds over non-ASCII word and space
// characters, surrogate pairs and unpaired surrogates, and closers that come too late.
const std::vector<std::u16string> curatedTexts = {
    u"",
    u"#",
    u"# Title",
    u"####### seven",
    u"   ### three spaces\n    # four spaces",
    u"#\tTab\r\n##\r\n###x\n#",
    u"# a\u2028## b\u2029### c\u0085#### d\v##### e\f###### f",
    u"Title\n===\n---  \n= =\n   ---\n    ---\r\n-- \t\r",
    u"> quote\n   >x\n    > no\r\n>",
    u"- a\n* b\n+ c\n-x\n1. one\n123456789) nine\n1234567890. ten\n\t  2) tab\n3.\n4.\t",
    u"\u0661\u0662. arabic\n\U0001D7CE) math digit\n\U0001D7CE\U0001D7CF. two",
    u"*a* **b** *c d* * e* *f * a*b*c *g*h _i_j k_l_ _m_ __n__",
    u"*\u00E9*x \u00E9*y* *z*\u00E9 *\u00A0w* *w\u00A0* *\U0001F600* \U00010400*v*",
    u"*a\nb* *c\rd* _e\u2028f_ *\u0301* x\u0301*y*",
    u"**a** **a **b** ** c** **d ** __e__ __f __g__ **h\n** ***i*** ****",
    u"**\U0001F600** **\u00A0x** **x\u00A0** **a*b** __a_b__ ** **",
    u"~~a~~ ~~~b~~~ ~~c~ ~~ ~~ ~~d\n~~ ~~~~ ~~e~~~",
    u"[a](b) ![c](d) [e][f] ![g][] [h] [i](j [k]( [l][m\n] [](x) !![n](o) [p]]",
    u"<http://a> <https://b.c/d?e> <http://> <https:/x> <httpx://y> <http://a b> <https://\u00A0>",
    u"<http://<http://x> <https://a\u2028b>",
    u"[a]: http://x\n   [b]: y\n    [c]: z\n[]: w\n[d\re]: v\n[f]\n[g]:",
    u"<a> </b> <c d=\"e\"> <1> < a> </> <a\n> <!-- x --> <!--> <!---> <!-- a\n b --> <!--",
    u"<!-- <!-- --> -->  <a <b> <!--x--",
    u"`a` `` ` ` `b\nc` ``d`` `\U0001F600`",
    u"```\ncode\n```\nafter",
    u"```js\n# not\n```  \n~~~\nx\n~~~~\n~~~\n",
    u"````\nx\n```\n````\n   ````\n",
    u"```\n    ```\n  ```\t \nz",
    u"~~~\nno close\n# h",
    u"```",
    u"```\r\nx\r\n```\r\ny",
    u"```\u2028x\n```\u2029```\n",
    u"  ``` a\n```\n``\n`````\n``````\n",
    u"\xD83D*a*\xDE00 \xDE00**b**\xD83D `\xD83D` [\xDE00](\xD83D)",
    u"\U0001F600# no\n\U0001F600\n# yes",
    u"$a$ $ b$ $c $ $5 and $10 $$x$$ $$\ny\n$$ $$$ $$ $$ $\U0001F600$ $\u00A0x$ $x\u00A0$ $a\nb$ $",
    u"\\$a$ $a\\$ $a$1 $a$\u0663 \\$$x$$ $$x\\$$ $x$$ $a\\$b$",
};

TEST(RuleScanners, MatchTheRegularExpressionsOnCuratedTexts) {
  for (const std::u16string& text : curatedTexts) agreesOnEveryRule(text);
}

// Pieces that make up the generated texts: the syntax characters of every rule, every line
// terminator, spaces of several kinds, word characters of several scripts and planes, and
// unpaired surrogates.
const std::vector<std::u16string> pieces = {
    u"*", u"**", u"_", u"__", u"~", u"~~", u"`", u"```", u"~~~", u"#", u"##", u"=", u"-",
    u">", u"<", u"/", u"!", u"[", u"]", u"(", u")", u":", u".", u"+", u"<!--", u"-->",
    u"<http://", u"<https://", u"http", u"s", u" ", u"  ", u"   ", u"\t", u"\n", u"\n", u"\r",
    u"\r\n", u"\v", u"\f", u"\u0085", u"\u2028", u"\u2029", u"\u00A0", u"\u3000", u"a", u"b",
    u"z", u"1", u"9", u"\u0663", u"\u00E9", u"\u0301", u"\u200D", u"\U0001F600", u"\U00010400",
    u"\U0001D7CE", u"\xD83D", u"\xDE00", u"x", u"word", u"$", u"$$",
};

std::u16string generate(std::mt19937& random, const std::vector<std::u16string>& from,
                        std::size_t maxPieces) {
  std::uniform_int_distribution<std::size_t> count(0, maxPieces);
  std::uniform_int_distribution<std::size_t> pick(0, from.size() - 1);
  std::u16string text;
  for (std::size_t n = count(random); n > 0; --n) text += from[pick(random)];
  return text;
}

struct GeneratedCase {
  const char* name;
  std::vector<std::u16string> pieces;
  std::size_t maxPieces;
  int texts;
};

class GeneratedTexts : public testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedTexts, ScannersMatchTheRegularExpressions) {
  const GeneratedCase& c = GetParam();
  std::mt19937 random(20251216);
  for (int i = 0; i < c.texts; ++i) {
    if (!agreesOnEveryRule(generate(random, c.pieces, c.maxPieces))) return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Alphabets, GeneratedTexts,
    testing::Values(
        GeneratedCase{"everything", pieces, 24, 20000},
        // Small alphabets make the rare structures (closers, fences, CRLF) frequent.
        GeneratedCase{"emphasis", {u"*", u"_", u"a", u" ", u"\n", u"\u00E9", u"\u00A0", u"\xD83D"}, 16, 10000},
        GeneratedCase{"math", {u"$", u"$$", u"a", u"1", u"\\", u" ", u"\n", u"\u00A0", u"\xD83D"}, 16, 10000},
        GeneratedCase{"lines", {u"#", u"=", u"-", u">", u"1.", u" ", u"\t", u"\n", u"\r", u"x"}, 16, 10000},
        GeneratedCase{"fences", {u"`", u"``", u"```", u"~", u"~~~", u" ", u"\t", u"\n", u"\r", u"\u2028", u"x"}, 20, 10000},
        GeneratedCase{"links", {u"[", u"]", u"(", u")", u"!", u"<", u">", u"https://", u"http://", u":", u" ", u"\n", u"a"}, 16, 10000},
        GeneratedCase{"html", {u"<", u">", u"/", u"!", u"-", u"--", u"-->", u"<!--", u"a", u" ", u"\n"}, 16, 10000}),
    [](const testing::TestParamInfo<GeneratedCase>& info) { return std::string(info.param.name); });

// Long lines of openers without closers: the shape that makes backtracking scans slow. The
// regular expressions still finish at this size and give the reference.
TEST(RuleScanners, MatchTheRegularExpressionsOnRepeatedOpeners) {
  const std::vector<std::u16string> units = {
      u"<!--a ", u"```\n````\n", u"**a *b ", u"[a ", u"[a](b ", u"<http://a<", u"<a<b ", u"~~a ",
      u"`a ", u"```", u"__a _b ", u"[a][b ", u"[[[", u"***", u"-->",
      // The units of the benchmark texts.
      u"<!--a <!-- b\n", u"```\n~~~~\n````x\n", u"`", u"**a *b __c _d ",
      u"[a ![b](c [d][e <f <http://g~~h `",
  };
  for (const std::u16string& unit : units) {
    std::u16string text;
    while (text.size() < 2000) text += unit;
    if (!agreesOnEveryRule(text)) return;
    text += u"\n";
    if (!agreesOnEveryRule(text + u"**x** -->]) > ```")) return;
  }
}

// Whole documents: both engines give the same runs in the same order.
TEST(RuleScanners, WholeHighlightIsTheSameWithEitherEngine) {
  std::mt19937 random(7);
  std::vector<std::u16string> lines = {
      u"# Heading *em*\n", u"Setext\n", u"===\n", u"> quote `code`\n", u"- item **bold**\n",
      u"1. item [link](x)\n", u"plain snake_case text\n", u"~~gone~~ <b>tag</b>\n",
      u"```\n", u"~~~\n", u"<!-- note\n", u"-->\n", u"[ref]: http://x\n", u"\n",
      u"**open *open _open\n", u"\U0001F600 <https://example.org>\n",
  };
  for (int i = 0; i < 1500; ++i) {
    std::u16string text = generate(random, lines, 30);
    HighlightResult scanned = SourceHighlighter::highlight(text, {}, MatchEngine::scanner);
    HighlightResult reference = SourceHighlighter::highlight(text, {}, MatchEngine::regex);
    ASSERT_EQ(scanned.runs, reference.runs) << escaped(text);
  }
}

}  // namespace
}  // namespace wren::highlight

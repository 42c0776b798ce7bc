/*
 * Checks which addresses become links, first by rendering inline text and comparing the HTML, then
 * by calling the helper functions directly. The last two tests compare hand-written matchers with
 * ICU regular expressions on random strings built from awkward pieces. ICU counts in UTF-16 units
 * and the finder in bytes, so match positions are converted before they are compared.
 */
#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "markdown/Autolinks.h"
#include "tests/markdown/InlineTestSupport.h"

namespace wren::md {
namespace {

using testing::render;
using testing::RenderCase;

class Autolinks : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Autolinks, Renders) { EXPECT_EQ(render(GetParam().input), GetParam().expected) << GetParam().input; }

INSTANTIATE_TEST_SUITE_P(
    Angle, Autolinks,
    ::testing::Values(RenderCase{"<http://foo.bar.baz>", "<a href=\"http://foo.bar.baz\">http://foo.bar.baz</a>"},
                      RenderCase{"<https://a.b/c?d=e&f=g>", "<a href=\"https://a.b/c?d=e&amp;f=g\">https://a.b/c?d=e&amp;f=g</a>"},
                      RenderCase{"<a+b:c\\d>", "<a href=\"a+b:c%5Cd\">a+b:c\\d</a>"},
                      RenderCase{"<made-up-scheme://foo,bar>", "<a href=\"made-up-scheme://foo,bar\">made-up-scheme://foo,bar</a>"},
                      RenderCase{"<http://\u00E4>", "<a href=\"http://%C3%A4\">http://\u00E4</a>"},
                      RenderCase{"<foo@bar.example.com>", "<a href=\"mailto:foo@bar.example.com\">foo@bar.example.com</a>"},
                      RenderCase{"<foo+special@Bar.baz-bar0.com>",
                                 "<a href=\"mailto:foo+special@Bar.baz-bar0.com\">foo+special@Bar.baz-bar0.com</a>"},
                      RenderCase{"<http://a b>", "&lt;http://a b&gt;"},
                      RenderCase{"<m:abc>", "&lt;m:abc&gt;"},                              // one-letter scheme
                      RenderCase{"<abcdefghijklmnopqrstuvwxyzabcdef:x>",                     // 32 letters
                                 "<a href=\"abcdefghijklmnopqrstuvwxyzabcdef:x\">abcdefghijklmnopqrstuvwxyzabcdef:x</a>"},
                      RenderCase{"<abcdefghijklmnopqrstuvwxyzabcdefg:x>", "&lt;abcdefghijklmnopqrstuvwxyzabcdefg:x&gt;"},
                      RenderCase{"<foo@bar>", "<a href=\"mailto:foo@bar\">foo@bar</a>"},
                      RenderCase{"<foo@-bar.com>", "&lt;foo@-bar.com&gt;"},
                      RenderCase{"<foo\\+@bar.example.com>", "&lt;foo+@bar.example.com&gt;"},
                      RenderCase{"<>", "&lt;&gt;"},
                      RenderCase{"<http://a<b>", "&lt;http://a<b>"},
                      RenderCase{"<http://*a*>", "<a href=\"http://*a*\">http://*a*</a>"}));

INSTANTIATE_TEST_SUITE_P(
    Extended, Autolinks,
    ::testing::Values(
        RenderCase{"Visit www.commonmark.org/help for more information.",
                   "Visit <a href=\"http://www.commonmark.org/help\">www.commonmark.org/help</a> for more information."},
        RenderCase{"Visit www.commonmark.org.", "Visit <a href=\"http://www.commonmark.org\">www.commonmark.org</a>."},
        RenderCase{"(Visit https://encrypted.google.com/search?q=Markup+(business))",
                   "(Visit <a href=\"https://encrypted.google.com/search?q=Markup+(business)\">"
                   "https://encrypted.google.com/search?q=Markup+(business)</a>)"},
        RenderCase{"www.a.com/x)).", "<a href=\"http://www.a.com/x\">www.a.com/x</a>))."},
        RenderCase{"www.google.com/search?q=commonmark&amp;hl;",
                   "<a href=\"http://www.google.com/search?q=commonmark\">www.google.com/search?q=commonmark</a>&amp;hl;"},
        RenderCase{"www.a.com/x&hl;", "<a href=\"http://www.a.com/x\">www.a.com/x</a>&hl;"},   // raw HTML after
        RenderCase{"www.a.com/x&-;", "<a href=\"http://www.a.com/x&amp;-;\">www.a.com/x&amp;-;</a>"},
        RenderCase{"www.a.com/\"x\"!?", "<a href=\"http://www.a.com/%22x\">www.a.com/&quot;x</a>&quot;!?"},
        RenderCase{"foo@bar.baz", "<a href=\"mailto:foo@bar.baz\">foo@bar.baz</a>"},
        RenderCase{"hello@mail+xyz.example isn't", "hello@mail+xyz.example isn't"},
        RenderCase{"a.b-c_d@a.b", "<a href=\"mailto:a.b-c_d@a.b\">a.b-c_d@a.b</a>"},
        RenderCase{"a.b-c_d@a.b.", "<a href=\"mailto:a.b-c_d@a.b\">a.b-c_d@a.b</a>."},
        RenderCase{"a.b-c_d@a.b-", "a.b-c_d@a.b-"},
        RenderCase{"a.b-c_d@a.b_", "a.b-c_d@a.b_"},
        RenderCase{"xwww.example.com and x@", "xwww.example.com and x@"},
        RenderCase{"http:// and www.-x.com and https://", "http:// and www.-x.com and https://"},
        RenderCase{"https://\u00FCnicode.org/\u00E9",
                   "<a href=\"https://%C3%BCnicode.org/%C3%A9\">https://\u00FCnicode.org/\u00E9</a>"},
        RenderCase{"ftp://x.y/z<q", "<a href=\"ftp://x.y/z\">ftp://x.y/z</a>&lt;q"},
        RenderCase{"*www.x.com*", "<em><a href=\"http://www.x.com\">www.x.com</a></em>"},
        RenderCase{"~~http://a.b~~", "<del><a href=\"http://a.b\">http://a.b</a></del>"},
        RenderCase{"_http://a.b_", "<em><a href=\"http://a.b\">http://a.b</a></em>"},
        RenderCase{"`www.x.com`", "<code>www.x.com</code>"},
        RenderCase{"[www.x.com](/u)", "<a href=\"/u\">www.x.com</a>"},
        RenderCase{"[*www.x.com*](/u)", "<a href=\"/u\"><em>www.x.com</em></a>"},
        RenderCase{"<a href=\"www.x.com\">", "<a href=\"www.x.com\">"},
        RenderCase{"one http://a.b two\u00A0www.c.d", "one <a href=\"http://a.b\">http://a.b</a> two\u00A0<a href=\"http://www.c.d\">www.c.d</a>"},
        RenderCase{"a@b.c@d.e", "<a href=\"mailto:a@b.c\">a@b.c</a>@d.e"},
        RenderCase{"www.", "www."},
        // Escapes and references can spell an address that the raw text does not hold.
        RenderCase{"www\\.x.com", "<a href=\"http://www.x.com\">www.x.com</a>"},
        RenderCase{"http:\\/\\/a.b", "<a href=\"http://a.b\">http://a.b</a>"},
        RenderCase{"a&#64;b.co", "<a href=\"mailto:a@b.co\">a@b.co</a>"},
        RenderCase{"http&#58;//x.com", "<a href=\"http://x.com\">http://x.com</a>"},
        RenderCase{"ww&#119;.x.com", "<a href=\"http://www.x.com\">www.x.com</a>"}));

// The filter that lets leaves and texts skip the autolink search: "@", "://" and "www."
// wherever they fall against the sixteen-byte blocks it reads.
TEST(MayHoldAutolink, FindsEveryWayIn) {
  // Starts 0 to 39 move each mark across the block edges at 16 and 32. With :// at 15, the colon
  // is the last byte of one block and the slashes open the next. The lengths after it let the text
  // end at the mark, soon after it, or 40 bytes plus the mark from the start.
  for (const std::string way : {"@", "://", "www."}) {
    for (std::size_t at = 0; at < 40; ++at) {
      for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{3}, 40 - at}) {
        const std::string text = std::string(at, 'x') + way + std::string(after, 'y');
        EXPECT_TRUE(mayHoldAutolink(text)) << text;
      }
    }
  }
  // Near misses must not pass. The last text has 102 bytes, so its unfinished :/ sits in a block
  // that is only partly filled.
  for (const std::string& text : std::vector<std::string>{"", "a:/b", "ww.x", "w.w.w.", "x ww w. : / /", std::string(100, '.') + ":/"})
    EXPECT_FALSE(mayHoldAutolink(text)) << text;
}

TEST(TrimAutolinkTail, Cases) {
  // Trimming repeats until nothing more comes off: x&amp;&lt;. loses the dot, then each reference.
  // A closing bracket goes only while closers outnumber openers. A semicolon goes only together
  // with an &name; form, so x; and x&a-b; stay, though the empty name in x&; counts. In x(y&a;)
  // the balanced bracket stops the trimming before the reference is reached.
  const std::pair<const char*, const char*> cases[] = {
      {"www.a.com", "www.a.com"},     {"www.a.com.,:", "www.a.com"},   {"a(b)", "a(b)"},
      {"a(b))", "a(b)"},              {"a)b)", "a)b"},                 {"x&amp;", "x"},
      {"x&a-b;", "x&a-b;"},           {"x;", "x;"},                    {"x&;", "x"},
      {"x&amp;&lt;.", "x"},           {"!?.", ""},                     {"a\"'*_~", "a"},
      {"x&\u00E9;", "x"},             {"x(y&a;)", "x(y&a;)"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trimAutolinkTail(in), out) << in;
}

// ---- The hand-written matchers against the ICU patterns, on generated input. ----

std::unique_ptr<icu::RegexPattern> compile(const char* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
  EXPECT_TRUE(U_SUCCESS(status)) << pattern;
  return p;
}

std::string generate(std::mt19937& rng, const std::vector<std::string>& pieces, int maxPieces) {
  // Both ends of the range are included, hence the size minus one. A count of 0 gives the empty
  // string, so that input is tested too. The standard fixes the engine's numbers but not the
  // distribution's, so one seed can give other strings with another standard library.
  std::uniform_int_distribution<int> count(0, maxPieces), pick(0, static_cast<int>(pieces.size()) - 1);
  std::string s;
  for (int n = count(rng); n > 0; --n) s += pieces[static_cast<std::size_t>(pick(rng))];
  return s;
}

// UTF-8 byte offset of a UTF-16 offset into `u`.
std::size_t utf8Offset(const icu::UnicodeString& u, int32_t index) {
  std::string prefix;
  // The byte length of the converted prefix is the offset: after one U+3000, UTF-16 index 1
  // becomes byte 3.
  u.tempSubString(0, index).toUTF8String(prefix);
  return prefix.size();
}

TEST(AutolinkPatterns, AngleFormsAgreeWithICU) {
  auto uri = compile(kAutolinkURIPattern);
  auto email = compile(kAutolinkEmailPattern);
  std::mt19937 rng(7);
  // The sixteen-letter piece taken twice reaches the 32-letter scheme limit, and one more letter
  // passes it. Without it, ten pieces of at most three characters would stop at 30.
  const std::vector<std::string> pieces = {"a", "Z", "9", ".", "+", "-", ":", "@", "_", "!", "~", "/", "<", ">",
                                           " ", "\x01", "\x7F", "\u00E9", "ab", "abcdefghijklmnop", "x.y", "--"};
  for (int i = 0; i < 40000; ++i) {
    const std::string s = generate(rng, pieces, 10);
    // The matcher refers to this string without copying it, so it must outlive the matcher.
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(uri->matcher(u, status));
    EXPECT_EQ(isAutolinkURI(s), static_cast<bool>(m->find(status))) << s;
    m.reset(email->matcher(u, status));
    EXPECT_EQ(isAutolinkEmail(s), static_cast<bool>(m->find(status))) << s;
  }
}

TEST(AutolinkPatterns, ExtendedFinderAgreesWithICU) {
  auto pattern = compile(kExtendedAutolinkPattern);
  std::mt19937 rng(11);
  const std::vector<std::string> pieces = {"www.", "http://", "https://", "ftp://", "a", "B", "9", ".", "_", "+",
                                           "-", "@", " ", "(", ")", "*", "~", "<", "\u00A0", "\u00E9", "\u3000",
                                           ":", "/", "x.y", "&", ";", "\n", "w", "ww", "htt", "\u2028"};
  for (int i = 0; i < 40000; ++i) {
    const std::string s = generate(rng, pieces, 14);
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(u, status));
    std::vector<std::pair<std::size_t, std::size_t>> expected, actual;
    while (m->find(status)) expected.emplace_back(utf8Offset(u, m->start(status)), utf8Offset(u, m->end(status)));
    ExtendedAutolinkFinder finder(s);
    std::size_t from = 0, start = 0, end = 0;
    while (finder.find(from, start, end)) {
      actual.emplace_back(start, end);
      // Resuming at the end of the last match mirrors what repeated ICU find calls do, so both
      // lists hold the same non-overlapping matches.
      from = end;
    }
    EXPECT_EQ(actual, expected) << s;
  }
}

}  // namespace
}  // namespace wren::md

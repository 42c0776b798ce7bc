/*
 * Compares matchInlineHTML and isUnicodeWhitespace with the ICU expressions they stand for. Fixed
 * cases check both sides against a known length, and generated texts check the two against each
 * other. Each subject gets its own InlineHTMLMemo, as a memo holds what was learned about one
 * text. A further test shares a memo between the starts within one text and expects the results of
 * fresh ones.
 */
#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "markdown/InlineHTML.h"
#include "markdown/UnicodeClasses.h"

namespace wren::md {
namespace {

// No flags are passed, so matching is case-sensitive. The caller owns the pattern and has to keep
// it while a matcher made from it is in use.
std::unique_ptr<icu::RegexPattern> compile(const char* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
  EXPECT_TRUE(U_SUCCESS(status)) << pattern;
  return p;
}

// What ICU matches at the start of `s`, as a UTF-8 length (0 for no match).
std::size_t icuMatchLength(icu::RegexPattern& pattern, const std::string& s) {
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(u, status));
  if (!m->find(status)) return 0;
  std::string prefix;
  // Measures from offset 0 to the end of the match, so the result is a match length only for an
  // expression anchored to the start.
  u.tempSubString(0, m->end(status)).toUTF8String(prefix);
  return prefix.size();
}

TEST(InlineHTML, Cases) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"<a>", 3},
      {"<a/>", 4},
      {"<a  />x", 6},
      {"<bab c=d e='f' g=\"h\" i>", 23},
      {"<a b='>'>", 9},
      {"<a b=\"c\"d>", 0},                // an attribute needs white space before it
      {"<a b=c\u00A0d='x>'>", 15},        // a no-break space may end an unquoted value
      {"<a b=/c/>", 9},
      {"<a b = c>", 9},
      {"<a =b>", 0},
      {"<a b=`c`>", 0},
      {"<a\n b\n=\n'c\nd'\n>", 15},
      {"</a>", 4},
      {"</a \n>", 6},
      {"</a b>", 0},
      {"<!-->", 5},
      {"<!--->", 6},
      {"<!---->", 7},
      {"<!-- a -- b -->", 15},
      {"<!-- unclosed", 0},
      {"<?" "?>", 4},
      {"<?>", 0},
      {"<!DOCTYPE x>", 12},
      {"<!x>", 4},
      {"<!1>", 0},
      {"<![CDATA[]]>", 12},
      {"<![CDATA[x]>]]>", 15},
      {"<1>", 0},
      {"< a>", 0},
      {"<", 0},
  };
  auto pattern = compile(kInlineHTMLPattern);
  for (const auto& [input, length] : cases) {
    InlineHTMLMemo memo;
    EXPECT_EQ(matchInlineHTML(input, 0, memo), length) << input;
    // Checking ICU against the table as well shows whether a failure lies in the matcher or in the
    // expected length.
    EXPECT_EQ(icuMatchLength(*pattern, input), length) << "ICU: " << input;
  }
}

TEST(InlineHTML, AgreesWithICUOnGeneratedInput) {
  auto pattern = compile(kInlineHTMLPattern);
  std::mt19937 rng(5);
  const std::vector<std::string> pieces = {
      "<",  ">",  "a", "Z", "1", "-",  "_",  ":",      ".",  "=",   "'",   "\"",     "`",     " ",    "\t",     "\n",
      "\v", "/",  "!", "?", "[", "]",  "--", "CDATA[", "-->", "?>", "]]>", "\u00A0", "\u00E9", "\x01", "\u3000",
      "\u2028", "\u0085", "x=", "\x7F", "b c", "<a", "</", "<!", "<?", "<!--", "<![CDATA["};
  // The range of head has to fit the six entries of heads below.
  std::uniform_int_distribution<int> count(0, 12), pick(0, static_cast<int>(pieces.size()) - 1), head(0, 5);
  const char* heads[] = {"<a", "</b", "<!--", "<?", "<!X", "<![CDATA["};
  for (int i = 0; i < 60000; ++i) {
    std::string s = heads[head(rng)];
    for (int n = count(rng); n > 0; --n) s += pieces[static_cast<std::size_t>(pick(rng))];
    InlineHTMLMemo memo;
    EXPECT_EQ(matchInlineHTML(s, 0, memo), icuMatchLength(*pattern, s)) << s;
  }
}

// The memos carry over from one "<" to the next within a subject: every start must still
// give what a fresh match gives.
TEST(InlineHTML, MemoizedSearchesAgreeWithFreshOnes) {
  std::mt19937 rng(9);
  // Openers outnumber their closers, so that many searches run to the end of the text in vain and
  // later starts can meet what the memo kept of them.
  const std::vector<std::string> pieces = {"<a x='", "<a y=\"", "'", "\"", ">", "<!--", "-->", "<?", "?>", "<!X",
                                           "<![CDATA[", "]]>", " b", "c", "\n"};
  std::uniform_int_distribution<int> count(1, 30), pick(0, static_cast<int>(pieces.size()) - 1);
  for (int i = 0; i < 5000; ++i) {
    std::string s;
    for (int n = count(rng); n > 0; --n) s += pieces[static_cast<std::size_t>(pick(rng))];
    InlineHTMLMemo shared;
    // Starts are tried from left to right with the shared memo. No other order is covered here.
    for (std::size_t p = 0; p < s.size(); ++p) {
      if (s[p] != '<') continue;
      InlineHTMLMemo fresh;
      EXPECT_EQ(matchInlineHTML(s, p, shared), matchInlineHTML(s, p, fresh)) << s << " at " << p;
    }
  }
}

// The white space of the matchers is exactly what ICU's "\s" matches.
TEST(UnicodeClasses, WhitespaceIsICUBackslashS) {
  auto pattern = compile("\\s");
  UErrorCode status = U_ZERO_ERROR;
  // A matcher refers to its input and does not copy it. The temporary here is gone after this
  // line, so reset has to supply a living string before the first match.
  std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(icu::UnicodeString(), status));
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    icu::UnicodeString u;
    u.append(c);
    m->reset(u);
    // matches needs the whole one-character string to fit, unlike find.
    ASSERT_EQ(isUnicodeWhitespace(static_cast<char32_t>(c)), static_cast<bool>(m->matches(status))) << c;
  }
}

}  // namespace
}  // namespace wren::md

// The scanners' character classes and anchors must mean exactly what the regular-expression
// engine means by \s, \w, \d, `.`, `^` and `$`; checked against the engine itself.

#include "highlight/TextClasses.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <memory>
#include <string>

namespace wren::highlight {
namespace {

// A pattern that does not compile is recorded as a failure here, but the matcher is still returned
// and the test goes on.
std::unique_ptr<icu::RegexMatcher> matcher(const char16_t* pattern, uint32_t flags = 0) {
  UErrorCode status = U_ZERO_ERROR;
  auto m = std::make_unique<icu::RegexMatcher>(icu::UnicodeString(pattern), flags, status);
  EXPECT_TRUE(U_SUCCESS(status));
  return m;
}

// Every code point, the unpaired surrogates included, against each class.
TEST(TextClasses, ClassesAgreeWithTheRegexEngineOnEveryCodePoint) {
  auto space = matcher(u"\\s");
  auto word = matcher(u"\\w");
  auto digit = matcher(u"\\d");
  auto dot = matcher(u".");
  int differences = 0;
  // Stops after ten differences, so that a class that is wrong over a wide range does not flood
  // the log.
  for (UChar32 c = 0; c <= 0x10FFFF && differences < 10; ++c) {
    // An ICU matcher keeps a reference to its input instead of a copy, so each matcher is reset to
    // the new string in every round before it is used.
    icu::UnicodeString one;
    one.append(c);
    UErrorCode status = U_ZERO_ERROR;
    space->reset(one);
    word->reset(one);
    digit->reset(one);
    dot->reset(one);
    char32_t cp = static_cast<char32_t>(c);
    // matches() needs the whole input to match, and the input is one code point, so the answer is
    // whether the class contains it. The dot is compared with the negation because it matches
    // everything but line terminators.
    bool same = space->matches(status) == isRegexSpace(cp) &&
                word->matches(status) == isRegexWord(cp) &&
                digit->matches(status) == isRegexDigit(cp) &&
                dot->matches(status) == !isLineTerminator(cp);
    if (!same) {
      ++differences;
      ADD_FAILURE() << "class mismatch at U+" << std::hex << c;
    }
  }
}

// `^` and `$` with anchors matching lines, at every position of texts made of every line
// terminator, CRLF pairs and the text's ends.
TEST(TextClasses, LineAnchorsAgreeWithTheRegexEngine) {
  const std::u16string texts[] = {
      u"", u"a", u"\n", u"\r\n", u"a\r\nb", u"\n\n", u"a\rb\n", u"\r\r\n\n",
      u"a\vb\fc\u0085d\u2028e\u2029f", u"\u2029", u"x\r",
  };
  auto lineStart = matcher(u"^", UREGEX_MULTILINE);
  auto lineEnd = matcher(u"$", UREGEX_MULTILINE);
  for (const std::u16string& text : texts) {
    icu::UnicodeString input(text.data(), static_cast<int32_t>(text.size()));
    // The position after the last unit is included, as both anchors can be asked about the end of
    // the text. In "a\r\nb", position 2 falls inside the CRLF pair.
    for (std::size_t i = 0; i <= text.size(); ++i) {
      UErrorCode status = U_ZERO_ERROR;
      lineStart->reset(input);
      lineEnd->reset(input);
      lineStart->region(static_cast<int64_t>(i), input.length(), status);
      lineEnd->region(static_cast<int64_t>(i), input.length(), status);
      // By default ICU lets ^ and $ match at the bounds of the region and hides the text outside
      // it. ^ would then match at every i, and the matcher could not see a CR just before it.
      for (auto* m : {lineStart.get(), lineEnd.get()}) {
        m->useAnchoringBounds(false);
        m->useTransparentBounds(true);
      }
      // lookingAt() tries the pattern at the start of the region only and need not consume the
      // rest, which matches() would demand of an anchor of no width.
      EXPECT_EQ(lineStart->lookingAt(status), matchesLineStart(text, i))
          << "^ at " << i << " of text #" << (&text - texts);
      EXPECT_EQ(lineEnd->lookingAt(status), matchesLineEnd(text, i))
          << "$ at " << i << " of text #" << (&text - texts);
    }
  }
}

TEST(TextClasses, CodePointsTreatUnpairedSurrogatesAsTheirOwn) {
  // The literal is split because b is a hex digit and would be read as part of the escape before
  // it. The units are a at 0, the emoji at 1 and 2, a lone high surrogate at 3, b at 4 and a lone
  // low surrogate at 5.
  const std::u16string text = u"a\U0001F600\xD83D" u"b\xDE00";
  std::size_t length = 0;
  EXPECT_EQ(codePointAt(text, 1, length), U'\U0001F600');
  EXPECT_EQ(length, 2u);
  // Starting in the middle of a pair does not step back to its start: the low half is returned by
  // itself.
  EXPECT_EQ(codePointAt(text, 2, length), char32_t{0xDE00});
  EXPECT_EQ(codePointAt(text, 3, length), char32_t{0xD83D});
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(codePointBefore(text, 3), U'\U0001F600');
  // Position 4 looks back at unit 3, a high surrogate with nothing to pair with; position 3 above
  // looks back at a low half and joins it with unit 1.
  EXPECT_EQ(codePointBefore(text, 4), char32_t{0xD83D});
  EXPECT_EQ(codePointBefore(text, 6), char32_t{0xDE00});
}

}  // namespace
}  // namespace wren::highlight

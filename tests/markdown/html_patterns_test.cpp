// The byte matchers of HTMLPatterns must give exactly what their ICU expressions give.
// These tests compile the expressions with ICU and compare on generated and exhaustive
// input, including the non-ASCII characters that case-insensitive matching folds to
// ASCII letters and the Unicode white space that \s accepts.

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "markdown/HTMLPatterns.h"
#include "markdown/Utf8.h"

namespace wren::md::html {
namespace {

// Holds one compiled ICU expression and answers in UTF-8 bytes, the unit of the byte matchers. The
// flag adds case-insensitive matching, under which ICU also folds characters such as the long s to
// an ASCII letter.
struct Reference {
  explicit Reference(const std::string& pattern, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern),
                                              caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, status));
    EXPECT_TRUE(U_SUCCESS(status)) << pattern;
  }

  // Length in UTF-8 bytes of the first match, or -1.
  long find(std::string_view bytes) const {
    // ICU sees the text after toValidUTF8, so a length from here can be compared with a matcher's
    // only if the input was already valid UTF-8. Whether there is a match at all can be compared
    // for any bytes.
    const std::string valid = toValidUTF8(bytes);
    const icu::UnicodeString subject = icu::UnicodeString::fromUTF8(valid);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(subject, status));
    // find must run before the status is read, since it is what sets it. No match and an ICU error
    // both give -1.
    if (!matcher->find(0, status) || U_FAILURE(status)) return -1;
    std::string matched;
    // start and end count UTF-16 units, so the matched part is converted back before it is
    // measured: an e with acute accent is one unit but two bytes.
    subject.tempSubStringBetween(matcher->start(status), matcher->end(status)).toUTF8String(matched);
    return static_cast<long>(matched.size());
  }

  // A RegexMatcher refers to the pattern that made it, so the pattern has to outlive it. Each
  // matcher is local to find, which ensures that.
  std::unique_ptr<icu::RegexPattern> pattern_;
};

const std::vector<std::string>& pieces() {
  // Whole tags are rare in random bytes, so the pieces are fragments of them, along with cut UTF-8
  // sequences such as "\xC3". The last literal is split because c is a hex digit and would
  // otherwise be read as part of the escape.
  static const std::vector<std::string> p = {
      "<", "</", ">", "/>", "/", "=", "'", "\"", " ", " ", "\t", "\n", "\r", "\x0b", "\x0c", "a", "B", "z", "1",
      "-", "_", ":", ".", "`", "!", "?", "[", "]", "-->", "?>", "]]>", "<!--", "<?", "<!", "<![CDATA[", "cdata",
      "script", "SCRIPT", "pre", "stYle", "textarea", "div", "DIV", "p", "h1", "h7", "table", "blockquote",
      "menuitem", "x=", "=y", "a=b", "'q>'", "\"q\"", "\xC5\xBF" /* long s */, "\xE2\x84\xAA" /* Kelvin */,
      "\xC2\xA0", "\xE2\x80\xA8", "\xC2\x85", "\xE3\x80\x80", "\xC3\xA9", "\xC3\x9F", "\xEF\xAC\x81" /* fi */,
      "\xEF\xAC\x86" /* st */, "\xFF", "\xC3", "\xE2\x80", "\x00", "addre\xC3\x9F", "\xC5\xBF" "cript",
  };
  return p;
}

std::string generate(std::mt19937& rng) {
  const auto& p = pieces();
  std::uniform_int_distribution<std::size_t> pick(0, p.size() - 1);
  std::uniform_int_distribution<int> count(0, 10);
  // About one text in eight starts without the "<", to try the matchers on other openings too.
  std::string s = rng() % 8 == 0 ? "" : "<";
  if (rng() % 3 == 0) s += rng() % 2 ? "/" : "!";
  for (int n = count(rng); n > 0; --n) s += p[pick(rng)];
  return s;
}

TEST(HTMLPatterns, BlockStartsAgreeWithICU) {
  std::vector<std::unique_ptr<Reference>> starts;
  // The pattern array is indexed by kind from 1, the vector from 0, so kind k is at k - 1.
  for (int k = 1; k <= 7; ++k) starts.push_back(std::make_unique<Reference>(kBlockStartPatterns[k], true));
  std::mt19937 rng(12345);
  for (int i = 0; i < 60000; ++i) {
    const std::string s = generate(rng);
    // Also past 64 bytes, where the matchers stop looking at the text after a tag name.
    const std::string longer = s + std::string(rng() % 70, rng() % 2 ? ' ' : 'y') + generate(rng);
    int first = 0;
    for (int k = 1; k <= 7; ++k) {
      const bool found = starts[k - 1]->find(s) >= 0;
      // Keeps the lowest kind that ICU accepts, which is what htmlBlockStartKind has to return. It
      // stays 0 if none matches.
      if (found && first == 0) first = k;
      ASSERT_EQ(matchesHTMLBlockStart(k, s), found) << "kind " << k << ": " << s;
      ASSERT_EQ(matchesHTMLBlockStart(k, longer), starts[k - 1]->find(longer) >= 0) << "kind " << k << ": " << longer;
    }
    ASSERT_EQ(htmlBlockStartKind(s), first) << s;
    // With false, kind 7 is not reported. As first is the lowest match, 7 means that no other kind
    // matched, so the result becomes 0, while a 3 stays 3.
    ASSERT_EQ(htmlBlockStartKind(s, false), first == 7 ? 0 : first) << s;
  }
}

TEST(HTMLPatterns, BlockEndsAgreeWithICU) {
  std::vector<std::unique_ptr<Reference>> ends;
  for (int k = 1; k <= 5; ++k) ends.push_back(std::make_unique<Reference>(kBlockEndPatterns[k], true));
  std::mt19937 rng(678);
  for (int i = 0; i < 60000; ++i) {
    // Half the texts begin with x, so that the first "<" is not at offset 0.
    const std::string s = (rng() % 2 ? "x" : "") + generate(rng) + generate(rng);
    for (int k = 1; k <= 5; ++k) {
      ASSERT_EQ(matchesHTMLBlockEnd(k, s), ends[k - 1]->find(s) >= 0) << "kind " << k << ": " << s;
    }
  }
}

TEST(HTMLPatterns, TagPiecesAgreeWithICU) {
  for (bool ci : {false, true}) {
    // The "^" ties ICU to the start of the text, where the tag matchers look. Without it, find
    // would also report a tag further on.
    const Reference open(std::string("^") + kOpenTag, ci);
    const Reference closing(std::string("^") + kClosingTag, ci);
    std::mt19937 rng(ci ? 99 : 42);
    for (int i = 0; i < 60000; ++i) {
      const std::string s = generate(rng);
      if (!isValidUTF8(s)) continue;  // lengths are compared in bytes of the same text
      const long o = open.find(s), c = closing.find(s);
      // ICU's "no match" is -1 and the matchers' is 0, so negative results are mapped before
      // comparing.
      ASSERT_EQ(static_cast<long>(matchOpenTag(s, ci)), o < 0 ? 0 : o) << ci << " open: " << s;
      ASSERT_EQ(static_cast<long>(matchClosingTag(s, ci)), c < 0 ? 0 : c) << ci << " closing: " << s;
    }
  }
}

// Every BMP character in the places where a class decides: tag name letters, attribute
// name letters, unquoted values, white space between attributes, after a kind 1 or 6 name.
TEST(HTMLPatterns, EveryCharacterClassAgreesWithICU) {
  const Reference kind1(kBlockStartPatterns[1], true);
  const Reference kind6(kBlockStartPatterns[6], true);
  const Reference kind7(kBlockStartPatterns[7], true);
  const Reference end1(kBlockEndPatterns[1], true);
  for (char32_t c = 1; c < 0x10000; ++c) {
    // Surrogates are not characters and have no valid UTF-8 form.
    if (c >= 0xD800 && c < 0xE000) continue;
    std::string ch;
    appendUTF8(ch, c);
    // For x the samples are "<x>", "<axb>", "<a x>", "<a b=x>", "<ax>", "</ax>" and "<a>x".
    const std::string samples7[] = {"<" + ch + ">", "<a" + ch + "b>", "<a " + ch + ">", "<a b=" + ch + ">",
                                    "<a" + ch + ">", "</a" + ch + ">", "<a>" + ch};
    for (const std::string& s : samples7) {
      ASSERT_EQ(matchesHTMLBlockStart(7, s), kind7.find(s) >= 0) << std::hex << static_cast<unsigned>(c);
    }
    // With a as the character, s6b is "<address>". With "/" it would be "</ddress>", where the
    // slash marks a closing tag and is not a name letter, so an empty text takes its place.
    const std::string s1 = "<pre" + ch, s6 = "<p" + ch + "x", s6b = ch == "/" ? "" : "<" + ch + "ddress>";
    ASSERT_EQ(matchesHTMLBlockStart(1, s1), kind1.find(s1) >= 0) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(matchesHTMLBlockStart(6, s6), kind6.find(s6) >= 0) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(matchesHTMLBlockStart(6, s6b), kind6.find(s6b) >= 0) << std::hex << static_cast<unsigned>(c);
    const std::string e1 = "x</" + ch + "cript>";
    ASSERT_EQ(matchesHTMLBlockEnd(1, e1), end1.find(e1) >= 0) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(HTMLPatterns, LongAttributeListsStayLinear) {
  std::string tag = "<a";
  // Builds 666670 bytes in which each third attribute holds a quoted ">" that must not end the
  // tag. No time is measured: a matcher that went back over the list for each attribute would show
  // as a very slow test.
  for (int i = 0; i < 200000; ++i) tag += i % 3 ? " b" : " c='>'";
  EXPECT_FALSE(matchesHTMLBlockStart(7, tag));
  EXPECT_TRUE(matchesHTMLBlockStart(7, tag + " />  "));
  // The length covers the list and its ">", not the text that follows.
  EXPECT_EQ(matchOpenTag(tag + ">rest", false), tag.size() + 1);
}

}  // namespace
}  // namespace wren::md::html

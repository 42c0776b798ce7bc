/*
 * Checks the low-level link scanners and the reference definition parser directly, without the
 * inline parser on top. The label, destination and title scanners share one convention: the caller
 * passes a position, a match advances it past the bytes consumed, and a failure leaves it where it
 * was. The definition tests exercise the combined path, from raw line to an entry in a map whose
 * key is the normalized label. Most tests are tables of input and expected output, and all lengths
 * and positions count bytes, not characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "markdown/LinkReference.h"
#include "markdown/LinkScanners.h"

namespace wren::md {
namespace {

// The result is the lookup key for references, so two labels match exactly when their normalized
// forms are equal. Folding may change the length: the small and the capital sharp s both become
// "SS", and so match a plain "ss".
TEST(NormalizeLabel, CollapsesSpaceAndFoldsCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"foo", "FOO"},
      {"Foo Bar", "FOO BAR"},
      {"  foo \t\n bar\r\n ", "FOO BAR"},
      {"\xE1\xBA\x9E", "SS"},              // capital sharp s
      {"SS", "SS"},
      {"\xC3\x9F", "SS"},                  // small sharp s
      {"\xCE\x91\xCE\xB3\xCE\xB1\xCF\x80\xCE\xB7", "\xCE\x91\xCE\x93\xCE\x91\xCE\xA0\xCE\x97"},
      {"\xC2\xA0x", "\xC2\xA0X"},          // a no-break space is not a separator
      {"", ""},
      {"i", "I"},                          // locale-independent: no dotted capital I
      {"`Vec::new` 1.0", "`VEC::NEW` 1.0"},
      {"a\vb\fc", "A\vB\fC"},                 // only space, tab, CR and LF collapse
      {" foo  b\xC3\x9F ", "FOO BSS"},      // ASCII first, then a folded letter
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(normalizeLabel(in), out) << in;
}

// An escape is consumed before references are looked for: in "\&amp;" the backslash uses up the
// ampersand, so the rest stays the literal text "&amp;" and is not decoded a second time. Unknown
// names are kept as written.
TEST(UnescapeString, EscapesAndReferences) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"\\*a\\_b", "*a_b"},
      {"\\a\\", "\\a\\"},                   // only ASCII punctuation is escaped
      {"&amp;&lt;", "&<"},
      {"&hookleftarrow; &x", "&hookleftarrow; &x"},
      {"&#35;&#x22;", "#\""},
      {"\\&amp;", "&amp;"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(unescapeString(in), out) << in;
}

TEST(LinkLabel, LengthLimit) {
  // The limit applies to the bytes between the brackets: 999 of them plus the two brackets give
  // the length 1001.
  std::string ok = "[" + std::string(999, 'a') + "]";
  std::size_t pos = 0;
  EXPECT_EQ(parseLinkLabel(ok, pos), 1001u);
  EXPECT_EQ(pos, 1001u);
  std::string tooLong = "[" + std::string(1000, 'a') + "]";
  pos = 0;
  EXPECT_EQ(parseLinkLabel(tooLong, pos), 0u);
  EXPECT_EQ(pos, 0u);
  // A failed scan returns 0. An unescaped "[" inside spoils the label, and in the last input the
  // only "]" is escaped, so nothing closes it.
  for (const char* bad : {"[a[b]", "[abc", "[", "a]", "[a\\]"}) {
    pos = 0;
    EXPECT_EQ(parseLinkLabel(bad, pos), 0u) << bad;
  }
  // Each length runs up to and including the first unescaped "]". An empty "[]" is accepted here
  // with length 2; it is the definition parser that refuses empty labels.
  const std::pair<const char*, std::size_t> good[] = {
      {"[a\\]b]x", 6}, {"[a]b[c]", 3}, {"[\\[a]", 5}, {"[a\\\\]b]", 5}, {"[]]", 2}, {"[ a\nb ]:", 7},
  };
  for (const auto& [label, length] : good) {
    pos = 0;
    EXPECT_EQ(parseLinkLabel(label, pos), length) << label;
    EXPECT_EQ(pos, length) << label;
  }
  // The return value is a length, not an end position: starting at 2, a label of 4 bytes leaves
  // the position at 6.
  pos = 2;
  EXPECT_EQ(parseLinkLabel("x [ab]", pos), 4u);
  EXPECT_EQ(pos, 6u);
  // Past the first 32 bytes the scan changes gear; escapes and brackets still count.
  const std::string a40(40, 'a');
  // The last entry puts the backslash at offset 32 from the opening bracket, so an escape pair
  // sits right where the scan changes over: 1 + 31 + 2 + 40 + 1 = 75.
  const std::pair<std::string, std::size_t> longer[] = {
      {"[" + a40 + "]", 42}, {"[" + a40 + "\\]b]", 45}, {"[" + a40 + "[b]", 0}, {"[" + a40, 0},
      {"[" + a40 + "\\\\]", 44}, {"[" + std::string(31, 'a') + "\\]" + a40 + "]", 75},
  };
  for (const auto& [label, length] : longer) {
    pos = 0;
    EXPECT_EQ(parseLinkLabel(label, pos), length) << label;
  }
}

struct DefinitionCase {
  const char* input;
  // Bytes taken from the input, including the line end if there is one; nullopt means the text is
  // no definition, and the three fields below are then not looked at.
  std::optional<std::size_t> consumed;
  const char* key;
  const char* destination;
  const char* title;
};

class Definitions : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(Definitions, Parse) {
  const DefinitionCase& c = GetParam();
  ReferenceMap refs;
  EXPECT_EQ(parseLinkReferenceDefinition(c.input, refs), c.consumed) << c.input;
  if (c.consumed) {
    // Must be an ASSERT: the lookups below are only meaningful once the key is known to exist.
    ASSERT_EQ(refs.count(c.key), 1u) << c.input;
    EXPECT_EQ(refs[c.key].destination, c.destination);
    EXPECT_EQ(refs[c.key].title, c.title);
  } else {
    // A rejected definition must leave no partial entry behind.
    EXPECT_TRUE(refs.empty());
  }
}

// In the case with junk after a title on its own line, only "[a]: /u" and its newline are
// consumed, 4 + 1 + 2 + 1 = 8 bytes, so the title line remains for the caller as ordinary text.
// With the title on the same line as the destination there is no such place to stop, and the whole
// definition fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, Definitions,
    ::testing::Values(
        DefinitionCase{"[foo]: /url \"title\"\n", 20, "FOO", "/url", "title"},
        DefinitionCase{"[foo]: /url \"title\"", 19, "FOO", "/url", "title"},
        DefinitionCase{"[Foo Bar]:\n  <my url> 'ti\ntle'\nrest\n", 31, "FOO BAR", "my%20url", "ti\ntle"},
        DefinitionCase{"[a]: /u (t)\n", 12, "A", "/u", "t"},
        DefinitionCase{"[a]: /u\n\"title\"\n", 16, "A", "/u", "title"},
        // a title followed by other text: accepted without the title
        DefinitionCase{"[a]: /u\n\"title\" junk\n", 8, "A", "/u", ""},
        // the destination does not end the line: no definition
        DefinitionCase{"[a]: /u \"title\" junk\n", std::nullopt, "", "", ""},
        DefinitionCase{"[a]: /u junk\n", std::nullopt, "", "", ""},
        DefinitionCase{"[a]:\n", std::nullopt, "", "", ""},
        DefinitionCase{"[a] /u\n", std::nullopt, "", "", ""},
        DefinitionCase{"[]: /u\n", std::nullopt, "", "", ""},
        DefinitionCase{"[ ]: /u\n", std::nullopt, "", "", ""},
        DefinitionCase{"[\xC2\xA0]: /u\n", std::nullopt, "", "", ""},   // only a no-break space
        DefinitionCase{"[a]: <>\n", 8, "A", "", ""},
        DefinitionCase{"[a]: /\\(x&amp;y\n", 16, "A", "/(x&y", ""},
        DefinitionCase{"[\xE1\xBA\x9E]: /sharp\n", 14, "SS", "/sharp", ""}));

TEST(Definitions, FirstDefinitionWins) {
  ReferenceMap refs;
  EXPECT_EQ(parseLinkReferenceDefinition("[a]: /first\n", refs), 12u);
  // The duplicate is still consumed in full, 13 bytes, so it does not show up as text; only its
  // destination is dropped.
  EXPECT_EQ(parseLinkReferenceDefinition("[A]: /second\n", refs), 13u);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs["A"].destination, "/first");
}

// Also used by the title test, where the destination field holds the expected title.
struct DestinationCase {
  const char* input;
  std::optional<std::string> destination;
  std::size_t endPos;
};

// An unbracketed destination stops before a space or an unbalanced ")", which is not consumed,
// while the angle brackets of the other form are counted. So ")" gives an empty destination,
// distinct from nullopt, but a space inside open parentheses makes the scan fail.
TEST(LinkDestination, Forms) {
  const DestinationCase cases[] = {
      {"/uri)", "/uri", 4},
      {"<my uri>)", "my%20uri", 8},
      {"<a\nb>", std::nullopt, 0},
      {"<a<b>", std::nullopt, 0},
      {"<a\\>b>", "a%3Eb", 6},
      {")", "", 0},
      {"a(b(c))d)", "a(b(c))d", 8},
      {"a(b", std::nullopt, 0},
      {"a(b c)", std::nullopt, 0},
      {"a b", "a", 1},
      {"a\\)b)", "a)b", 4},
      {"", std::nullopt, 0},
      {"abc", std::nullopt, 0},     // the end of the subject: no destination
      {"\xC3\xA4)", "%C3%A4", 2},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    auto d = parseLinkDestination(c.input, pos);
    EXPECT_EQ(d, c.destination) << c.input;
    EXPECT_EQ(pos, c.endPos) << c.input;
  }
}

// The memo must answer exactly what a fresh scan answers, for every "(" start.
TEST(LinkDestination, MemoAgreesWithFreshScan) {
  const char* subjects[] = {"a(b(c)d(e f", "((((x", "(a)(b)(c) ", "x(\\(y)(z)) q", "(()())(", "a((b) c",
                            "a(b)c)d(e)f)", "\\((a\\)(b) )"};
  for (const char* text : subjects) {
    std::string s = std::string("(") + text;
    DestinationMemo memo;
    std::size_t first = 1;
    // This scan from just after the first parenthesis fills the memo that the later starts draw
    // on.
    parseLinkDestination(s, first, &memo);
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '(') continue;
      std::size_t a = i + 1, b = i + 1;
      // Each start gets its own copy, so that whatever one lookup stores in the memo cannot affect
      // the next comparison.
      DestinationMemo copy = memo;
      auto withMemo = parseLinkDestination(s, a, &copy);
      auto fresh = parseLinkDestination(s, b);
      EXPECT_EQ(withMemo, fresh) << s << " at " << i;
      // The end position has to agree as well as the text, on failure too.
      EXPECT_EQ(a, b) << s << " at " << i;
    }
  }
}

// The position ends after the closing delimiter. Inside parentheses an unescaped "(" makes the
// title invalid.
TEST(LinkTitle, Forms) {
  const DestinationCase cases[] = {
      {"\"t\"", "t", 3},    {"'t'", "t", 3},    {"(t)", "t", 3},        {"(a(b)", std::nullopt, 0},
      {"\"a\\\"b\"", "a\"b", 6}, {"\"a\nb\"", "a\nb", 5}, {"\"open", std::nullopt, 0}, {"t", std::nullopt, 0},
      {"\"&amp;\"", "&", 7},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    auto t = parseLinkTitle(c.input, pos);
    EXPECT_EQ(t, c.destination) << c.input;
    EXPECT_EQ(pos, c.endPos) << c.input;
  }
}

}  // namespace
}  // namespace wren::md

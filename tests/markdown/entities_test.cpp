/*
 * Covers named entities at two levels: the table lookup, which takes a bare name, and the parser,
 * which reads a whole reference from its ampersand to its semicolon. The parser's answer is one of
 * three kinds: a character, a well-formed but unknown name, or no reference. A name the table
 * lacks, such as hookleftarrow, fails the lookup and comes back from the parser as unknownName.
 */
#include <gtest/gtest.h>

#include "markdown/CharacterReference.h"
#include "markdown/Entities.h"

namespace wren::md {
namespace {

// Adding or removing an entity has to change this number too.
TEST(Entities, TableHoldsAllNames) { EXPECT_EQ(entityCount(), 231u); }

// Pairs such as dagger and Dagger differ only in case and must give different characters.
TEST(Entities, KnownNamesGiveTheirCharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"amp", "&"},          {"lt", "<"},           {"gt", ">"},         {"quot", "\""},
      {"apos", "'"},         {"nbsp", "\u00A0"},    {"hellip", "\u2026"}, {"rArr", "\u21D2"},
      {"lArr", "\u21D0"},    {"Dagger", "\u2021"},  {"dagger", "\u2020"}, {"Alpha", "\u0391"},
      {"alpha", "\u03B1"},   {"sigmaf", "\u03C2"},  {"check", "\u2713"},  {"starf", "\u2605"},
      {"yuml", "\u00FF"},    {"Yuml", "\u0178"},    {"zwj", "\u200D"},    {"there4", "\u2234"},
  };
  for (const auto& [name, text] : cases) {
    auto found = lookupEntity(name);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(found.has_value()) << name;
    EXPECT_EQ(*found, text) << name;
  }
}

// Neither a shorter nor a longer neighbour of "amp" may match, and the semicolon is not part of
// the name.
TEST(Entities, LookupIsExactAndCaseSensitive) {
  for (const char* name : {"AMP", "Nbsp", "hookleftarrow", "", "am", "ampx", "amp;"})
    EXPECT_FALSE(lookupEntity(name).has_value()) << name;
}

// length counts bytes from the ampersand through the semicolon, so "&nbsp; x" gives 6.
struct RefCase {
  const char* input;
  CharacterReference::Kind kind;
  std::size_t length;
  const char* text;
};

class CharacterReferences : public ::testing::TestWithParam<RefCase> {};

TEST_P(CharacterReferences, Parse) {
  const RefCase& c = GetParam();
  CharacterReference r = parseCharacterReference(c.input, 0);
  EXPECT_EQ(r.kind, c.kind);
  // Only the fields that matter for the kind are compared: length for both sorts of reference,
  // text for a character alone. The zeros and empty strings in the other rows are fillers.
  if (c.kind != CharacterReference::Kind::none) {
    EXPECT_EQ(r.length, c.length);
  }
  if (c.kind == CharacterReference::Kind::character) {
    EXPECT_EQ(r.text, c.text);
  }
}

using K = CharacterReference::Kind;
// Decimal references take up to seven digits and hexadecimal ones up to six. Zero, a surrogate, or
// a value above 10FFFF still counts as a character but gives U+FFFD; 1234567 is over that limit,
// which is 1114111 in decimal. Names start with a letter and have 2 to 32 letters or digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterReferences,
    ::testing::Values(RefCase{"&amp;", K::character, 5, "&"}, RefCase{"&nbsp; x", K::character, 6, "\u00A0"},
                      RefCase{"&#35;", K::character, 5, "#"}, RefCase{"&#X22;", K::character, 6, "\""},
                      RefCase{"&#x22;", K::character, 6, "\""}, RefCase{"&#0;", K::character, 4, "\uFFFD"},
                      RefCase{"&#xD800;", K::character, 8, "\uFFFD"},
                      RefCase{"&#x110000;", K::character, 10, "\uFFFD"},
                      RefCase{"&#9999999;", K::character, 10, "\uFFFD"},
                      RefCase{"&#1234567;", K::character, 10, "\uFFFD"},
                      RefCase{"&#x10FFFF;", K::character, 10, "\U0010FFFF"},
                      RefCase{"&#12345678;", K::none, 0, ""},   // eight digits
                      RefCase{"&#x1234567;", K::none, 0, ""},   // seven hex digits
                      RefCase{"&#;", K::none, 0, ""}, RefCase{"&#x;", K::none, 0, ""},
                      RefCase{"&#35", K::none, 0, ""}, RefCase{"&a;", K::none, 0, ""},  // one letter
                      RefCase{"&hookleftarrow;", K::unknownName, 15, ""},
                      RefCase{"&x1;", K::unknownName, 4, ""},
                      RefCase{"&abcdefghijklmnopqrstuvwxyzabcdef;", K::unknownName, 34, ""},   // 32
                      RefCase{"&abcdefghijklmnopqrstuvwxyzabcdefg;", K::none, 0, ""},          // 33
                      RefCase{"&1ab;", K::none, 0, ""}, RefCase{"&amp", K::none, 0, ""},
                      RefCase{"&", K::none, 0, ""}, RefCase{"& amp;", K::none, 0, ""}));

}  // namespace
}  // namespace wren::md

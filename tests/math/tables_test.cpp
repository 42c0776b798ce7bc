// The symbol, command, alphabet and colour tables: every entry well-formed and reachable,
// and the characters Unicode placed outside the mathematical alphabets found where they are.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "math/Alphabets.h"
#include "math/Colors.h"
#include "math/Commands.h"
#include "math/Symbols.h"
#include "math/Utf8.h"

namespace wren::math {
namespace {

// Serves the failure messages below, where a character is easier to recognise than its number.
std::string utf8(char32_t c) {
  std::string out;
  appendUtf8(out, c);
  return out;
}

// Goes from name to symbol, to its character, and back through findCharacter.
TEST(Tables, SymbolsOfOneCharacterAreFoundByThatCharacter) {
  for (const char* name :
       {"alpha", "leq", "sum", "to", "langle", "infty", "pm", "nabla", "subseteq", "Gamma"}) {
    const Symbol* s = findSymbol(name);
    ASSERT_NE(s, nullptr) << name;
    // decodeUtf8 moves i past the character it reads, so i equal to the size proves that the text
    // is exactly one character long.
    std::size_t i = 0;
    const char32_t c = decodeUtf8(s->text, i);
    ASSERT_EQ(i, s->text.size()) << name;
    const Symbol* typed = findCharacter(c);
    ASSERT_NE(typed, nullptr) << name;
    // Kinds are compared rather than pointers, since a character shared by several commands may
    // lead back to another entry.
    EXPECT_EQ(typed->kind, s->kind) << name;
  }
  // A character several commands stand for means the first of them.
  EXPECT_EQ(findCharacter(0x22A5)->kind, SymbolKind::Relation);       // ⊥ is \perp, not \bot
  EXPECT_EQ(findCharacter(0x0393)->kind, SymbolKind::UprightLetter);  // Γ is \Gamma
  // A typed hyphen finds an entry whose text is the minus sign U+2212, whereas a plain letter has
  // no entry at all.
  EXPECT_EQ(findCharacter('-')->text, "\u2212");
  EXPECT_EQ(findCharacter('x'), nullptr);
}

// Names are looked up without their backslash, and each of these must be known to one table alone.
TEST(Tables, CommandsAndSymbolsDoNotShadowEachOther) {
  for (const char* name :
       {"frac", "sqrt", "left", "hat", "overbrace", "mathbb", "text", "color", "begin", ","}) {
    EXPECT_NE(findCommand(name), nullptr) << name;
    EXPECT_EQ(findSymbol(name), nullptr) << name;
  }
  // For an accent command, param selects the entry in the accent table; comparing names catches
  // the two tables drifting apart.
  EXPECT_EQ(accentAt(findCommand("hat")->param).name, "hat");
  EXPECT_EQ(accentAt(findCommand("underbrace")->param).name, "underbrace");
  EXPECT_EQ(findCommand("nosuchcommand"), nullptr);
}

// Where Unicode has no negated character, as for U+22A5, the result is the relation followed by
// the combining stroke U+0338.
TEST(Tables, NegationsUseUnicodesNegatedRelations) {
  EXPECT_EQ(negated("="), "\u2260");
  EXPECT_EQ(negated("\u2208"), "\u2209");
  EXPECT_EQ(negated("\u2286"), "\u2288");
  EXPECT_EQ(negated("\u2192"), "\u219B");
  EXPECT_EQ(negated("\u22A5"), "\u22A5\u0338");
}

// Italic a is U+1D44E, so h would fall seven further on, at U+1D455, which is reserved; U+210E
// stands in for it. A character with no form in the font, such as a script alpha or a bold plus,
// comes back unchanged.
TEST(Tables, AlphabetsAndTheirHoles) {
  struct Case {
    char32_t c;
    Font font;
    char32_t styled;
  };
  const Case cases[] = {
      {'A', Font::Bold, 0x1D400},
      {'z', Font::Bold, 0x1D433},
      {'a', Font::Italic, 0x1D44E},
      {'h', Font::Italic, 0x210E},
      {'A', Font::BoldItalic, 0x1D468},
      {'A', Font::Script, 0x1D49C},
      {'B', Font::Script, 0x212C},
      {'L', Font::Script, 0x2112},
      {'e', Font::Script, 0x212F},
      {'A', Font::Fraktur, 0x1D504},
      {'C', Font::Fraktur, 0x212D},
      {'Z', Font::Fraktur, 0x2128},
      {'A', Font::DoubleStruck, 0x1D538},
      {'R', Font::DoubleStruck, 0x211D},
      {'N', Font::DoubleStruck, 0x2115},
      {'k', Font::DoubleStruck, 0x1D55C},
      {'A', Font::SansSerif, 0x1D5A0},
      {'A', Font::Monospace, 0x1D670},
      {'0', Font::Bold, 0x1D7CE},
      {'1', Font::DoubleStruck, 0x1D7D9},
      {'9', Font::Monospace, 0x1D7FF},
      {0x0391, Font::Bold, 0x1D6A8},
      {0x03C9, Font::Bold, 0x1D6DA},
      {0x2207, Font::Bold, 0x1D6C1},
      {0x03B1, Font::Italic, 0x1D6FC},
      {0x03B1, Font::BoldItalic, 0x1D736},
      {0x03D5, Font::BoldItalic, 0x1D753},
      {0x0393, Font::BoldItalic, 0x1D6AA},
      {0x03B1, Font::Script, 0x03B1},
      {'+', Font::Bold, '+'},
      {'x', Font::Roman, 'x'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(styledCharacter(c.c, c.font), c.styled)
        << utf8(c.c) << " in font " << static_cast<int>(c.font);
  }
  // Covers a hole, a regular letter and a digit in one string.
  EXPECT_EQ(styledText("Rx2", Font::DoubleStruck), "\u211D\U0001D569\U0001D7DA");
}

TEST(Tables, EveryLatinLetterOfEveryFontIsADistinctCharacter) {
  for (const Font font :
       {Font::Bold, Font::Italic, Font::BoldItalic, Font::Script, Font::Fraktur, Font::DoubleStruck,
        Font::SansSerif, Font::SansSerifBold, Font::SansSerifItalic, Font::Monospace}) {
    std::set<char32_t> seen;
    for (char32_t c = 'A'; c <= 'z'; ++c) {
      // Skips the six ASCII characters between Z and a, leaving 26 + 26 = 52 letters, the size
      // expected of the set.
      if (c > 'Z' && c < 'a') continue;
      const char32_t styled = styledCharacter(c, font);
      EXPECT_NE(styled, c);
      // Reserved code points of the block are exactly the holes filled from Letterlike Symbols.
      EXPECT_TRUE(styled < 0x1D400 || styled > 0x1D7FF || (styled != 0x1D455 && styled != 0x1D49D))
          << utf8(styled);
      seen.insert(styled);
    }
    EXPECT_EQ(seen.size(), 52u) << static_cast<int>(font);
  }
}

// The first argument is the colour model; empty means a name or a # value. Three hex digits are
// doubled, so #abc gives #AABBCC. In rgb, 0.5 × 255 = 127.5 rounds up to 128, hex 80. A component
// out of range, a missing one or an unknown model gives no value.
TEST(Tables, Colours) {
  EXPECT_EQ(colorValue("", "red"), "#FF0000");
  EXPECT_EQ(colorValue("", " blue "), "#0000FF");
  EXPECT_EQ(colorValue("", "#a1b2c3"), "#A1B2C3");
  EXPECT_EQ(colorValue("", "#abc"), "#AABBCC");
  EXPECT_EQ(colorValue("HTML", "FF8000"), "#FF8000");
  EXPECT_EQ(colorValue("rgb", "0, 0.5, 1"), "#0080FF");
  EXPECT_EQ(colorValue("RGB", "255,128,0"), "#FF8000");
  EXPECT_EQ(colorValue("", "nosuch"), std::nullopt);
  EXPECT_EQ(colorValue("", "#12"), std::nullopt);
  EXPECT_EQ(colorValue("", "#ggg"), std::nullopt);
  EXPECT_EQ(colorValue("rgb", "2,0,0"), std::nullopt);
  EXPECT_EQ(colorValue("rgb", "1,0"), std::nullopt);
  EXPECT_EQ(colorValue("cmyk", "0,0,0,1"), std::nullopt);
}

// Tab and newline pass, other control characters do not. A cut-off lead byte gives one U+FFFD and
// an encoded surrogate one per byte, three here. U+FFFE is properly encoded but not allowed in
// XML, so it is replaced once, as a whole.
TEST(Tables, XmlSafeUtf8) {
  EXPECT_EQ(xmlSafeUtf8("a\tb\nc"), "a\tb\nc");
  EXPECT_EQ(xmlSafeUtf8("\x01"), "\uFFFD");
  EXPECT_EQ(xmlSafeUtf8("\xC3"), "\uFFFD");
  EXPECT_EQ(xmlSafeUtf8("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");  // a surrogate
  EXPECT_EQ(xmlSafeUtf8("\xEF\xBF\xBE"), "\uFFFD");
  EXPECT_EQ(xmlSafeUtf8("\xF0\x9D\x90\x80"), "\U0001D400");
}

}  // namespace
}  // namespace wren::math

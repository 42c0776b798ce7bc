#include "math/Alphabets.h"

#include "math/Utf8.h"

namespace wren::math {

namespace {

struct Alphabet {
  char32_t latin;   // capital A; small a follows 26 later
  char32_t digits;  // 0, or 0 when the font has no digits
  char32_t greek;   // capital Alpha, or 0 when the font has no Greek
};

Alphabet alphabet(Font font) {
  switch (font) {
    case Font::Bold: return {0x1D400, 0x1D7CE, 0x1D6A8};
    case Font::Italic: return {0x1D434, 0, 0x1D6E2};
    case Font::BoldItalic: return {0x1D468, 0x1D7CE, 0x1D71C};
    case Font::Script: return {0x1D49C, 0, 0};
    case Font::Fraktur: return {0x1D504, 0, 0};
    case Font::DoubleStruck: return {0x1D538, 0x1D7D8, 0};
    case Font::SansSerif: return {0x1D5A0, 0x1D7E2, 0};
    case Font::SansSerifBold: return {0x1D5D4, 0x1D7EC, 0x1D756};
    case Font::SansSerifItalic: return {0x1D608, 0, 0};
    case Font::Monospace: return {0x1D670, 0x1D7F6, 0};
    default: return {0, 0, 0};
  }
}

// Letters that were in Unicode's Letterlike Symbols before the mathematical alphabets, and
// so are holes in them.
char32_t letterlike(char32_t c, Font font) {
  switch (font) {
    case Font::Italic: return c == 'h' ? 0x210E : 0;
    case Font::Script:
      switch (c) {
        case 'B': return 0x212C;
        case 'E': return 0x2130;
        case 'F': return 0x2131;
        case 'H': return 0x210B;
        case 'I': return 0x2110;
        case 'L': return 0x2112;
        case 'M': return 0x2133;
        case 'R': return 0x211B;
        case 'e': return 0x212F;
        case 'g': return 0x210A;
        case 'o': return 0x2134;
        default: return 0;
      }
    case Font::Fraktur:
      switch (c) {
        case 'C': return 0x212D;
        case 'H': return 0x210C;
        case 'I': return 0x2111;
        case 'R': return 0x211C;
        case 'Z': return 0x2128;
        default: return 0;
      }
    case Font::DoubleStruck:
      switch (c) {
        case 'C': return 0x2102;
        case 'H': return 0x210D;
        case 'N': return 0x2115;
        case 'P': return 0x2119;
        case 'Q': return 0x211A;
        case 'R': return 0x211D;
        case 'Z': return 0x2124;
        default: return 0;
      }
    default: return 0;
  }
}

// Position in the 58-character Greek run of each mathematical alphabet: capitals (with
// ϴ where U+03A2 is unassigned), ∇, small letters, then ∂ ϵ ϑ ϰ ϕ ϱ ϖ; -1 for others.
int greekIndex(char32_t c) {
  if (c >= 0x0391 && c <= 0x03A9) return c == 0x03A2 ? -1 : static_cast<int>(c - 0x0391);
  if (c == 0x03F4) return 17;
  if (c == 0x2207) return 25;
  if (c >= 0x03B1 && c <= 0x03C9) return static_cast<int>(c - 0x03B1) + 26;
  switch (c) {
    case 0x2202: return 51;
    case 0x03F5: return 52;
    case 0x03D1: return 53;
    case 0x03F0: return 54;
    case 0x03D5: return 55;
    case 0x03F1: return 56;
    case 0x03D6: return 57;
    default: return -1;
  }
}

}  // namespace

char32_t styledCharacter(char32_t c, Font font) {
  const Alphabet a = alphabet(font);
  if (a.latin == 0) return c;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
    if (const char32_t hole = letterlike(c, font)) return hole;
    return a.latin + (c >= 'a' ? 26 + (c - 'a') : (c - 'A'));
  }
  if (c >= '0' && c <= '9') return a.digits ? a.digits + (c - '0') : c;
  if (font == Font::Italic && c == 0x0131) return 0x1D6A4;
  if (font == Font::Italic && c == 0x0237) return 0x1D6A5;
  if (a.greek) {
    const int g = greekIndex(c);
    // Bold symbols keep capital Greek upright, as TeX does.
    if (g >= 0 && font == Font::BoldItalic && g < 26) return 0x1D6A8 + static_cast<char32_t>(g);
    if (g >= 0) return a.greek + static_cast<char32_t>(g);
  }
  return c;
}

std::string styledText(std::string_view text, Font font) {
  if (font == Font::Normal || font == Font::Roman) return std::string(text);
  std::string out;
  out.reserve(text.size() * 4);
  for (std::size_t i = 0; i < text.size();)
    appendUtf8(out, styledCharacter(decodeUtf8(text, i), font));
  return out;
}

}  // namespace wren::math

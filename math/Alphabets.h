#pragma once
// Math fonts as characters. MathML Core keeps only mathvariant="normal"; bold, script,
// double-struck and the rest are the Mathematical Alphanumeric Symbols of Unicode, which
// every output (MathML, Office Math, plain text) can carry as they are.

#include <cstdint>
#include <string>
#include <string_view>

namespace wren::math {

enum class Font : std::uint8_t {
  Normal,  // the default: single letters italic
  Roman,   // upright, as the letters themselves
  Italic,
  Bold,
  BoldItalic,
  Script,
  Fraktur,
  DoubleStruck,
  SansSerif,
  SansSerifBold,
  SansSerifItalic,
  Monospace,
};

// `c` in `font`, or `c` itself when the font has no such character.
char32_t styledCharacter(char32_t c, Font font);

// Each character of `text` (valid UTF-8) in `font`.
std::string styledText(std::string_view text, Font font);

}  // namespace wren::math

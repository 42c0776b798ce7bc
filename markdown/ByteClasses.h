#pragma once
// Byte classes shared by the block and inline parsers. The engine works on UTF-8 bytes;
// these tests look at single ASCII bytes only.

namespace wren::md {

constexpr bool isSpaceOrTab(unsigned char c) { return c == ' ' || c == '\t'; }
// 0x09-0x0D and 0x20.
constexpr bool isWhitespaceByte(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool isASCIILetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isASCIIPunctuation(unsigned char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

}  // namespace wren::md

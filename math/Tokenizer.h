#pragma once
// Splits LaTeX mathematics into tokens. Math mode ignores white space and comments, so
// next() skips them; the parser reads raw arguments (\text{…}, environment names) from the
// source directly and then moves the tokenizer past them with seek().

#include <cstdint>
#include <string_view>

namespace wren::math {

enum class TokenKind : std::uint8_t {
  End,
  Command,  // name: the letters after the backslash, or the one character after it
  Char,     // ch: any other character
  BeginGroup,
  EndGroup,
  Superscript,
  Subscript,
  Align,
  Prime,
  Tilde,
  Parameter,  // '#': meaningless in a formula
  MathShift,  // '$': likewise
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::uint32_t begin = 0, end = 0;
  char32_t ch = 0;
  std::string_view name;

  bool isChar(char32_t c) const { return kind == TokenKind::Char && ch == c; }
  bool isCommand(std::string_view n) const { return kind == TokenKind::Command && name == n; }
};

class Tokenizer {
 public:
  // `source` must be valid UTF-8 and no longer than 4 GiB.
  explicit Tokenizer(std::string_view source) : source_(source) {}

  Token next();
  Token peek();
  std::uint32_t position() const { return position_; }
  void seek(std::uint32_t position) { position_ = position; }
  // Skips white space and comments, returning where the next token starts.
  std::uint32_t skipSpace();
  std::string_view source() const { return source_; }

 private:
  std::string_view source_;
  std::uint32_t position_ = 0;
};

inline bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace wren::math

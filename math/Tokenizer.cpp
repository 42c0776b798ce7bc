/*
 * Reads a source string one token at a time, with a byte offset as the only state that changes.
 * next() skips white space and % comments, takes one token and leaves the offset just past it,
 * while peek() does the same and then restores the offset. Command names are views into the
 * source, so its text must outlive the tokens.
 */
#include "math/Tokenizer.h"

#include "math/Utf8.h"

namespace wren::math {

std::uint32_t Tokenizer::skipSpace() {
  while (position_ < source_.size()) {
    const char c = source_[position_];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++position_;
    } else if (c == '%') {
      while (position_ < source_.size() && source_[position_] != '\n') ++position_;
    } else {
      break;
    }
  }
  return position_;
}

Token Tokenizer::next() {
  Token t;
  t.begin = skipSpace();
  if (position_ >= source_.size()) {
    // The kind stays End and the offset stays put, so further calls give End again.
    t.end = t.begin;
    return t;
  }
  const char c = source_[position_];
  switch (c) {
    case '{':
      t.kind = TokenKind::BeginGroup;
      ++position_;
      break;
    case '}':
      t.kind = TokenKind::EndGroup;
      ++position_;
      break;
    case '^':
      t.kind = TokenKind::Superscript;
      ++position_;
      break;
    case '_':
      t.kind = TokenKind::Subscript;
      ++position_;
      break;
    case '&':
      t.kind = TokenKind::Align;
      ++position_;
      break;
    case '\'':
      t.kind = TokenKind::Prime;
      ++position_;
      break;
    case '~':
      t.kind = TokenKind::Tilde;
      ++position_;
      break;
    case '#':
      t.kind = TokenKind::Parameter;
      ++position_;
      break;
    case '$':
      t.kind = TokenKind::MathShift;
      ++position_;
      break;
    case '\\': {
      t.kind = TokenKind::Command;
      std::size_t i = position_ + 1;
      if (i < source_.size() && isAsciiLetter(static_cast<unsigned char>(source_[i]))) {
        while (i < source_.size() && isAsciiLetter(static_cast<unsigned char>(source_[i]))) ++i;
      } else if (i < source_.size()) {
        // Takes a whole UTF-8 character, so the name never stops partway through one.
        decodeUtf8(source_, i);
      }
      // A backslash that ends the source gives a Command with an empty name.
      t.name = source_.substr(position_ + 1, i - position_ - 1);
      position_ = static_cast<std::uint32_t>(i);
      break;
    }
    default: {
      t.kind = TokenKind::Char;
      std::size_t i = position_;
      t.ch = decodeUtf8(source_, i);
      position_ = static_cast<std::uint32_t>(i);
    }
  }
  t.end = position_;
  return t;
}

// Restoring the offset also undoes the skipping of white space.
Token Tokenizer::peek() {
  const std::uint32_t saved = position_;
  const Token t = next();
  position_ = saved;
  return t;
}

}  // namespace wren::math

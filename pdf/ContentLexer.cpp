/*
 * Splits a PDF content stream into tokens that are views into it, so the content must outlive
 * them. next() skips white space and comments, then chooses the token kind by the first character;
 * skipString and skipInlineImage only move at_ past what they recognise. Malformed input raises no
 * error: an unclosed string or image runs to the end of the content. stringBytes and nameText work
 * on a token's text alone and touch no lexer state.
 */
#include "pdf/ContentLexer.h"

namespace wren::pdf {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool isDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void ContentLexer::skipString() {
  int depth = 0;
  // Balanced inner parentheses belong to the string, so (a(b)c) ends at its last one. A backslash
  // takes the next character with it, so an escaped parenthesis does not change the depth.
  for (; at_ < content_.size(); ++at_) {
    const char c = content_[at_];
    if (c == '\\') {
      ++at_;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      ++at_;
      return;
    }
  }
}

// Past "ID", the image data runs to an "EI" that stands alone between white space.
void ContentLexer::skipInlineImage() {
  const std::size_t id = content_.find("ID", at_);
  if (id == std::string_view::npos) {
    at_ = content_.size();
    return;
  }
  // Starts past ID and the one white-space byte after it. The checks on both sides keep the
  // letters EI inside a longer run of image data from ending the image.
  for (std::size_t i = id + 3; i + 1 < content_.size(); ++i) {
    if (content_[i] == 'E' && content_[i + 1] == 'I' && isSpace(content_[i - 1]) &&
        (i + 2 == content_.size() || isSpace(content_[i + 2]) || isDelimiter(content_[i + 2]))) {
      at_ = i + 2;
      return;
    }
  }
  at_ = content_.size();
}

ContentToken ContentLexer::next() {
  while (at_ < content_.size()) {
    const char c = content_[at_];
    if (isSpace(c)) {
      ++at_;
    } else if (c == '%') {
      while (at_ < content_.size() && content_[at_] != '\n' && content_[at_] != '\r') ++at_;
    } else {
      break;
    }
  }
  const std::size_t start = at_;
  if (at_ >= content_.size()) return {ContentToken::End, {}, start};
  const char c = content_[at_];
  auto token = [&](ContentToken::Kind kind) { return ContentToken{kind, content_.substr(start, at_ - start), start}; };
  if (c == '(') {
    skipString();
    return token(ContentToken::String);
  }
  if (c == '<') {
    // A double << opens a dictionary and must be told apart first, or everything up to the next >
    // would be taken for a hex string.
    if (at_ + 1 < content_.size() && content_[at_ + 1] == '<') {
      at_ += 2;
      return token(ContentToken::Other);
    }
    const std::size_t end = content_.find('>', at_);
    at_ = end == std::string_view::npos ? content_.size() : end + 1;
    return token(ContentToken::String);
  }
  if (c == '>') {
    at_ += at_ + 1 < content_.size() && content_[at_ + 1] == '>' ? 2 : 1;
    return token(ContentToken::Other);
  }
  if (c == '[' || c == ']' || c == '{' || c == '}' || c == ')') {
    ++at_;
    return token(ContentToken::Other);
  }
  ++at_;  // a name's slash, or the first character of a word
  while (at_ < content_.size() && !isSpace(content_[at_]) && !isDelimiter(content_[at_])) ++at_;
  if (c == '/') return token(ContentToken::Name);
  // The first character alone decides this; whether the whole text reads as a number is left to
  // the caller.
  if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') return token(ContentToken::Number);
  if (at_ - start == 2 && c == 'B' && content_[start + 1] == 'I') {
    skipInlineImage();
    return token(ContentToken::Other);
  }
  return token(ContentToken::Operator);
}

std::string ContentLexer::stringBytes(std::string_view written) {
  std::string bytes;
  if (written.empty()) return bytes;
  if (written.front() == '<') {
    int high = -1;
    // Skips whatever is not a hex digit, the angle brackets included. A missing last digit counts
    // as zero: <48656> gives 48 65 60.
    for (char c : written) {
      const int value = hexValue(c);
      if (value < 0) continue;
      if (high < 0) {
        high = value;
      } else {
        bytes.push_back(static_cast<char>(high << 4 | value));
        high = -1;
      }
    }
    if (high >= 0) bytes.push_back(static_cast<char>(high << 4));
    return bytes;
  }
  const std::size_t end = written.size() > 1 && written.back() == ')' ? written.size() - 1 : written.size();
  for (std::size_t i = 1; i < end; ++i) {
    char c = written[i];
    if (c != '\\' || i + 1 >= end) {
      bytes.push_back(c);
      continue;
    }
    c = written[++i];
    switch (c) {
      case 'n': bytes.push_back('\n'); break;
      case 'r': bytes.push_back('\r'); break;
      case 't': bytes.push_back('\t'); break;
      case 'b': bytes.push_back('\b'); break;
      case 'f': bytes.push_back('\f'); break;
      case '\r':
        // An escaped line break continues the string and adds no byte; CR LF counts as one break.
        if (i + 1 < end && written[i + 1] == '\n') ++i;
        break;
      case '\n': break;
      default:
        if (c >= '0' && c <= '7') {
          int value = c - '0';
          // Takes at most three octal digits in all: \101 gives 65. A larger value such as \777
          // keeps its low eight bits.
          for (int k = 0; k < 2 && i + 1 < end && written[i + 1] >= '0' && written[i + 1] <= '7'; ++k) {
            value = value * 8 + (written[++i] - '0');
          }
          bytes.push_back(static_cast<char>(value & 0xFF));
        } else {
          bytes.push_back(c);
        }
    }
  }
  return bytes;
}

std::string ContentLexer::nameText(std::string_view written) {
  std::string name;
  for (std::size_t i = 0; i < written.size(); ++i) {
    // A # without two hex digits after it stays as written: /A#42 gives /AB, while /A#4 is
    // unchanged.
    if (written[i] == '#' && i + 2 < written.size() && hexValue(written[i + 1]) >= 0 && hexValue(written[i + 2]) >= 0) {
      name.push_back(static_cast<char>(hexValue(written[i + 1]) << 4 | hexValue(written[i + 2])));
      i += 2;
    } else {
      name.push_back(written[i]);
    }
  }
  return name;
}

}  // namespace wren::pdf

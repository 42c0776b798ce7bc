#pragma once
// A lexer for PDF content streams, fast enough for thousands of pages: operands and
// operators as views into the content, strings decoded only when asked for.

#include <string>
#include <string_view>

namespace wren::pdf {

struct ContentToken {
  enum Kind { End, Number, Name, String, Operator, Other } kind = End;
  std::string_view text;  // as written (a string with its delimiters, a name with its slash)
  std::size_t start = 0;  // where it starts in the content
};

class ContentLexer {
 public:
  explicit ContentLexer(std::string_view content) : content_(content) {}

  // The next token; inline images (BI ... ID data EI) come whole as one Other token.
  ContentToken next();

  std::size_t position() const { return at_; }

  // The bytes a string token stands for: literal escapes resolved, hex pairs read.
  static std::string stringBytes(std::string_view written);
  // A name as PDF means it, "#xx" escapes resolved: "/F1".
  static std::string nameText(std::string_view written);

 private:
  void skipString();
  void skipInlineImage();
  std::string_view content_;
  std::size_t at_ = 0;
};

}  // namespace wren::pdf

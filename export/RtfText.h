#pragma once
// Text as Rich Text: escaping, Unicode as \uN code units, numbers and bookmark names.

#include <string>
#include <string_view>

namespace wren::rtf {

// Appends UTF-8 text: \ { } escaped, ASCII controls dropped, every other character as \uN?
// (signed 16-bit units, a surrogate pair beyond U+FFFF; "?" for readers without Unicode).
// Invalid UTF-8 reads as U+FFFD. Expects \uc1 in effect.
void appendText(std::string& out, std::string_view utf8);

// Appends a control word with its numeric parameter, e.g. ("\\fs", 22) gives "\fs22".
void appendWord(std::string& out, std::string_view word, long value);

// A name Word accepts for a bookmark made from an HTML id (letters, digits and "_", at
// most 40 characters, starting with a letter). Links to "#id" use the same name.
std::string bookmarkName(std::string_view id);

}  // namespace wren::rtf

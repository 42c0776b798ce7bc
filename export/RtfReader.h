#pragma once
// The text of an RTF document, to read exports back: the self-test, tests and fuzzing. Reads
// any input without recursion.

#include <string>
#include <string_view>

namespace wren::RtfReader {

struct PlainText {
  std::string text;       // UTF-8
  bool balanced = false;  // every group closed, and none closed that was not open
};

// Paragraphs, line breaks and rows end lines; tabs and cells give tabs. \uN (with the \ucN
// fallback skipped) and \'hh (Windows-1252) give characters. Font, colour, style and list
// tables, document information, pictures, field instructions and every {\* ...} group are
// left out; a field's result stays.
PlainText plainText(std::string_view rtf);

}  // namespace wren::RtfReader

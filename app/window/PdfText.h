#pragma once
// Reads a PDF back: its page count and text, through poppler-glib, which is loaded only
// when a PDF is read (the scripted UI self-test), so the reader itself never loads it.

#include <optional>
#include <string>

namespace wren {

struct PdfText {
  int pages = 0;
  std::string text;
};

// Nothing when poppler-glib is missing or the file is no PDF.
std::optional<PdfText> readPdfText(const std::string& path);

}  // namespace wren

#pragma once
// What a PDF printed from a document says about it: title, author, keywords, the program
// that made it, the language.

#include <string>

#include "markdown/Model.h"
#include "pdf/PdfFinisher.h"

namespace wren {

// The title (the document's own, else `fallbackTitle`); `author` or `authors` and `tags` or
// `keywords` from the front matter, lists joined with commas; this program and its version;
// the front matter's `lang`, else the system's language.
pdf::DocumentInfo pdfDocumentInfo(const md::Markdown& document, const std::string& fallbackTitle);

// A language tag from a locale name: "en_GB.UTF-8" gives "en-GB"; "C" and "POSIX" give "".
std::string languageTag(const std::string& locale);

}  // namespace wren

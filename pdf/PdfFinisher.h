#pragma once
// Finishes the PDF WebKit printed from the page: links that work, bookmarks of the
// headings, page numbers and the title in the margins, the document information, each font
// once and subset, each picture once.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/PdfMarks.h"

namespace wren::pdf {

struct DocumentInfo {
  std::string title;
  std::string author;
  std::string keywords;
  std::string creator;   // the program and its version
  std::string language;  // a language tag, "en-GB"
};

struct FinishOptions {
  PageMarks marks;
  DocumentInfo info;
  // "n / N" centred in the bottom margin and `info.title` in the top one.
  bool pageNumbers = true;
  double topMargin = 50;  // points
  double bottomMargin = 50;
  // The pages kept, from 0, both ends included (numbered as in the whole document); empty:
  // all of them.
  std::vector<std::pair<int, int>> pageRanges;
};

struct Finished {
  std::string pdf;
  int linkPieces = 0;       // link annotations written
  int bookmarks = 0;
  int fontsKeptWhole = 0;   // programs the subsetter refused
  int imagesShared = 0;     // copies of pictures dropped
};

// The finished PDF, or nothing with the reason in `error` when `printed` cannot be read or
// rewritten; never throws.
std::optional<Finished> finishPdf(std::string_view printed, const FinishOptions& options, std::string& error);

}  // namespace wren::pdf

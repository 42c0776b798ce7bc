#pragma once
// Links and bookmarks, placed where the marks show their elements landed.

#include <qpdf/QPDF.hh>

#include <map>
#include <vector>

#include "pdf/ContentScan.h"
#include "pdf/PdfMarks.h"

namespace wren::pdf {

// Where one mark was painted: on which page (from 0), and the box.
struct Landing {
  int page = 0;
  Box box;
};
// Every piece of each mark, in page order.
using Landings = std::map<Mark, std::vector<Landing>>;

// A link annotation over every piece of every link; returns how many were added.
int addLinks(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages, const PageMarks& marks, const Landings& landings);

// The document outline: the headings nested by level, each going to its heading; the
// viewer opens with it shown. Returns the number of bookmarks.
int addOutline(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages, const PageMarks& marks,
               const Landings& landings);

}  // namespace wren::pdf

#pragma once
// Page numbers "n / N" centred in the bottom margin and the title small in the top one, in
// the font most of the document is set in, in a muted grey.

#include <qpdf/QPDF.hh>

#include <string>
#include <vector>

#include "pdf/PdfFonts.h"

namespace wren::pdf {

struct OverlayText {
  std::string title;  // empty: none
  double topMargin = 50;
  double bottomMargin = 50;
};

// The content to draw after each page's own (one entry a page, empty where nothing could be
// set); adds the font to each page's resources.
std::vector<std::string> pageOverlays(const std::vector<QPDFObjectHandle>& pages, FontSet& fonts,
                                      const OverlayText& text);

}  // namespace wren::pdf

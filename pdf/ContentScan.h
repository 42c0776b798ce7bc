#pragma once
// Reads a printed page's content: where the marks' backgrounds were painted (then leaves
// them out of the content), and which glyphs of each composite font the page shows.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pdf/PdfMarks.h"

namespace wren::pdf {

// A rectangle in a page's default user space (points, y upwards).
struct Box {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
};

struct MarkBox {
  Mark mark = 0;
  Box box;
};

// Glyph ids shown with each composite (Type0, two-byte) font, by the font's object.
using GlyphUse = std::map<QPDFObjGen, std::set<std::uint16_t>>;

struct PageScan {
  std::vector<MarkBox> marks;  // in the order they were painted
  bool changed = false;        // marks were taken out of the content
  std::string content;         // when changed: the page's content without the marks' backgrounds
  int openSaves = 0;           // graphics states saved (q) and never restored at the end
};

// Scans `page`. Only fills in one of `marks` count as marks. Form XObjects the page draws
// are scanned too; those that hold marks get their content rewritten, once (`rewritten`
// remembers them across pages). Glyphs found are added to `glyphs`. Throws what qpdf throws
// on streams it cannot decode.
PageScan scanPage(QPDFObjectHandle page, const std::set<Mark>& marks, std::set<QPDFObjGen>& rewritten,
                  GlyphUse& glyphs);

}  // namespace wren::pdf

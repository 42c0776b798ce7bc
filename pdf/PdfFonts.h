#pragma once
// The composite fonts of a printed PDF. WebKit embeds each font program whole, sometimes the
// same one several times; here each program is embedded once, subset to the glyphs shown
// (glyph ids kept, so the pages need no change), with widths and text for every glyph, and
// ligatures read as their letters.

#include <qpdf/QPDF.hh>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/ContentScan.h"

namespace wren::pdf {

// A line of text set in one of the document's fonts, ready for a content stream.
struct SetText {
  QPDFObjectHandle font;   // the composite font to select
  std::string show;        // the TJ array: glyph ids and adjustments
  double width = 0;        // at a size of one point
};

class FontSet {
 public:
  // Finds the fonts of `pdf`; `used` holds the glyphs the pages show.
  FontSet(QPDF& pdf, const GlyphUse& used);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // `text` set in the font most of the document is set in that has all its characters;
  // nothing when no font has them. The glyphs are added to what is kept of the font.
  std::optional<SetText> setText(const std::string& text);

  // Rewrites the fonts: one object for each program, every reference pointed at it, the
  // program subset (kept whole where the subsetter refuses it), widths and ToUnicode anew.
  // Returns the number of programs kept whole although a subset was tried.
  int finish();

 private:
  struct Program;
  QPDF& pdf_;
  std::vector<std::unique_ptr<Program>> programs_;  // most glyphs shown first after finding
  std::map<QPDFObjGen, Program*> byFont_;            // every composite font object
};

}  // namespace wren::pdf

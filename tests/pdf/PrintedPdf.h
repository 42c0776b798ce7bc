#pragma once
// Small PDFs made the way WebKit prints a page: a flipped page matrix, marks painted as
// filled rectangles in "r g b rg", text in a whole TrueType font as a composite font with
// two-byte glyph ids.

#include <hb.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/PdfMarks.h"

namespace wren::pdf::testing {

inline constexpr double kPageHeight = 842;
inline constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A filled rectangle in the colour `mark`, in top-down page coordinates.
inline std::string markRect(Mark mark, double x, double top, double width, double height) {
  char text[160];
  std::snprintf(text, sizeof text, "q %.4f %.4f %.4f rg %.2f %.2f %.2f %.2f re f Q\n", (mark >> 16) / 255.0,
                ((mark >> 8) & 0xFF) / 255.0, (mark & 0xFF) / 255.0, x, top, width, height);
  return text;
}

inline std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Glyph ids of `text` shaped with DejaVu Sans (ligatures formed).
inline std::vector<unsigned> shapedGlyphs(const std::string& text) {
  const std::string font = readFile(kFontPath);
  hb_blob_t* blob = hb_blob_create(font.data(), static_cast<unsigned>(font.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* hbFont = hb_font_create(face);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(hbFont, buffer, nullptr, 0);
  unsigned count = 0;
  hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  std::vector<unsigned> glyphs;
  for (unsigned i = 0; i < count; ++i) glyphs.push_back(infos[i].codepoint);
  hb_buffer_destroy(buffer);
  hb_font_destroy(hbFont);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return glyphs;
}

// Text shown with the font named /F1 at the top-down place.
inline std::string showGlyphs(const std::vector<unsigned>& glyphs, double x, double baseline) {
  char text[120];
  std::snprintf(text, sizeof text, "q BT /F1 12 Tf 1 0 0 -1 %.2f %.2f Tm <", x, baseline);
  std::string out = text;
  for (unsigned g : glyphs) {
    std::snprintf(text, sizeof text, "%04X", g);
    out += text;
  }
  return out + "> Tj ET Q\n";
}

struct PrintedFont {
  std::string program = readFile(kFontPath);  // the bytes embedded
  std::string toUnicode;                      // the CMap WebKit would write
  std::string widths = "[]";                  // the /W array
};

// A PDF of A4 pages with these contents (top-down coordinates), each page with its own
// copy of `font` as /F1, as WebKit embeds one font several times.
inline std::string printedPdf(const std::vector<std::string>& contents, const PrintedFont& font = {}) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper pages(pdf);
  for (const std::string& content : contents) {
    QPDFObjectHandle file = pdf.newStream(font.program);
    file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(font.program.size())));
    QPDFObjectHandle descriptor = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /FontDescriptor /FontName /AAAAAA+DejaVuSans /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
        "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>"));
    descriptor.replaceKey("/FontFile2", file);
    QPDFObjectHandle cid = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /AAAAAA+DejaVuSans /CIDToGIDMap /Identity /DW 0 "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /W " + font.widths + " >>"));
    cid.replaceKey("/FontDescriptor", descriptor);
    QPDFObjectHandle type0 = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type0 /BaseFont /AAAAAA+DejaVuSans /Encoding /Identity-H >>"));
    type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cid}));
    if (!font.toUnicode.empty()) type0.replaceKey("/ToUnicode", pdf.newStream(font.toUnicode));
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << >> >> >>"));
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", type0);
    page.replaceKey("/Contents", pdf.newStream("1 0 0 -1 0 842 cm\n" + content));
    pages.addPage(page, false);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setCompressStreams(false);
  writer.write();
  std::unique_ptr<Buffer> buffer(writer.getBuffer());
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

}  // namespace wren::pdf::testing

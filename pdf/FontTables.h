#pragma once
// The two tables of a composite font a finished PDF rewrites: the glyph widths (/W) and the
// text each glyph stands for (the ToUnicode CMap).

#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace wren::pdf {

// Widths in thousandths of the em, by glyph id.
using GlyphWidths = std::map<std::uint16_t, double>;
// UTF-16 text, by glyph id.
using GlyphTexts = std::map<std::uint16_t, std::u16string>;

// Adds the widths a /W array gives; entries that do not read are skipped, and a zero does not
// replace a width already known.
void readWidths(QPDFObjectHandle array, GlyphWidths& widths);
// A /W array for `widths`: runs of consecutive ids as `first [w1 w2 ...]`.
QPDFObjectHandle widthsArray(const GlyphWidths& widths);

// Adds the mappings of a ToUnicode CMap (bfchar and bfrange sections, two-byte codes).
void readToUnicode(std::string_view cmap, GlyphTexts& texts);
// A ToUnicode CMap for two-byte codes that are glyph ids.
std::string toUnicodeCMap(const GlyphTexts& texts);

// The letters a typographic ligature (U+FB00 to U+FB06) stands for; other text unchanged.
std::u16string spellLigatures(const std::u16string& text);

std::u16string utf16FromUtf8(std::string_view text);

}  // namespace wren::pdf

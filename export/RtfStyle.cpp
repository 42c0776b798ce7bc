#include "export/RtfStyle.h"

#include "export/RtfText.h"
#include "highlight/CodeHighlightTheme.h"
#include "markdown/Alerts.h"

namespace wren::rtf {

namespace {

// Red, green and blue of the colour table after the automatic colour, in Colour's order:
// the style sheet's text, muted, rule, soft rule, code background, quote, link, mark and
// table stripe colours.
constexpr unsigned kColours[] = {0x1f2328, 0x59636e, 0xd1d9e0, 0xe6eaef, 0xf3f5f7,
                                 0x4d5866, 0x0a62c9, 0xfff3b0, 0xf7f8fa};

void appendColour(std::string& out, unsigned c) {
  appendWord(out, "\\red", c >> 16);
  appendWord(out, "\\green", c >> 8 & 0xFF);
  appendWord(out, "\\blue", c & 0xFF);
  out += ';';
}

void appendColourTable(std::string& out) {
  out += "{\\colortbl;";
  for (const unsigned c : kColours) appendColour(out, c);
  for (int k = 0; k < 5; ++k) appendColour(out, md::alertColor(static_cast<md::AlertKind>(k)));
  for (int k = 0; k < 5; ++k) appendColour(out, md::alertWash(static_cast<md::AlertKind>(k)));
  for (std::size_t k = 0; k < kCodeStyleCount; ++k) {
    const CodeStyleLook& look = codeStyleLook(static_cast<CodeStyle>(k));
    appendColour(out, look.hasColor ? look.color : kColours[0]);
  }
  out += "}\n";
}

// Named styles, so that editors see headings as headings (outline, navigator); the
// paragraphs repeat the formatting themselves.
void appendStyleSheet(std::string& out) {
  out += "{\\stylesheet{\\ql\\fs22\\snext0 Normal;}";
  for (int level = 1; level <= 6; ++level) {
    const int size = headingSize(level);
    appendWord(out, "{\\s", level);
    out += "\\ql\\keepn";
    appendWord(out, "\\sb", em(size) * 16 / 10);
    appendWord(out, "\\sa", em(size) * 6 / 10);
    appendWord(out, "\\outlinelevel", level - 1);
    out += "\\b";
    appendWord(out, "\\fs", size);
    if (level == 6) appendWord(out, "\\cf", kMuted);
    out += "\\sbasedon0\\snext0 heading ";
    out += static_cast<char>('0' + level);
    out += ";}";
  }
  out += "}\n";
}

}  // namespace

int headingSize(int level) {
  static constexpr double factors[] = {2, 1.5, 1.25, 1, 0.875, 0.85};
  return scaled(kBodySize, factors[level < 1 ? 0 : level > 6 ? 5 : level - 1]);
}

std::string documentStart(const std::string& title, const std::string& lists) {
  std::string out;
  out.reserve(2048 + lists.size());
  out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
  // The style sheet asks for Helvetica or Arial, and for a monospace font for code:
  // Courier New, which every word processor has (under another name LibreOffice draws runs
  // of spaces in code twice as wide).
  // Formulas ask for Cambria Math, which has the mathematical letters and operators.
  out += "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}{\\f1\\fmodern\\fprq1\\fcharset0 Courier New;}"
         "{\\f2\\froman\\fprq2\\fcharset0 Cambria Math;}}\n";
  appendColourTable(out);
  appendStyleSheet(out);
  out += lists;
  out += "{\\info{\\title ";
  appendText(out, title);
  out += "}}\n";
  appendWord(out, "\\paperw", kPaperWidth);
  appendWord(out, "\\paperh", kPaperHeight);
  appendWord(out, "\\margl", kMarginSide);
  appendWord(out, "\\margr", kMarginSide);
  appendWord(out, "\\margt", kMarginTop);
  appendWord(out, "\\margb", kMarginTop);
  out += "\\deftab720\\widowctrl\\viewkind1\n";
  return out;
}

}  // namespace wren::rtf

#include "export/RtfFlow.h"

#include <algorithm>

#include "export/RtfText.h"
#include "export/Url.h"

namespace wren::rtf {

namespace {

void appendFormatWords(std::string& out, const CharFormat& f, int paragraphSize) {
  if (f.bold) out += "\\b";
  if (f.italic) out += "\\i";
  if (f.strike) out += "\\strike";
  if (f.underline) out += "\\ul";
  if (f.script > 0) out += "\\super";
  if (f.script < 0) out += "\\sub";
  if (f.mono) appendWord(out, "\\f", kCodeFont);
  else if (f.math) appendWord(out, "\\f", kMathFont);
  if (f.size != paragraphSize) appendWord(out, "\\fs", f.size);
  if (f.colour != kAuto) appendWord(out, "\\cf", f.colour);
  if (f.background != kAuto) appendWord(out, "\\chshdng0\\chcbpat", f.background);
}

// How far a left border and its spacing sit from the text. LibreOffice draws the border at
// the left indent and moves the text in by the spacing; Word keeps the text at the indent
// and draws the border out in front of it. Indenting by the text position less the inset
// puts the text where the style sheet does in LibreOffice, the border in Word, and the
// other one an inset off.
int borderInset(const ParagraphFormat& p) {
  if (p.border == Border::quote) return em(p.size) * 5 / 8;
  if (p.border == Border::code) return kCodeInset;
  return 0;
}

void appendBorder(std::string& out, const ParagraphFormat& p) {
  switch (p.border) {
    case Border::none:
      break;
    case Border::quote: {
      const int width = em(p.size) / 4;
      appendWord(out, "\\brdrl\\brdrs\\brdrw", width);
      appendWord(out, "\\brsp", borderInset(p) - width);
      appendWord(out, "\\brdrcf", p.borderColour);
      if (p.shading != kAuto) appendWord(out, "\\cbpat", p.shading);
      break;
    }
    case Border::heading:
      appendWord(out, "\\brdrb\\brdrs\\brdrw10\\brsp", em(p.size) * 3 / 10);
      appendWord(out, "\\brdrcf", kRuleSoft);
      break;
    case Border::code: {
      // A border in the background colour pads the shaded box.
      appendWord(out, "\\box\\brdrs\\brdrw10\\brsp", kCodeInset - 10);
      appendWord(out, "\\brdrcf", kCodeBackground);
      appendWord(out, "\\cbpat", kCodeBackground);
      // Tab stops every four characters of the monospace font (0.6 em wide), from where
      // LibreOffice starts the text.
      const int step = p.size * 24;
      if (p.tabStops)
        for (int at = p.left + step; at < kTextWidth; at += step) appendWord(out, "\\tx", at);
      break;
    }
    case Border::rule:
      appendWord(out, "\\brdrb\\brdrs\\brdrw10\\brsp0\\brdrcf", kRule);
      break;
  }
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; }

}  // namespace

RtfFlow::RtfFlow(std::size_t capacity) { out_.reserve(capacity); }

void RtfFlow::endPending() {
  if (!ending_) return;
  // Readers take paragraph properties from where the paragraph starts: the space after
  // it joins them there, once the next block tells how much it is.
  if (margin_ > 0) {
    std::string spaceAfter;
    appendWord(spaceAfter, "\\sa", margin_);
    out_.insert(propertiesEnd_, spaceAfter);
  }
  out_ += "\\par\n";
  ending_ = false;
  margin_ = 0;
}

void RtfFlow::openParagraph(const ParagraphFormat& p) {
  const int before = ending_ || !started_ ? 0 : margin_;
  endPending();
  margin_ = 0;
  started_ = true;
  open_ = true;
  lineStart_ = true;
  pendingSpace_ = false;
  pendingLines_ = 0;
  haveFormat_ = false;
  paragraphSize_ = p.size;

  if (!p.marker.empty()) {
    appendWord(out_, "{\\listtext\\pard\\plain\\fs", p.size);
    if (p.colour != kAuto) appendWord(out_, "\\cf", p.colour);
    out_ += ' ';
    out_ += p.marker;
    out_ += "\\tab}";
  }
  out_ += "\\pard\\plain";
  if (p.heading > 0) {
    appendWord(out_, "\\s", p.heading);
    appendWord(out_, "\\keepn\\outlinelevel", p.heading - 1);
  }
  if (p.inCell) out_ += "\\intbl";
  if (p.align != 'l') {
    out_ += "\\q";
    out_ += p.align;
  }
  const int inset = borderInset(p);
  if (p.left != inset) appendWord(out_, "\\li", p.left - inset);
  if (p.right) appendWord(out_, "\\ri", p.border == Border::code ? p.right - inset : p.right);
  if (p.firstLine) appendWord(out_, "\\fi", p.firstLine);
  if (p.list) {
    appendWord(out_, "\\ls", p.list);
    appendWord(out_, "\\ilvl", p.level);
  }
  if (p.lineSpacing) appendWord(out_, "\\slmult0\\sl", p.lineSpacing);
  if (before) appendWord(out_, "\\sb", before);
  appendBorder(out_, p);
  appendWord(out_, "\\fs", p.size);
  if (p.colour != kAuto) appendWord(out_, "\\cf", p.colour);
  propertiesEnd_ = out_.size();
  out_ += ' ';
}

void RtfFlow::boundary(int margin) {
  if (open_) {
    closeField();
    open_ = false;
    ending_ = true;
  }
  margin_ = std::max(margin_, margin);
}

void RtfFlow::closeRun() {
  if (runGroup_) out_ += '}';
  runGroup_ = false;
  haveFormat_ = false;
}

void RtfFlow::closeField() {
  closeRun();
  if (field_) out_ += "}}";
  field_ = false;
}

void RtfFlow::enter(const CharFormat& f) {
  if (haveFormat_ && currentFormat_ == f) return;
  if (field_ && f.link != fieldLink_) closeField();
  closeRun();
  if (!field_ && !f.link.empty()) {
    out_ += "{\\field{\\*\\fldinst HYPERLINK ";
    if (f.link[0] == '#') {
      // Within the document: the bookmark the target's id gave.
      const std::string_view id = f.link.substr(1);
      out_ += "\\\\l \"";
      out_ += bookmarkName(url::percentDecoded(id).value_or(std::string(id)));
    } else {
      out_ += '"';
      std::string target;
      for (const char c : f.link) {
        if (c == '"')
          target += "%22";
        else if (c == '\\')
          target += "%5C";
        else
          target += c;
      }
      appendText(out_, target);
    }
    out_ += "\"}{\\fldrslt ";
    field_ = true;
    fieldLink_ = f.link;
  }
  const std::size_t start = out_.size();
  out_ += '{';
  appendFormatWords(out_, f, paragraphSize_);
  if (out_.size() == start + 1) {
    out_.resize(start);
  } else {
    out_ += ' ';
    runGroup_ = true;
  }
  currentFormat_ = f;
  haveFormat_ = true;
}

void RtfFlow::flushSpace() {
  if (!pendingSpace_) return;
  pendingSpace_ = false;
  enter(spaceFormat_);
  out_ += ' ';
}

void RtfFlow::text(const CharFormat& f, std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (isSpace(s[i])) {
      while (i < s.size() && isSpace(s[i])) ++i;
      if (!lineStart_ && !pendingSpace_) {
        pendingSpace_ = true;
        spaceFormat_ = f;
      }
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && !isSpace(s[end])) ++end;
    flushSpace();
    enter(f);
    appendText(out_, s.substr(i, end - i));
    lineStart_ = false;
    i = end;
  }
}

void RtfFlow::preformatted(const CharFormat& f, std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      ++pendingLines_;
      ++i;
      continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    enter(f);
    for (; pendingLines_ > 0; --pendingLines_) out_ += "\\line\n";
    if (c == '\t') {
      out_ += "\\tab ";
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && s[end] != '\n' && s[end] != '\r' && s[end] != '\t') ++end;
    appendText(out_, s.substr(i, end - i));
    i = end;
  }
  lineStart_ = false;
}

void RtfFlow::lineBreak(const CharFormat& f) {
  pendingSpace_ = false;
  enter(f);
  out_ += "\\line\n";
  lineStart_ = true;
}

void RtfFlow::tab(const CharFormat& f) {
  flushSpace();
  enter(f);
  out_ += "\\tab ";
  lineStart_ = true;
}

void RtfFlow::raw(const CharFormat& f, std::string_view rtf) {
  flushSpace();
  enter(f);
  out_ += rtf;
  lineStart_ = false;
}

void RtfFlow::bookmark(std::string_view id) {
  closeField();
  const std::string name = bookmarkName(id);
  out_ += "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}";
}

void RtfFlow::beginRow(std::string_view definition) {
  endPending();
  margin_ = 0;
  started_ = true;
  out_ += definition;
}

void RtfFlow::endCell() {
  if (open_)
    closeField();
  else if (!ending_)
    out_ += "\\pard\\intbl";
  out_ += "\\cell\n";
  open_ = ending_ = false;
  margin_ = 0;
}

void RtfFlow::endTable(int margin) {
  // The space after a table goes before the next paragraph.
  margin_ = margin;
}

std::string RtfFlow::finish() {
  closeField();
  // The last paragraph needs no \par: it would add an empty one.
  open_ = ending_ = false;
  return std::move(out_);
}

}  // namespace wren::rtf

#pragma once
// The look of the Rich Text export, taken from the export style sheet (its print values
// where it has them): page, fonts, colours and sizes. Lengths are in twips (1/20 point),
// font sizes in half points.

#include <string>

namespace wren::rtf {

// Letter paper with the margins of the style sheet's @page rule (18 mm and 16 mm).
constexpr int kPaperWidth = 12240;
constexpr int kPaperHeight = 15840;
constexpr int kMarginTop = 1020;
constexpr int kMarginSide = 907;
constexpr int kTextWidth = kPaperWidth - 2 * kMarginSide;
// Deeper nesting stops moving text to the right, so it never runs out of the page.
constexpr int kMaxIndent = kTextWidth / 2;

// Text in a code block starts this far in from its shaded box.
constexpr int kCodeInset = 160;

// Font table entries.
constexpr int kBodyFont = 0;
constexpr int kCodeFont = 1;
constexpr int kMathFont = 2;

// Colour table entries (0 is the automatic colour).
enum Colour : int {
  kAuto = 0,
  kText = 1,
  kMuted = 2,
  kRule = 3,
  kRuleSoft = 4,
  kCodeBackground = 5,
  kQuote = 6,
  kLink = 7,
  kMark = 8,
  kStripe = 9,
  // Each alert kind's accent, then its light wash, in AlertKind's order.
  kAlertAccent = 10,
  kAlertTint = 15,
  // Highlighted code, one per CodeStyle in its order.
  kCodeStyleColour = 20,
};

constexpr int kBodySize = 22;  // 11 pt
constexpr double kBodyLineHeight = 1.5;
constexpr double kHeadingLineHeight = 1.25;

// Font size of an element drawn at `factor` em of `size`.
inline int scaled(int size, double factor) { return static_cast<int>(size * factor + 0.5); }
// One em at a font size, in twips.
inline int em(int size) { return size * 10; }

// Heading sizes: 2, 1.5, 1.25, 1, 0.875 and 0.85 em.
int headingSize(int level);

// The font, colour and style tables, page setup and document information, up to where the
// body starts; `lists` is the list table text (may be empty).
std::string documentStart(const std::string& title, const std::string& lists);

}  // namespace wren::rtf

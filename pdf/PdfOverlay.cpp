/*
 * Builds the content that draws a page number and a fitted title in each page's margins, and
 * registers the fonts this content names. The text is measured first, since both centring and
 * shortening depend on its width, which is kept per point of font size. The content is only
 * returned, while the font entries are written into the pages at once, so the caller must append
 * each string to the page of the same index.
 */
#include "pdf/PdfOverlay.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstdio>
#include <optional>

namespace wren::pdf {

namespace {

constexpr double kNumberSize = 9;  // points
constexpr double kTitleSize = 8.5;
constexpr double kGrey = 0.45;
constexpr double kTitleWidth = 0.7;  // of the page's width, at most
constexpr const char* kNumberFont = "/WrenNumberFont";
constexpr const char* kTitleFont = "/WrenTitleFont";

// Whole UTF-8 characters, fewer of them.
std::string shortened(const std::string& text, std::size_t bytes) {
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

// The title as wide as fits, cut with an ellipsis when it is too long.
std::optional<SetText> fittedTitle(FontSet& fonts, const std::string& title, double width) {
  std::optional<SetText> set = fonts.setText(title);
  std::string cut = title;
  for (int tries = 0; set && set->width * kTitleSize > width && tries < 8; ++tries) {
    // A title measuring 500 points with 400 available keeps 400 / 500 * 0.95 = 0.76 of its bytes.
    // The 0.95 leaves some room for the ellipsis and makes each round shorten the text.
    const double keep = width / (set->width * kTitleSize) * 0.95;
    cut = shortened(cut, static_cast<std::size_t>(static_cast<double>(cut.size()) * keep));
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    set = fonts.setText(cut + "\u2026");
    if (!set) set = fonts.setText(cut + "...");
  }
  // Still too wide after eight rounds: no title is drawn rather than one that overruns.
  if (set && set->width * kTitleSize > width) return std::nullopt;
  return set;
}

std::string drawText(const SetText& set, const char* font, double size, double x, double y) {
  char place[160];
  std::snprintf(place, sizeof place, "BT %s %.2f Tf %.2f g 1 0 0 1 %.2f %.2f Tm ", font, size, kGrey, x, y);
  // TJ takes an array, so `set.show` has to hold one. The grey set here outlasts ET, which is why
  // the caller wraps the text in q and Q.
  return place + set.show + " TJ ET\n";
}

void addFont(QPDFObjectHandle page, const char* name, QPDFObjectHandle font) {
  // `true` gives the page its own copy of a resource dictionary that is inherited or indirect, so
  // other pages do not gain the entry.
  QPDFObjectHandle resources = QPDFPageObjectHelper(page).getAttribute("/Resources", true);
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Resources", resources);
  }
  QPDFObjectHandle fontsOfPage = resources.getKey("/Font");
  if (!fontsOfPage.isDictionary()) {
    fontsOfPage = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fontsOfPage);
  }
  fontsOfPage.replaceKey(name, font);
}

}  // namespace

std::vector<std::string> pageOverlays(const std::vector<QPDFObjectHandle>& pages, FontSet& fonts,
                                      const OverlayText& text) {
  std::vector<std::string> overlays(pages.size());
  const std::string total = std::to_string(pages.size());
  std::optional<SetText> title;
  double titleFor = -1;  // the page width the title was fitted to
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const QPDFObjectHandle::Rectangle box = QPDFPageObjectHelper(pages[i]).getMediaBox().getArrayAsRectangle();
    const double width = box.urx - box.llx;
    std::string& overlay = overlays[i];
    std::optional<SetText> number = fonts.setText(std::to_string(i + 1) + " / " + total);
    if (number) {
      // With a bottom margin of 50 the baseline lies 25 - 3.15 = 21.85 points above the page's
      // lower edge; the 0.35 lowers it so the digits sit near the middle.
      const double y = box.lly + text.bottomMargin / 2 - kNumberSize * 0.35;
      overlay += drawText(*number, kNumberFont, kNumberSize, box.llx + (width - number->width * kNumberSize) / 2, y);
      addFont(pages[i], kNumberFont, number->font);
    }
    // Fitting may set the text several times, so the result, even a failed one, is reused until
    // the page width changes.
    if (!text.title.empty() && width != titleFor) {
      title = fittedTitle(fonts, text.title, width * kTitleWidth);
      titleFor = width;
    }
    if (title) {
      const double y = box.ury - text.topMargin / 2 - kTitleSize * 0.35;
      overlay += drawText(*title, kTitleFont, kTitleSize, box.llx + (width - title->width * kTitleSize) / 2, y);
      addFont(pages[i], kTitleFont, title->font);
    }
    if (!overlay.empty()) overlay = "q\n" + overlay + "Q\n";
  }
  return overlays;
}

}  // namespace wren::pdf

/*
 * Turns the places where marks landed into clickable areas and a bookmark tree, written into the
 * PDF's page and catalog dictionaries. Links inside the document and bookmarks both get their
 * place from destination(), so a mark that landed nowhere yields neither. Page numbers in the
 * landings index `pages` directly and must lie within it. The outline is first nested as Bookmark
 * nodes, then link() writes that nesting as PDF keys.
 */
#include "pdf/PdfNavigation.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace wren::pdf {

namespace {

constexpr double kAbovePlace = 8;  // points shown above a place a link or bookmark goes to

QPDFObjectHandle numberArray(std::initializer_list<double> values) {
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  for (double v : values) array.appendItem(QPDFObjectHandle::newReal(v, 2, true));
  return array;
}

// Links a viewer may follow: never a script, never the reader's own scheme.
bool isFollowable(std::string_view uri) {
  std::string scheme;
  for (char c : uri) {
    if (c == ':') break;
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  // Without a colon the loop copies the whole text, so equal sizes mean there is no scheme. `:x`
  // fails for its empty one.
  if (scheme.size() == uri.size() || scheme.empty()) return false;
  return scheme != "javascript" && scheme != "vbscript" && scheme != "data" && scheme != "wren-file";
}

// A destination at the top of the first piece of `mark`, or null when it landed nowhere.
QPDFObjectHandle destination(const std::vector<QPDFObjectHandle>& pages, const Landings& landings, Mark mark) {
  auto found = landings.find(mark);
  if (found == landings.end() || found->second.empty()) return QPDFObjectHandle::newNull();
  const Landing& first = found->second.front();
  QPDFObjectHandle page = pages[first.page];
  const double pageTop = QPDFPageObjectHelper(page).getMediaBox().getArrayAsRectangle().ury;
  QPDFObjectHandle place = QPDFObjectHandle::newArray();
  place.appendItem(page);
  place.appendItem(QPDFObjectHandle::newName("/XYZ"));
  place.appendItem(QPDFObjectHandle::newNull());
  // The clamp keeps the place on the page: with a page top of 792, a box top of 700 gives 708, but
  // 790 gives 792. The nulls on either side leave the viewer's horizontal position and zoom
  // unchanged.
  place.appendItem(QPDFObjectHandle::newReal(std::min(pageTop, first.box.top + kAbovePlace), 2, true));
  place.appendItem(QPDFObjectHandle::newNull());
  return place;
}

// A node of the outline being built. `children` points at nodes of the same vector without owning
// them, so that vector must not grow once nesting has begun.
struct Bookmark {
  int level = 0;
  QPDFObjectHandle item;
  std::vector<Bookmark*> children;
  int visible = 0;  // descendants shown while this one is open
};

// Links siblings, parents and counts. Top-level bookmarks open, deeper ones closed.
void link(QPDFObjectHandle parent, std::vector<Bookmark*>& children, int depth, int& visibleInParent) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    Bookmark& b = *children[i];
    b.item.replaceKey("/Parent", parent);
    if (i > 0) b.item.replaceKey("/Prev", children[i - 1]->item);
    if (i + 1 < children.size()) b.item.replaceKey("/Next", children[i + 1]->item);
    int visible = 0;
    if (!b.children.empty()) {
      link(b.item, b.children, depth + 1, visible);
      b.item.replaceKey("/First", b.children.front()->item);
      b.item.replaceKey("/Last", b.children.back()->item);
      const bool open = depth == 0;
      // A positive /Count marks an open entry and counts the descendants on show; a negative one
      // marks it closed. If A holds B and C, and B holds D, then B gets -1 and A gets 2.
      b.item.replaceKey("/Count", QPDFObjectHandle::newInteger(open ? visible : -static_cast<int>(b.children.size())));
    }
    // Only depth 0 passes its descendants on, as deeper entries are closed: in that example A adds
    // 1 + 2, so the outline's total is 3.
    visibleInParent += 1 + (depth == 0 ? visible : 0);
  }
}

}  // namespace

// Counts annotations, not links: a link in two pieces adds 2, and one whose target landed nowhere
// adds none.
int addLinks(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages, const PageMarks& marks, const Landings& landings) {
  int added = 0;
  const QPDFObjectHandle annot = QPDFObjectHandle::newName("/Annot");
  const QPDFObjectHandle linkType = QPDFObjectHandle::newName("/Link");
  const QPDFObjectHandle noBorder = QPDFObjectHandle::parse("[0 0 0]");
  const QPDFObjectHandle printed = QPDFObjectHandle::newInteger(4);
  for (const MarkedLink& link : marks.links) {
    auto pieces = landings.find(link.mark);
    if (pieces == landings.end()) continue;
    QPDFObjectHandle action;
    QPDFObjectHandle place;
    if (!link.uri.empty()) {
      if (!isFollowable(link.uri)) continue;
      action = QPDFObjectHandle::parse("<< /S /URI >>");
      action.replaceKey("/URI", QPDFObjectHandle::newString(link.uri));
    } else {
      place = destination(pages, landings, link.target);
      if (place.isNull()) continue;
    }
    for (const Landing& piece : pieces->second) {
      QPDFObjectHandle annotation = QPDFObjectHandle::newDictionary();
      annotation.replaceKey("/Type", annot);
      annotation.replaceKey("/Subtype", linkType);
      annotation.replaceKey("/Border", noBorder);
      annotation.replaceKey("/F", printed);
      annotation.replaceKey("/Rect", numberArray({piece.box.left, piece.box.bottom, piece.box.right, piece.box.top}));
      if (action.isInitialized()) {
        annotation.replaceKey("/A", action);
      } else {
        annotation.replaceKey("/Dest", place);
      }
      QPDFObjectHandle page = pages[piece.page];
      QPDFObjectHandle annotations = page.getKey("/Annots");
      // The handle refers to the array the page holds, so appending to it below changes the page.
      if (!annotations.isArray()) {
        annotations = QPDFObjectHandle::newArray();
        page.replaceKey("/Annots", annotations);
      }
      annotations.appendItem(pdf.makeIndirectObject(annotation));
      ++added;
    }
  }
  return added;
}

int addOutline(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages, const PageMarks& marks,
               const Landings& landings) {
  std::vector<Bookmark> bookmarks;
  bookmarks.reserve(marks.headings.size());
  for (const MarkedHeading& heading : marks.headings) {
    QPDFObjectHandle place = destination(pages, landings, heading.mark);
    if (place.isNull()) continue;
    // Indirect, because parents and siblings refer to one another in circles, which takes
    // references.
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(heading.title));
    item.replaceKey("/Dest", place);
    bookmarks.push_back({heading.level, item, {}, 0});
  }
  // Returning here leaves the catalog untouched, so the viewer is not told to open an empty
  // outline.
  if (bookmarks.empty()) return 0;
  // Each heading goes under the nearest one before it of a smaller level.
  std::vector<Bookmark*> top;
  // The latest heading and its ancestors, levels strictly rising. With levels 1, 3, 2 the 3 goes
  // under the 1; the 2 then removes the 3 and goes under the 1 as well.
  std::vector<Bookmark*> open;
  for (Bookmark& b : bookmarks) {
    while (!open.empty() && open.back()->level >= b.level) open.pop_back();
    (open.empty() ? top : open.back()->children).push_back(&b);
    open.push_back(&b);
  }
  QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  int visible = 0;
  link(outlines, top, 0, visible);
  outlines.replaceKey("/First", top.front()->item);
  outlines.replaceKey("/Last", top.back()->item);
  outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(visible));
  QPDFObjectHandle root = pdf.getRoot();
  root.replaceKey("/Outlines", outlines);
  root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
  return static_cast<int>(bookmarks.size());
}

}  // namespace wren::pdf

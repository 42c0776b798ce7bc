/*
 * Spreads an HTML table's columns over a given width and writes the RTF definition of each row.
 * TableLayout::of walks the rows once, notes the longest cell text in each column and turns those
 * lengths into right edges. textWidth and rowDefinition work from these stored edges, so a layout
 * has to come from of, which leaves at least one edge. Edges count from the table's left side;
 * rowDefinition adds the offset on the page.
 */
#include "export/RtfTables.h"

#include <algorithm>

#include "export/RtfHtml.h"
#include "export/RtfStyle.h"
#include "export/RtfText.h"

namespace wren::rtf {

namespace {

// Past this many characters a column gets no wider relative to the others.
constexpr std::size_t kLongestCounted = 40;
// Used doubled: 720 twips is the least width a table gets and the most a column is guaranteed.
constexpr int kMinColumnWidth = 360;
// LibreOffice draws a table one cell padding left of where Word does: half of it moves the
// table right, so that it sits that little off the text column in each.
constexpr int kTableShift = kCellPaddingSide / 2;

bool isCell(const xmlNode* n) { return n->type == XML_ELEMENT_NODE && tagOf(n) == Tag::cell; }

// Visits rows in document order, looking no deeper than the table's own sections, so rows of a
// table nested in a cell are not visited.
template <typename F>
void forEachRow(const xmlNode* table, F f) {
  for (const xmlNode* c = firstElementChild(table); c; c = nextElement(c)) {
    const Tag tag = tagOf(c);
    if (tag == Tag::tr) f(c);
    if (tag != Tag::tableSection) continue;
    for (const xmlNode* r = firstElementChild(c); r; r = nextElement(r))
      if (tagOf(r) == Tag::tr) f(r);
  }
}

// Characters of text in a cell, counting no further than kLongestCounted.
std::size_t textLength(const xmlNode* cell) {
  std::size_t length = 0;
  const xmlNode* n = cell->children;
  while (n && length < kLongestCounted) {
    if (n->type == XML_TEXT_NODE && n->content) {
      // Counts UTF-8 lead bytes only, so a two-byte letter counts once.
      for (const char* p = reinterpret_cast<const char*>(n->content); *p; ++p)
        if ((*p & 0xC0) != 0x80) ++length;
    }
    if (n->children && n->type == XML_ELEMENT_NODE) {
      n = n->children;
      continue;
    }
    while (n && n != cell && !n->next) n = n->parent;
    // The climb ended at the cell itself. Going on to its sibling would count the neighbouring
    // cell's text.
    if (!n || n == cell) break;
    n = n->next;
  }
  return std::min(length, kLongestCounted);
}

void appendCellBorders(std::string& out) {
  for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"}) {
    out += side;
    appendWord(out, "\\brdrs\\brdrw10\\brdrcf", kRule);
  }
}

}  // namespace

std::optional<TableLayout> TableLayout::of(const xmlNode* table, int left, int width) {
  std::vector<std::size_t> lengths;
  bool anyRow = false;
  forEachRow(table, [&](const xmlNode* row) {
    anyRow = true;
    std::size_t k = 0;
    for (const xmlNode* c = firstElementChild(row); c; c = nextElement(c)) {
      if (!isCell(c)) continue;
      // The longest row sets the number of columns; shorter rows leave the later lengths as they
      // are.
      if (k == lengths.size()) lengths.push_back(0);
      lengths[k] = std::max(lengths[k], textLength(c));
      ++k;
    }
  });
  if (!anyRow) return std::nullopt;
  // Rows without any cells still make one column, so edges_ is never empty.
  if (lengths.empty()) lengths.push_back(0);

  TableLayout layout;
  layout.table_ = table;
  layout.left_ = left;
  width = std::max(width, kMinColumnWidth * 2);
  const auto columns = static_cast<int>(lengths.size());
  // Narrow columns get a fair minimum; the rest is shared by how much text each holds.
  const int minimum = std::min(kMinColumnWidth * 2, width / columns);
  // For width 7200 and longest texts of 1, 10 and 37 characters, the minimum is 720 and 5040 is
  // shared by weights 3, 10 and 37 of 50. The edges come to 1022, 2750 and 7200.
  double weights = 0;
  for (const std::size_t l : lengths) weights += static_cast<double>(std::max<std::size_t>(l, 3));
  const int shared = width - minimum * columns;
  // Kept as a fraction, so that rounding one edge does not shift the next ones.
  double edge = 0;
  for (const std::size_t l : lengths) {
    // The floor of 3 gives an empty column some share and keeps the divisor above zero.
    edge += minimum + shared * static_cast<double>(std::max<std::size_t>(l, 3)) / weights;
    layout.edges_.push_back(static_cast<int>(edge + 0.5));
  }
  layout.edges_.back() = width;
  return layout;
}

bool TableLayout::isRow(const xmlNode* tr) const {
  const xmlNode* parent = tr->parent;
  return parent == table_ || (parent && parent->parent == table_ && tagOf(parent) == Tag::tableSection);
}

// With edges 1022 and 2750, column 1 has 2750 - 1022 - 360 = 1368 twips. `column` must not exceed
// columns(), since the edge before it is read; at columns() itself the result is the floor of 100.
int TableLayout::textWidth(std::size_t column) const {
  const int start = column == 0 ? 0 : edges_[column - 1];
  return std::max(edges_[std::min(column, edges_.size() - 1)] - start - 2 * kCellPaddingSide, 100);
}

std::string TableLayout::rowDefinition(const xmlNode* row, bool stripe) const {
  std::string out;
  out.reserve(64 + edges_.size() * 180);
  appendWord(out, "\\trowd\\trgaph", kCellPaddingSide);
  appendWord(out, "\\trleft", left_ + kTableShift);
  appendWord(out, "\\trpaddl", kCellPaddingSide);
  appendWord(out, "\\trpaddr", kCellPaddingSide);
  appendWord(out, "\\trpaddt", kCellPaddingTop);
  appendWord(out, "\\trpaddb", kCellPaddingTop);
  // Unit 3 marks the paddings above as twips; without it readers ignore them.
  out += "\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3";
  // Header rows repeat on every page the table crosses.
  if (row->parent && isElement(row->parent, "thead")) out += "\\trhdr";
  const xmlNode* cell = firstElementChild(row);
  while (cell && !isCell(cell)) cell = nextElement(cell);
  // Every row defines all columns, even when its own cells run out and `cell` is null.
  for (const int edge : edges_) {
    out += "\\clvertalt";
    appendCellBorders(out);
    if (cell && nameOf(cell) == "th")
      appendWord(out, "\\clcbpat", kCodeBackground);
    else if (stripe)
      appendWord(out, "\\clcbpat", kStripe);
    // \cellx closes a cell's definition, so its borders and shading have to come before it.
    appendWord(out, "\\cellx", left_ + kTableShift + edge);
    if (cell) {
      cell = nextElement(cell);
      while (cell && !isCell(cell)) cell = nextElement(cell);
    }
  }
  out += '\n';
  return out;
}

}  // namespace wren::rtf

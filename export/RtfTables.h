#pragma once
// The grid of a table: its rows, columns spread over the width by how much text they hold,
// and each row's definition (cell edges, borders, shading).

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <vector>

namespace wren::rtf {

// Space between a cell's border and its text, as the style sheet's 6px 13px padding.
constexpr int kCellPaddingSide = 180;
constexpr int kCellPaddingTop = 80;

class TableLayout {
 public:
  // Nothing for a table without rows. `left` is where the table starts, `width` the room
  // it may fill.
  static std::optional<TableLayout> of(const xmlNode* table, int left, int width);

  // True for the rows that make the grid: tr elements in the table or in its row groups.
  bool isRow(const xmlNode* tr) const;
  std::size_t columns() const { return edges_.size(); }
  // Room for the content of a cell of `column`.
  int textWidth(std::size_t column) const;

  // The \trowd definition of a row; `stripe` shades its ordinary cells.
  std::string rowDefinition(const xmlNode* row, bool stripe) const;

 private:
  const xmlNode* table_ = nullptr;
  int left_ = 0;
  std::vector<int> edges_;  // right edge of each column, from `left`
};

}  // namespace wren::rtf

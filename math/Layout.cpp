#include "math/Layout.h"

namespace wren::math {

bool isScript(NodeKind kind) {
  switch (kind) {
    case NodeKind::Sub:
    case NodeKind::Sup:
    case NodeKind::SubSup:
    case NodeKind::Under:
    case NodeKind::Over:
    case NodeKind::UnderOver: return true;
    default: return false;
  }
}

std::uint32_t baseOf(const Formula& f, std::uint32_t n) {
  return isScript(f[n].kind) ? f[n].first : n;
}

bool isPrime(std::string_view text) {
  return text.rfind("\u2032", 0) == 0 || text == "\u2033" || text == "\u2034" || text == "\u2057";
}

std::string ems(std::int32_t thousandths) {
  std::string out;
  std::uint32_t v;
  if (thousandths < 0) {
    out += '-';
    v = static_cast<std::uint32_t>(-static_cast<std::int64_t>(thousandths));
  } else {
    v = static_cast<std::uint32_t>(thousandths);
  }
  out += std::to_string(v / 1000);
  if (std::uint32_t frac = v % 1000) {
    std::string digits = std::to_string(frac + 1000).substr(1);
    while (digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  out += "em";
  return out;
}

std::vector<Column> columnsOf(const Node& table) {
  std::vector<Column> columns;
  bool rule = false;
  for (const char c : table.text) {
    if (c == '|') {
      // A rule after a column is its right border; before the first, that one's left.
      if (!columns.empty() && !rule) columns.back().ruleRight = true;
      rule = true;
      continue;
    }
    Column col;
    col.align = c;
    col.ruleLeft = rule && columns.empty();
    rule = false;
    columns.push_back(col);
  }
  return columns;
}

Column columnAt(const Node& table, const std::vector<Column>& columns, std::int32_t column) {
  switch (static_cast<TableStyle>(table.variant)) {
    case TableStyle::Align: return {column % 2 == 0 ? 'r' : 'l'};
    case TableStyle::Cases: return {'l'};
    case TableStyle::Array:
    case TableStyle::Substack:
      if (column >= 0 && static_cast<std::size_t>(column) < columns.size())
        return columns[static_cast<std::size_t>(column)];
      return {};
    default: return {};
  }
}

}  // namespace wren::math

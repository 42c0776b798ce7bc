// Tables inside the block parser: the start from a paragraph and a delimiter row, the
// test by which later lines continue a table, and the splitting of rows into cells.

#include "markdown/BlockParser.h"
#include "markdown/ByteClasses.h"
#include "markdown/HTMLPatterns.h"

namespace wren::md {

namespace {

// A delimiter cell: colons, one or more dashes, colons.
bool parseAlignment(std::string_view cell, TableAlignment& alignment) {
  std::size_t i = 0;
  while (i < cell.size() && cell[i] == ':') ++i;
  const std::size_t leading = i;
  const std::size_t dashesStart = i;
  while (i < cell.size() && cell[i] == '-') ++i;
  if (i == dashesStart) return false;
  const std::size_t dashesEnd = i;
  while (i < cell.size() && cell[i] == ':') ++i;
  if (i != cell.size()) return false;
  const bool left = leading > 0;
  const bool right = cell.size() > dashesEnd;
  alignment = left && right ? TableAlignment::center
              : left       ? TableAlignment::left
              : right      ? TableAlignment::right
                           : TableAlignment::none;
  return true;
}

// Empty cells a table may add to rows shorter than its header: a base, and more for each
// byte of the table's own text. Past that the table ends before the row and the rest is
// text, so a wide header over many short rows cannot make columns x rows cells.
constexpr std::size_t kPaddingBase = 1024;
constexpr std::size_t kPaddingPerByte = 2;

// The part of a row that holds its cells: trimmed, outer pipes dropped.
std::string_view rowInner(std::string_view row) {
  std::string_view s = trimWhitespaceBytes(row);
  if (!s.empty() && s.front() == '|') s.remove_prefix(1);
  if (!s.empty() && s.back() == '|' && (s.size() == 1 || s[s.size() - 2] != '\\')) s.remove_suffix(1);
  return s;
}

// The cells splitTableRow finds in `row`, without splitting it.
std::size_t countCells(std::string_view row) {
  const std::string_view s = rowInner(row);
  std::size_t cells = 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '|') {
      ++cells;
    } else if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '|') {
      ++i;
    }
  }
  return cells;
}

// The padding budget a row brings with it (the line end counts as a byte).
std::size_t rowGrant(std::string_view row) { return kPaddingPerByte * (row.size() + 1); }

bool isDelimiterRowText(std::string_view row) {
  bool pipe = false;
  for (char c : row) {
    if (c == '|') {
      pipe = true;
    } else if (c != ':' && c != '-' && c != ' ' && c != '\t') {
      return false;
    }
  }
  return pipe;
}

}  // namespace

std::vector<std::string_view> splitTableRow(std::string_view row, std::size_t columns, bool normalise, Arena& storage) {
  const std::string_view s = rowInner(row);

  std::vector<std::string_view> cells;
  if (normalise) cells.reserve(columns);
  // A cell is a view of the row unless it holds an escaped pipe.
  const auto add = [&](std::string_view raw, bool escapedPipe) {
    if (normalise && cells.size() >= columns) return;
    raw = trimWhitespaceBytes(raw);
    if (!escapedPipe) {
      cells.push_back(raw);
      return;
    }
    std::string_view cell;
    for (std::size_t k = 0; k < raw.size(); ++k) {
      const std::size_t from = k;
      while (k < raw.size() && !(raw[k] == '\\' && k + 1 < raw.size() && raw[k + 1] == '|')) ++k;
      storage.append(cell, raw.substr(from, k - from));  // up to a "\\|", whose "|" comes next
    }
    cells.push_back(trimWhitespaceBytes(cell));
  };
  std::size_t start = 0;
  bool escapedPipe = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '|') {
      add(s.substr(start, i - start), escapedPipe);
      start = i + 1;
      escapedPipe = false;
    } else if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '|') {
      escapedPipe = true;
      ++i;
    }
  }
  add(s.substr(start), escapedPipe);
  if (normalise) cells.resize(columns);
  return cells;
}

int BlockParser::startTable(BlockNode* paragraph) {
  const std::string_view delimiterRow = rest();
  if (!isDelimiterRowText(delimiterRow)) return 0;
  const std::vector<std::string_view> delimiters = splitTableRow(delimiterRow, 0, false, *store_);
  std::vector<TableAlignment> alignments(delimiters.size());
  for (std::size_t i = 0; i < delimiters.size(); ++i) {
    if (!parseAlignment(delimiters[i], alignments[i])) return 0;
  }

  // The header row is the paragraph's last non-empty line.
  const std::string_view content = paragraph->content;
  std::size_t headerEnd = content.size();
  while (headerEnd > 0 && content[headerEnd - 1] == '\n') --headerEnd;
  if (headerEnd == 0) return 0;
  const std::size_t lastNewline = content.rfind('\n', headerEnd - 1);
  const std::size_t headerStart = lastNewline == std::string::npos ? 0 : lastNewline + 1;
  std::vector<std::string_view> header =
      splitTableRow(content.substr(headerStart, headerEnd - headerStart), 0, false, *store_);
  if (header.size() != alignments.size()) return 0;

  closeUnmatchedBlocks();
  BlockNode* table = newNode(Kind::table, lineNumber_ - 1);  // it starts on its header row
  table->table = &tables_.emplace_back();
  table->table->alignments = std::move(alignments);
  table->table->headerCells = std::move(header);
  table->table->paddingLeft =
      kPaddingBase + rowGrant(content.substr(headerStart, headerEnd - headerStart)) + rowGrant(delimiterRow);

  // The lines before the header row stay a paragraph (empty lines dropped).
  std::string before;
  before.reserve(headerStart);
  for (std::size_t i = 0; i < headerStart;) {
    std::size_t end = content.find('\n', i);
    if (end == std::string::npos || end > headerStart) end = headerStart;
    if (end > i) {
      before.append(content.substr(i, end - i));
      before.push_back('\n');
    }
    i = end + 1;
  }
  if (!before.empty()) {
    BlockNode* parent = paragraph->parent;
    paragraph->content = store_->store(before);
    finalize(paragraph);
    appendChild(parent, table);
  } else {
    paragraph->open = false;
    replace(paragraph, table);
  }
  tip_ = table;
  offset_ = static_cast<std::ptrdiff_t>(line_.size());
  partiallyConsumedTab_ = false;
  return 2;
}

bool BlockParser::tableContinues() const {
  const std::string_view r = rest();
  const char first = r.empty() ? 0 : r[0];
  const auto runOf = [&](char c) {
    std::size_t n = 0;
    while (n < r.size() && r[n] == c) ++n;
    return n;
  };
  const auto endsOrSpace = [&](std::size_t i) { return i >= r.size() || r[i] == ' ' || r[i] == '\t'; };
  switch (first) {
    case '>': return false;
    case '#': {
      const std::size_t marks = runOf('#');
      return !(marks <= 6 && endsOrSpace(marks));
    }
    case '`':
    case '~': return runOf(first) < 3;
    case '<': return html::htmlBlockStartKind(r, false) == 0;
    case '-':
    case '+':
    case '*':
      if (endsOrSpace(1)) return false;
      return !isThematicBreak(r);
    case '_': return !isThematicBreak(r);
    default: return true;
  }
}

std::optional<std::size_t> BlockParser::paddingAfterRow(const BlockNode* table) const {
  const std::string_view row = line_.substr(static_cast<std::size_t>(offset_));
  const std::size_t columns = table->table->alignments.size();
  const std::size_t left = table->table->paddingLeft;
  const std::size_t grant = rowGrant(row);
  if (columns - 1 <= grant) return left;
  const std::size_t padding = columns - std::min(columns, countCells(row));
  if (padding > left + grant) return std::nullopt;
  return left + grant - padding;
}

void BlockParser::addTableRow(BlockNode* table) {
  const std::string_view row = line_.substr(static_cast<std::size_t>(offset_));
  TableData& data = *table->table;
  data.paddingLeft = paddingAfterRow(table).value_or(0);
  data.rows.push_back(splitTableRow(row, data.alignments.size(), true, *store_));
}

}  // namespace wren::md

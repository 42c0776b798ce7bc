// \begin{…} … \end{…}: matrices, cases, aligned equations and arrays, filled cell by cell.

#include "math/Parser.h"

namespace wren::math {

namespace {

// What \begin needs to know about a name: the table layout, the fences, and which arguments
// follow. The defaults stand for a table with no further argument.
struct Environment {
  std::string_view name;
  TableStyle style;
  // Both empty means no fence at all. When one is empty, as in cases, fenced() still adds an
  // operator on that side, with empty text.
  std::string_view open, close;
  bool display;                  // cells in display style, as amsmath sets them
  bool columnsFollow = false;    // {lcr} follows
  bool ignoredArgument = false;  // {n} follows (alignat)
  // False for the equation forms, whose content goes into a plain Row instead of cells.
  bool tabular = true;
};

// A frame remembers its row here as an 8-bit index, so the table must not grow past 256 rows.
constexpr Environment kEnvironments[] = {
    {"matrix", TableStyle::Matrix, "", "", false},
    {"pmatrix", TableStyle::Matrix, "(", ")", false},
    {"bmatrix", TableStyle::Matrix, "[", "]", false},
    {"Bmatrix", TableStyle::Matrix, "{", "}", false},
    {"vmatrix", TableStyle::Matrix, "|", "|", false},
    {"Vmatrix", TableStyle::Matrix, "\u2016", "\u2016", false},
    {"smallmatrix", TableStyle::SmallMatrix, "", "", false},
    {"psmallmatrix", TableStyle::SmallMatrix, "(", ")", false},
    {"bsmallmatrix", TableStyle::SmallMatrix, "[", "]", false},
    {"cases", TableStyle::Cases, "{", "", false},
    {"dcases", TableStyle::Cases, "{", "", true},
    {"rcases", TableStyle::Cases, "", "}", false},
    {"aligned", TableStyle::Align, "", "", true},
    {"align", TableStyle::Align, "", "", true},
    {"align*", TableStyle::Align, "", "", true},
    {"split", TableStyle::Align, "", "", true},
    {"flalign", TableStyle::Align, "", "", true},
    {"flalign*", TableStyle::Align, "", "", true},
    {"alignedat", TableStyle::Align, "", "", true, false, true},
    {"alignat", TableStyle::Align, "", "", true, false, true},
    {"alignat*", TableStyle::Align, "", "", true, false, true},
    {"gathered", TableStyle::Gather, "", "", true},
    {"gather", TableStyle::Gather, "", "", true},
    {"gather*", TableStyle::Gather, "", "", true},
    {"multline", TableStyle::Gather, "", "", true},
    {"multline*", TableStyle::Gather, "", "", true},
    {"array", TableStyle::Array, "", "", false, true},
    {"darray", TableStyle::Array, "", "", true, true},
    {"subarray", TableStyle::Substack, "", "", false, true},
    {"equation", TableStyle::Gather, "", "", true, false, false, false},
    {"equation*", TableStyle::Gather, "", "", true, false, false, false},
};

// Counts column letters and rules together, since both go into the same string.
constexpr std::size_t kMaxColumns = 128;

// The part of an argument in braces at `i` ("" when there is none), moving `i` past it.
std::string_view braced(std::string_view s, std::size_t& i) {
  while (i < s.size() && s[i] == ' ') ++i;
  if (i >= s.size() || s[i] != '{') return {};
  const std::size_t close = s.find('}', i);
  // Without a closing brace, the rest of the string is the content and `i` stops at its end.
  const std::size_t end = close == std::string_view::npos ? s.size() : close;
  const std::string_view inside = s.substr(i + 1, end - i - 1);
  i = end == s.size() ? end : end + 1;
  return inside;
}

// {l|cc*{2}{r}p{3cm}} as one letter per column and '|' for each rule: "l|ccrrl".
void appendColumns(std::string& out, std::string_view s, bool repeatAllowed) {
  for (std::size_t i = 0; i < s.size() && out.size() < kMaxColumns;) {
    const char c = s[i++];
    if (c == 'l' || c == 'c' || c == 'r' || c == '|') {
      out += c;
    } else if (c == 'p' || c == 'm' || c == 'b' || c == 'X') {
      // Paragraph columns become left-aligned ones; the width in braces is read and dropped.
      out += 'l';
      braced(s, i);
    } else if (c == '@' || c == '!' || c == '>' || c == '<') {
      // The braces must be consumed, or the letters in @{cr} would count as two columns.
      braced(s, i);
    } else if (c == '*' && repeatAllowed) {
      // For *{3}{c|} the count is "3" and the pattern "c|", which appends "c|c|c|".
      const std::string_view count = braced(s, i);
      const std::string_view what = braced(s, i);
      int n = 0;
      for (const char d : count) {
        if (d < '0' || d > '9') break;
        n = n * 10 + (d - '0');
        // Stops long digit strings before `n` can overflow; the loop below still caps the result
        // at kMaxColumns.
        if (n > static_cast<int>(kMaxColumns)) break;
      }
      // Passing false ignores a repeat inside a repeat, so the recursion is one level deep.
      for (int k = 0; k < n && out.size() < kMaxColumns; ++k) appendColumns(out, what, false);
    }
  }
}

}  // namespace

// Reads the name and its arguments, then pushes a frame that collects the content until
// endEnvironment. A missing name or column argument delivers an error and pushes nothing. An
// unknown name still gets a table frame, so its body is parsed, and endEnvironment makes the whole
// an error.
void Parser::beginEnvironment(const Token& t) {
  const auto r = rawArgument();
  if (!r) {
    deliver(error(t.begin, tokens_.position()));
    return;
  }
  if (!room(FrameKind::Environment)) {
    cutOff(t);
    return;
  }
  const std::string_view name = slice(*r);
  const Environment* info = nullptr;
  for (const Environment& e : kEnvironments) {
    if (e.name == name) info = &e;
  }
  Frame env{FrameKind::Environment, frames_.back().font, kNoNode, t.begin};
  env.nameBegin = r->begin;
  env.nameLength = r->end - r->begin;
  env.unknown = info == nullptr;
  env.tabular = info == nullptr || info->tabular;
  // An unknown name also gets 0, the index of matrix, so `unknown` must be tested before this is
  // used.
  env.environment = static_cast<std::uint8_t>(info ? info - kEnvironments : 0);
  std::string columns;
  if (info && info->columnsFollow) {
    const auto given = rawArgument();
    if (!given) {
      deliver(error(t.begin, tokens_.position()));
      return;
    }
    appendColumns(columns, slice(*given), true);
  }
  // Consumed so that the number does not land in the first cell.
  if (info && info->ignoredArgument) rawArgument();
  const std::uint32_t at = tokens_.position();
  if (env.tabular) {
    env.holder = add(NodeKind::Table, t.begin, at);
    Node& table = node(env.holder);
    table.variant = static_cast<std::uint8_t>(info ? info->style : TableStyle::Matrix);
    table.value = info && info->display ? 1 : 0;
    table.text = std::move(columns);
    table.atom = Atom::Inner;
    startRow(env, at);
  } else {
    env.node = add(NodeKind::Row, at, at);
  }
  push(env);
}

// Neither the row nor its first cell is attached yet: finishCell appends the cell, and nextRow or
// endEnvironment the row. This lets endEnvironment leave out an empty last row.
void Parser::startRow(Frame& frame, std::uint32_t at) {
  frame.row = add(NodeKind::TableRow, at, at);
  frame.column = 0;
  frame.node = add(NodeKind::TableCell, at, at);
}

void Parser::finishCell(Frame& frame) {
  const std::uint32_t cell = frame.node;
  fold(cell);
  node(cell).value = frame.column;
  node(cell).end = tokens_.position();
  // In aligned equations "&=" continues a term: the relation keeps its spacing.
  const auto style = static_cast<TableStyle>(node(frame.holder).variant);
  const std::uint32_t first = node(cell).first;
  // Columns count from 0, so odd ones are the right-hand halves: in "a &= b & c &= d", columns 1
  // and 3 start with "=".
  if (style == TableStyle::Align && frame.column % 2 == 1 && first != kNoNode) {
    Node& x = node(first);
    if (x.kind == NodeKind::Operator && (x.atom == Atom::Rel || x.atom == Atom::Bin)) {
      x.flags = (x.flags & ~flag::Unary) | flag::Infix;
    }
  }
  append(frame.row, cell);
}

void Parser::nextCell(Frame& frame, std::uint32_t at) {
  finishCell(frame);
  // Raised only after finishCell, which stores the old number in the cell.
  ++frame.column;
  frame.node = add(NodeKind::TableCell, at, at);
}

// \\ at the top level of a formula makes its lines rows of a centred table.
void Parser::makeTopTabular(Frame& frame, std::uint32_t at) {
  const std::uint32_t root = frame.node;
  const std::uint32_t cell = add(NodeKind::TableCell, 0, at);
  // The children so far move to the first cell by handing over both ends of their list. The root
  // is emptied before the table is appended, or they would hang from both.
  node(cell).first = node(root).first;
  node(cell).last = node(root).last;
  node(root).first = node(root).last = kNoNode;
  const std::uint32_t table = add(NodeKind::Table, 0, static_cast<std::uint32_t>(f_.source.size()));
  node(table).variant = static_cast<std::uint8_t>(TableStyle::Gather);
  node(table).value = 1;
  append(root, table);
  frame.holder = table;
  frame.tabular = true;
  frame.row = add(NodeKind::TableRow, 0, at);
  frame.column = 0;
  frame.node = cell;
}

void Parser::nextRow(Frame& frame, std::uint32_t at) {
  // Must come before finishCell, which needs the holder and row set up here. It runs once, as it
  // makes the frame tabular.
  if (frame.kind == FrameKind::Top && !frame.tabular) makeTopTabular(frame, at);
  finishCell(frame);
  append(frame.holder, frame.row);
  if (tokens_.peek().isChar('*')) tokens_.next();
  bracketOption();  // \\[2pt]: row spacing, not kept
  startRow(frame, tokens_.position());
}

// Closes the last cell and row, and for an environment delivers the finished node. Each path that
// pops the frame first has the node's number in a local.
void Parser::endEnvironment(Frame& frame, std::uint32_t end) {
  if (!frame.tabular) {
    const std::uint32_t row = frame.node;
    fold(row);
    node(row).end = end;
    popDiscarding();
    deliver(row);
    return;
  }
  finishCell(frame);
  // A row break before \end makes no row of its own.
  const Node& row = node(frame.row);
  // True for a single childless cell when the table already has a row. "a \\" thus gives one row,
  // while an empty environment keeps its one empty row.
  const bool emptyLast = row.first == row.last && node(row.first).first == kNoNode &&
                         node(frame.holder).first != kNoNode;
  if (!emptyLast) append(frame.holder, frame.row);
  node(frame.holder).end = end;
  // makeTopTabular has already put this table under the root, so there is nothing to deliver.
  if (frame.kind == FrameKind::Top) return;
  if (frame.unknown) {
    const std::uint32_t e = error(frame.begin, end);
    popDiscarding();
    deliver(e);
    return;
  }
  std::uint32_t result = frame.holder;
  if (!frame.braceClosed) {
    const Environment& info = kEnvironments[frame.environment];
    if (!info.open.empty() || !info.close.empty()) {
      result = fenced(result, info.open, info.close, frame.begin, end);
    }
  }
  popDiscarding();
  deliver(result);
}

// Builds a Fenced node with three children in order: opening operator, Row, closing operator. The
// operators get empty source ranges at `begin` and `end`.
std::uint32_t Parser::fenced(std::uint32_t content, std::string_view open, std::string_view close,
                             std::uint32_t begin, std::uint32_t end) {
  const std::uint32_t fence = add(NodeKind::Fenced, begin, end);
  node(fence).atom = Atom::Inner;
  append(fence,
         operatorNode(open, Atom::Open, flag::Fence | flag::Stretchy | flag::Prefix, begin, begin));
  std::uint32_t row = content;
  // Content that is already a Row is used directly; anything else is wrapped, so the middle child
  // is always a Row.
  if (node(content).kind != NodeKind::Row) {
    row = add(NodeKind::Row, begin, end);
    append(row, content);
  }
  append(fence, row);
  append(fence,
         operatorNode(close, Atom::Close, flag::Fence | flag::Stretchy | flag::Postfix, end, end));
  return fence;
}

}  // namespace wren::math

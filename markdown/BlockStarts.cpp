// The rules that open new blocks, tried in a fixed order after the open blocks have been
// matched. Each answers 0 (no match, nothing changed), 1 (a container was opened and is
// the tip) or 2 (a leaf was opened; no further starts on this line).

#include "markdown/BlockParser.h"
#include "markdown/ByteClasses.h"
#include "markdown/HTMLPatterns.h"

namespace wren::md {

namespace {

// Gives 0 past the end, so callers can test the byte after a marker without a bounds check: 0 is
// neither space, tab nor digit, and reads as no match.
unsigned char byteAt(std::string_view s, std::size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

std::size_t runLength(std::string_view s, std::size_t from, char c) {
  std::size_t i = from;
  while (i < s.size() && s[i] == c) ++i;
  return i - from;
}

}  // namespace

// `-`, `*` or `_` at least three times, with only spaces and tabs between.
bool isThematicBreak(std::string_view rest) {
  const char marker = rest.empty() ? 0 : rest[0];
  if (marker != '*' && marker != '-' && marker != '_') return false;
  int count = 0;
  for (char c : rest) {
    if (c == marker) {
      ++count;
    } else if (c != ' ' && c != '\t') {
      return false;
    }
  }
  return count >= 3;
}

// Needs the fields findNextNonspace() sets. The blank_ test must stay first: it guarantees that
// nextNonspace_ lies inside the line before the switch reads that byte. An indented line can open
// nothing but indented code, so the other rules need no indentation test of their own.
int BlockParser::tryBlockStarts(BlockNode* container) {
  if (blank_) return 0;
  if (indented_) return startIndentedCode(container);
  switch (line_[static_cast<std::size_t>(nextNonspace_)]) {
    case '>': return startBlockQuote(container);
    case '#': return startATXHeading(container);
    case '`':
    case '~': return startFencedCode(container);
    case '<': return startHTMLBlock(container);
    case '=':
    case '|':
    case ':': return startSetextOrTable(container);
    case '-':
      // The order decides what "---" means: under a paragraph it is a heading underline, elsewhere
      // a thematic break. The list rule comes last, or "- - -" would open nested items.
      if (int r = startSetextOrTable(container)) return r;
      if (int r = startThematicBreak(container)) return r;
      return startListItem(container);
    case '*':
      if (int r = startThematicBreak(container)) return r;
      return startListItem(container);
    case '_': return startThematicBreak(container);
    case '[': return startFootnote(container);
    case '+':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': return startListItem(container);
    default: return 0;
  }
}

int BlockParser::startBlockQuote(BlockNode*) {
  advanceNextNonspace();
  advanceOffset(1, false);
  // Counts in columns, so a tab after '>' gives up just one column and the rest of its width still
  // counts as indentation inside the quote.
  if (isSpaceOrTab(byteAt(line_, static_cast<std::size_t>(offset_)))) advanceOffset(1, true);
  closeUnmatchedBlocks();
  addChild(Kind::blockQuote);
  return 1;
}

int BlockParser::startATXHeading(BlockNode*) {
  const std::string_view r = rest();
  const std::size_t marks = runLength(r, 0, '#');
  // Refuses "#######" and "#tag", but lets a bare "#" through as an empty heading.
  if (marks > 6 || (marks < r.size() && !isSpaceOrTab(byteAt(r, marks)))) return 0;
  // Every test is done by here. From this point the position moves and blocks are closed, which a
  // 0 answer could not take back.
  advanceNextNonspace();
  advanceOffset(static_cast<std::ptrdiff_t>(marks), false);
  closeUnmatchedBlocks();
  BlockNode* heading = addChild(Kind::heading);
  heading->level = static_cast<std::uint8_t>(marks);

  std::string_view text = trimWhitespaceBytes(line_.substr(static_cast<std::size_t>(offset_)));
  std::size_t closing = 0;
  while (closing < text.size() && text[text.size() - 1 - closing] == '#') ++closing;
  // Text made only of '#' (or none at all) is an empty heading. The case must come first, since
  // the index in the next test would wrap below zero. A closing run counts only after a space or
  // tab: "# a ##" gives "a", while "# a##" keeps "a##".
  if (closing == text.size()) {
    text = {};
  } else if (closing > 0 && isSpaceOrTab(static_cast<unsigned char>(text[text.size() - 1 - closing]))) {
    text = trimWhitespaceBytes(text.substr(0, text.size() - closing));
  }
  heading->content = text;
  // Uses up the line, so that nothing of it is left to be read as further text.
  offset_ = static_cast<std::ptrdiff_t>(line_.size());
  partiallyConsumedTab_ = false;
  return 2;
}

int BlockParser::startFencedCode(BlockNode*) {
  const std::string_view r = rest();
  const char fence = r[0];
  const std::size_t length = runLength(r, 0, fence);
  if (length < 3) return 0;
  // With backticks, a later backtick on the line means an inline code span such as "```a```".
  // Tildes have no such limit.
  if (fence == '`' && r.find('`', length) != std::string_view::npos) return 0;
  closeUnmatchedBlocks();
  BlockNode* code = addChild(Kind::code);
  code->fenced = true;
  code->fenceChar = static_cast<unsigned char>(fence);
  code->fenceLength = static_cast<int>(length);
  code->fenceOffset = static_cast<std::uint8_t>(indent_);
  // Moves past the fence only; whatever follows it, the info string, is still unread from offset_.
  advanceNextNonspace();
  advanceOffset(static_cast<std::ptrdiff_t>(length), false);
  return 2;
}

int BlockParser::startHTMLBlock(BlockNode* container) {
  const std::string_view r = rest();
  int kind = html::htmlBlockStartKind(r, false);
  if (kind == 0) {
    // An open or closing tag alone on its line never interrupts a paragraph.
    const bool lazy = !allClosed_ && !blank_ && tip_->kind == Kind::paragraph;
    // The container test covers a paragraph matched on this line. `lazy` covers one still open in
    // a block the line did not match, as when "<b>" follows "> text".
    if (container->kind == Kind::paragraph || lazy || !html::matchesHTMLBlockStart(7, r)) return 0;
    kind = 7;
  }
  // The position is not advanced, so the opening line, indentation included, is still there to
  // become the block's text.
  closeUnmatchedBlocks();
  addChild(Kind::html)->htmlType = static_cast<std::uint8_t>(kind);
  return 2;
}

int BlockParser::startSetextOrTable(BlockNode* container) {
  // The container is the matched paragraph, not just an open one: "---" after "> a" therefore
  // underlines nothing and goes on to the thematic break rule.
  if (container->kind != Kind::paragraph) return 0;
  const std::string_view r = rest();
  const char marker = r[0];
  if (marker == '=' || marker == '-') {
    const std::size_t length = runLength(r, 0, marker);
    bool underline = true;
    for (std::size_t i = length; i < r.size() && underline; ++i) {
      underline = isWhitespaceByte(static_cast<unsigned char>(r[i]));
    }
    if (underline) {
      closeUnmatchedBlocks();
      // Leading definitions are not heading text. If nothing else was in the paragraph there is
      // nothing to underline, and the 0 lets "---" be tried as a break; the definitions stay
      // removed.
      stripReferenceDefinitions(container->content);
      if (container->content.empty()) return 0;
      BlockNode* heading = newNode(Kind::heading, container->startLine);
      heading->level = marker == '=' ? 1 : 2;
      heading->content = trimWhitespaceBytes(container->content);
      container->open = false;
      // The heading takes the paragraph's place in the tree and its start line, and must become
      // the tip because the old tip is no longer in the tree.
      replace(container, heading);
      tip_ = heading;
      offset_ = static_cast<std::ptrdiff_t>(line_.size());
      partiallyConsumedTab_ = false;
      return 2;
    }
  }
  return startTable(container);
}

int BlockParser::startThematicBreak(BlockNode*) {
  // "- - - ... x" is tried at every nesting level of one line: remember where the run of
  // marker bytes and spaces ended, so the line is scanned once.
  const std::size_t from = static_cast<std::size_t>(nextNonspace_);
  const char marker = line_[from];
  // A break has a second marker before any other byte; most items have text there.
  std::size_t second = from + 1;
  while (second < line_.size() && (line_[second] == ' ' || line_[second] == '\t')) ++second;
  // Cheap way out for "- text", before any scan is remembered.
  if (second >= line_.size() || line_[second] != marker) return 0;
  // The remembered scan holds only for the same line and marker, and for a start inside its range.
  // In "- - - x" the first try stores 0 to 6; the try at 2 reuses that end, and 6 < 7 refuses it
  // without another scan.
  if (breakScan_.line != lineNumber_ || breakScan_.marker != marker || from < breakScan_.from ||
      from > breakScan_.end) {
    std::size_t end = from;
    while (end < line_.size() && (line_[end] == marker || line_[end] == ' ' || line_[end] == '\t')) ++end;
    breakScan_ = {lineNumber_, marker, from, end};
  }
  // Reaching the line's end is not enough: "- -" does so too, with only two markers.
  if (breakScan_.end < line_.size() || !isThematicBreak(rest())) return 0;
  closeUnmatchedBlocks();
  addChild(Kind::thematicBreak);
  offset_ = static_cast<std::ptrdiff_t>(line_.size());
  partiallyConsumedTab_ = false;
  return 2;
}

int BlockParser::startFootnote(BlockNode*) {
  const std::string_view r = rest();
  if (!r.starts_with("[^")) return 0;
  const std::size_t close = r.find(']', 2);
  // An empty label, "[^]:", is refused, as is a bracket without a colon right behind it.
  if (close == std::string_view::npos || close == 2 || byteAt(r, close + 1) != ':') return 0;
  const std::string_view label = r.substr(2, close - 2);
  for (char c : label) {
    if (c == '[' || isWhitespaceByte(static_cast<unsigned char>(c))) return 0;
  }
  closeUnmatchedBlocks();
  BlockNode* footnote = addChild(Kind::footnote);
  footnote->label = store_->store(normalizeLabel(label));
  advanceNextNonspace();
  // The 4 covers "[^", "]" and ":", so "[^ab]:" moves 6 bytes.
  advanceOffset(static_cast<std::ptrdiff_t>(label.size() + 4), false);
  const unsigned char next = byteAt(line_, static_cast<std::size_t>(offset_));
  if (next == '\t') {
    advanceOffset(1, true);
  } else if (next == ' ') {
    advanceOffset(1, false);
  }
  return 1;
}

int BlockParser::startListItem(BlockNode* container) {
  const std::string_view r = rest();
  const bool inParagraph = container->kind == Kind::paragraph;
  ListData data;
  std::size_t markerLength;
  const unsigned char first = byteAt(r, 0);
  if (first == '-' || first == '+' || first == '*') {
    data.bulletChar = first;
    markerLength = 1;
  } else {
    std::size_t digits = 0;
    long number = 0;
    // Nine digits at most keep the number within 32 bits. A tenth digit then fails the delimiter
    // test, so longer numbers open no item.
    while (digits < r.size() && digits < 9 && isDigit(byteAt(r, digits))) {
      number = number * 10 + (r[digits] - '0');
      ++digits;
    }
    const unsigned char delimiter = byteAt(r, digits);
    if (digits == 0 || (delimiter != '.' && delimiter != ')')) return 0;
    // Only 1 may interrupt a paragraph, so a wrapped line that happens to start with "14. " stays
    // text.
    if (inParagraph && number != 1) return 0;
    data.bullet = false;
    data.start = static_cast<std::int32_t>(number);
    data.delimiter = delimiter;
    markerLength = digits + 1;
  }
  if (markerLength < r.size() && !isSpaceOrTab(byteAt(r, markerLength))) return 0;
  if (inParagraph) {
    // An empty item does not interrupt a paragraph.
    bool hasText = false;
    for (std::size_t i = markerLength; i < r.size() && !hasText; ++i) {
      hasText = !isWhitespaceByte(static_cast<unsigned char>(r[i]));
    }
    if (!hasText) return 0;
  }

  const std::ptrdiff_t markerOffset = indent_;
  advanceNextNonspace();
  advanceOffset(static_cast<std::ptrdiff_t>(markerLength), true);
  const std::ptrdiff_t markerEndColumn = column_;
  const std::ptrdiff_t markerEndOffset = offset_;
  // Measures the white space after the marker in columns, stopping at five, which is enough to
  // tell ordinary spacing from indented code.
  do {
    advanceOffset(1, true);
  } while (column_ - markerEndColumn < 5 && isSpaceOrTab(byteAt(line_, static_cast<std::size_t>(offset_))));
  const bool blankItem = static_cast<std::size_t>(offset_) >= line_.size();
  const std::ptrdiff_t spacesAfterMarker = column_ - markerEndColumn;
  // Without usable spacing the content starts one column after the marker. With "-", five spaces
  // and "code", the position goes back to the marker's end and takes one space; the four left make
  // indented code, and the padding is 2. Offset, column and tab state are reset together, as the
  // loop may have stopped inside a tab. Otherwise "-   x" gets 1 + 3 = 4.
  if (blankItem || spacesAfterMarker >= 5 || spacesAfterMarker < 1) {
    data.padding = static_cast<std::uint8_t>(markerLength + 1);
    column_ = markerEndColumn;
    offset_ = markerEndOffset;
    partiallyConsumedTab_ = false;
    if (isSpaceOrTab(byteAt(line_, static_cast<std::size_t>(offset_)))) advanceOffset(1, true);
  } else {
    data.padding = static_cast<std::uint8_t>(markerLength + static_cast<std::size_t>(spacesAfterMarker));
  }
  data.markerOffset = static_cast<std::uint8_t>(markerOffset);

  closeUnmatchedBlocks();
  const ListData& current = container->list;
  // Reads tip_ after the unmatched blocks are closed. A different bullet or delimiter starts a new
  // list ("-" then "+", "1." then "2)"); the number is not compared, so "1." then "7." share one
  // list, which keeps the start of its first item.
  if (tip_->kind != Kind::list || current.bullet != data.bullet || current.delimiter != data.delimiter ||
      current.bulletChar != data.bulletChar) {
    addChild(Kind::list)->list = data;
  }
  addChild(Kind::item)->list = data;
  return 1;
}

int BlockParser::startIndentedCode(BlockNode*) {
  // Looks at the tip, not the container, and before any block is closed: an indented line after an
  // open paragraph continues it, even one in an unmatched quote.
  if (!indented_ || blank_ || tip_->kind == Kind::paragraph) return 0;
  // Four columns, not bytes: a tab may cover them all, and white space beyond them belongs to the
  // code.
  advanceOffset(4, true);
  closeUnmatchedBlocks();
  addChild(Kind::code);
  return 2;
}

}  // namespace wren::md

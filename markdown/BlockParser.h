#pragma once
// The block-structure parser: reads a text line by line and builds the tree of BlockNodes.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "markdown/BlockNode.h"
#include "markdown/ByteClasses.h"
#include "markdown/LinkReference.h"
#include "markdown/Arena.h"

namespace wren::md {

// Hears of a text's blocks while it is parsed, as soon as they are closed. The nodes are
// valid only during the call: afterwards the parser reuses their memory.
class BlockSink {
 public:
  virtual ~BlockSink() = default;
  // Top-level blocks in text order, and the footnote definitions closed since the last
  // call (only the first definition of each label).
  virtual void closed(std::span<BlockNode* const> blocks, std::span<BlockNode* const> footnotes) = 0;
};

class BlockParser {
 public:
  BlockParser();
  ~BlockParser();
  BlockParser(const BlockParser&) = delete;
  BlockParser& operator=(const BlockParser&) = delete;

  // Parses the whole text and returns the document node (owned by this parser).
  // Afterwards `references` and `footnotes` are complete. Leaf text points into `text`
  // where it can, so `text` must outlive the use of the tree.
  BlockNode* parse(std::string_view text) { return parse(text, {}, false, nullptr, nullptr); }

  // Parses the whole text, handing the blocks to `sink` as they close, so that only the
  // blocks still open take memory. Leaf text lies in `text` or in `storage`, whose
  // contents outlive the parser. `footnotes` stays empty.
  void parse(std::string_view text, BlockSink& sink, Arena& storage) { parse(text, {}, false, &sink, &storage); }

  // One run of a text parsed in runs by several parsers, handed to `sink` as above: `text`
  // runs from the run's start to the end of the whole text, and the parser stops before
  // the first line of `stops` (each the start of an unindented line after a blank one,
  // beginning with an ASCII letter or '#', in text order) where no open block could take
  // that line, so that every open block ends as it would there. The text from that stop,
  // parsed alone, then gives the following top-level blocks, references and footnotes
  // (those found before win). A run holding a NUL or CR byte is not parsed:
  // `runUnreadable()` tells.
  void parseRun(std::string_view text, std::span<const char* const> stops, BlockSink& sink, Arena& storage) {
    parse(text, stops, true, &sink, &storage);
  }
  // The stop where the last run stopped, or null when it read to the end of the text.
  const char* stoppedAt() const { return stoppedAt_; }
  bool runUnreadable() const { return runUnreadable_; }

  ReferenceMap references;
  std::unordered_map<std::string, BlockNode*> footnotes;  // whole-tree parses only
  FootnoteLabels footnoteLabels;                          // the labels of `footnotes`, in both kinds of parse

 private:
  using Kind = BlockNode::Kind;
  enum class Continuation { matched, failed, lineFinished };

  // Line loop (BlockParser.cpp).
  void incorporateLine(std::string_view ln);
  Continuation continueNode(BlockNode* node);
  // Sets nextNonspace_, indent_, blank_... for the line from offset_.
  void findNextNonspace() {
    const std::size_t i = static_cast<std::size_t>(offset_);
    if (i >= line_.size() || (line_[i] != ' ' && line_[i] != '\t')) {
      // Nothing to skip: the usual case for unindented lines and after container markers.
      blank_ = i >= line_.size();
      nextNonspace_ = offset_;
      nextNonspaceColumn_ = column_;
      indent_ = 0;
      indented_ = false;
      return;
    }
    skipSpacesFromOffset();
  }
  void skipSpacesFromOffset();
  void advanceNextNonspace() {
    offset_ = nextNonspace_;
    column_ = nextNonspaceColumn_;
    partiallyConsumedTab_ = false;
  }
  // Moves `count` bytes on, or with `columns` `count` columns (a tab may be left partly
  // consumed).
  void advanceOffset(std::ptrdiff_t count, bool columns) {
    if (count == 1 && offset_ < static_cast<std::ptrdiff_t>(line_.size()) && line_[static_cast<std::size_t>(offset_)] != '\t') {
      ++offset_;
      ++column_;
      partiallyConsumedTab_ = false;
      return;
    }
    advanceOffsetSlowly(count, columns);
  }
  void advanceOffsetSlowly(std::ptrdiff_t count, bool columns);
  void addLine() {
    if (partiallyConsumedTab_) {
      addLineAfterTab();
      return;
    }
    appendLineToTip(line_.substr(std::min(static_cast<std::size_t>(offset_), line_.size())));
  }
  void addLineAfterTab();
  // Appends `piece` (the rest of the current line from some offset) and a line feed to
  // the tip's text.
  // Most leaves are stretches of the input: lines that follow each other with nothing
  // taken off their starts. Those just widen their view; anything else is copied.
  void appendLineToTip(std::string_view piece) {
    std::string_view& content = tip_->content;
    const char* const lineEnd = line_.data() + line_.size();
    if (lineEnd < textEnd_ && *lineEnd == '\n' && (content.empty() || content.data() + content.size() == piece.data())) {
      content = std::string_view(content.empty() ? piece.data() : content.data(), content.size() + piece.size() + 1);
      return;
    }
    copyLineToTip(piece);
  }
  void copyLineToTip(std::string_view piece);
  BlockNode* addChild(Kind kind);
  void closeUnmatchedBlocks() {
    if (!allClosed_) closeUnmatchedBlocksSlowly();
  }
  void closeUnmatchedBlocksSlowly();
  void finalize(BlockNode* node);
  void setListTightness(BlockNode* list);
  bool endsWithBlankLine(BlockNode* node);

  // Tree operations on arena nodes.
  BlockNode* newNode(Kind kind, int startLine) {
    if (nodeNext_ == nodeEnd_) addNodeChunk();
    BlockNode* node = new (nodeNext_++) BlockNode(kind);
    node->startLine = startLine;
    return node;
  }
  void addNodeChunk();
  // Hands the closed top-level blocks and footnotes to the sink and reuses their memory.
  void handOver();
  void appendChild(BlockNode* parent, BlockNode* child) {
    child->parent = parent;
    NodeList& list = parent->children;
    if (list.data_ == nullptr && slotEnd_ - slotNext_ >= 2) {
      // A first child: two fresh slots (most containers keep one or two children).
      list.data_ = slotNext_;
      slotNext_ += 2;
    } else if (list.size_ == list.knownCapacity()) {
      growChildren(list);
    }
    list.data_[list.size_++] = child;
  }
  void growChildren(NodeList& list);
  static void unlink(BlockNode* node);
  static void replace(BlockNode* old, BlockNode* newcomer);

  // Block starts (BlockStarts.cpp): 0 no match, 1 container opened, 2 leaf opened.
  int tryBlockStarts(BlockNode* container);
  int startBlockQuote(BlockNode* container);
  int startATXHeading(BlockNode* container);
  int startFencedCode(BlockNode* container);
  int startHTMLBlock(BlockNode* container);
  int startSetextOrTable(BlockNode* container);
  int startThematicBreak(BlockNode* container);
  int startFootnote(BlockNode* container);
  int startListItem(BlockNode* container);
  int startIndentedCode(BlockNode* container);

  // Leaf finalization (BlockFinalize.cpp).
  void finalizeParagraph(BlockNode* node);
  void finalizeCode(BlockNode* node);
  static void finalizeHTML(BlockNode* node);
  void finalizeFootnote(BlockNode* node);
  // Removes link reference definitions from the start of `content`; true when one was.
  bool stripReferenceDefinitions(std::string_view& content);

  // Tables (Tables.cpp).
  int startTable(BlockNode* paragraph);
  bool tableContinues() const;
  // What adding the current line as a row would leave of the table's padding budget;
  // nothing when the row does not fit. A row whose own grant covers the most padding it
  // could need leaves the budget as it is, without its cells being counted.
  std::optional<std::size_t> paddingAfterRow(const BlockNode* table) const;
  void addTableRow(BlockNode* table);

  std::string_view rest() const { return line_.substr(static_cast<std::size_t>(nextNonspace_)); }

  // Every node lives here, in chunks that never move; nodes own nothing, so teardown
  // frees the chunks. Once a sink has had the nodes, the chunks are filled again.
  struct NodeStorage {
    alignas(BlockNode) unsigned char bytes[sizeof(BlockNode)];
  };
  std::vector<std::unique_ptr<NodeStorage[]>> arena_;
  std::size_t nodeChunk_ = 0;  // the chunk being filled
  NodeStorage* nodeNext_ = nullptr;
  NodeStorage* nodeEnd_ = nullptr;
  // Children arrays, bump-allocated; a grown array leaves its old slots behind.
  std::vector<std::unique_ptr<BlockNode*[]>> slotChunks_;
  BlockNode** slotNext_ = nullptr;
  BlockNode** slotEnd_ = nullptr;
  std::deque<TableData> tables_;
  Arena ownStore_;
  Arena* store_ = &ownStore_;  // leaf text that is not a stretch of the input
  std::string buffer_;         // the input with NUL bytes replaced, while it is made
  const char* textEnd_ = nullptr;
  BlockSink* sink_ = nullptr;
  std::vector<BlockNode*> closedFootnotes_;  // not yet handed to the sink

  BlockNode* parse(std::string_view text, std::span<const char* const> stops, bool run, BlockSink* sink,
                   Arena* storage);
  bool canStopBeforeLine() const;

  BlockNode* doc_ = nullptr;
  const char* stoppedAt_ = nullptr;
  bool runUnreadable_ = false;
  BlockNode* tip_ = nullptr;
  BlockNode* oldtip_ = nullptr;
  BlockNode* lastMatchedContainer_ = nullptr;
  std::string_view line_;
  int lineNumber_ = 0;
  std::ptrdiff_t offset_ = 0;
  std::ptrdiff_t column_ = 0;
  std::ptrdiff_t nextNonspace_ = 0;
  std::ptrdiff_t nextNonspaceColumn_ = 0;
  std::ptrdiff_t indent_ = 0;
  bool indented_ = false;
  bool blank_ = false;
  bool partiallyConsumedTab_ = false;
  bool allClosed_ = true;
  bool openBlocksClear_ = true;  // no open block has lastLineBlank set
  // What a further line of only spaces and tabs would do, when the previous line was one
  // too and its outcome cannot depend on the amount of white space: nothing at all, or a
  // line feed added to the open code or HTML block. Such lines then skip the walk over
  // the open blocks, which keeps long runs of blank lines in deep nesting linear.
  enum class BlankRepeat { none, noop, newlineToTip };
  BlankRepeat blankRepeat_ = BlankRepeat::none;
  bool blankSkippedToEnd_ = false;
  // The last white-space scan of this line: bytes [from, next) are all spaces. A later
  // scan that starts inside that run reuses its end instead of walking the run again, so
  // deep nesting under long indentation stays linear.
  struct SpaceScan {
    int line = 0;
    std::ptrdiff_t from = -1;
    std::ptrdiff_t next = -1;
  };
  SpaceScan spaceScan_;
  // Where the last thematic-break scan of this line stopped (see startThematicBreak).
  struct BreakScan {
    int line = 0;
    char marker = 0;
    std::size_t from = 0;
    std::size_t end = 0;
  } breakScan_;  // an item or footnote skipped this blank line's rest
};

// `s` without whitespace bytes (0x09-0x0D, 0x20) at either end.
inline std::string_view trimWhitespaceBytes(std::string_view s) {
  while (!s.empty() && isWhitespaceByte(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && isWhitespaceByte(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// True when `rest` (a line from its first non-space byte) is a thematic break.
bool isThematicBreak(std::string_view rest);

// Splits a table row into cells: outer pipes dropped, `\|` resolved, cells trimmed. With
// `normalise`, the result has exactly `columns` cells (cut or padded with empty cells).
// Cells are views of `row`, or of `storage` for those whose escaped pipes were resolved.
std::vector<std::string_view> splitTableRow(std::string_view row, std::size_t columns, bool normalise, Arena& storage);

}  // namespace wren::md

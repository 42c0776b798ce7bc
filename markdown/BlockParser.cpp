#include "markdown/BlockParser.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "markdown/ByteClasses.h"
#include "markdown/HTMLPatterns.h"

// The line loop: matching open blocks against each line, lazy paragraph continuation,
// closing unmatched blocks and the end of input. Block starts are in BlockStarts.cpp,
// leaf finalization in BlockFinalize.cpp, tables in Tables.cpp.

namespace wren::md {

namespace {

bool isWhollySpaceOrTab(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

}  // namespace

BlockParser::BlockParser() = default;
BlockParser::~BlockParser() = default;

namespace {

// Nodes per chunk: small documents take little; large ones fill chunks of 256.
std::size_t nodeChunkSize(std::size_t index) { return index < 8 ? 32 : 256; }

}  // namespace

void BlockParser::addNodeChunk() {
  static_assert(std::is_trivially_destructible_v<BlockNode>, "chunks are freed without destroying nodes");
  if (nodeNext_ != nullptr) ++nodeChunk_;
  if (nodeChunk_ == arena_.size()) arena_.push_back(std::make_unique_for_overwrite<NodeStorage[]>(nodeChunkSize(nodeChunk_)));
  nodeNext_ = arena_[nodeChunk_].get();
  nodeEnd_ = nodeNext_ + nodeChunkSize(nodeChunk_);
}

// Every top-level block is closed: after the sink has had them, nothing refers to any node
// but the document, which comes first in the first chunk. The chunks are filled again from
// there, and children arrays from the start of the first slot chunk.
void BlockParser::handOver() {
  sink_->closed(std::span<BlockNode* const>(doc_->children.begin(), doc_->children.size()), closedFootnotes_);
  closedFootnotes_.clear();
  doc_->children = NodeList();
  nodeChunk_ = 0;
  nodeNext_ = arena_[0].get() + 1;
  nodeEnd_ = arena_[0].get() + nodeChunkSize(0);
  if (!slotChunks_.empty()) {
    slotChunks_.resize(1);
    slotNext_ = slotChunks_[0].get();
    slotEnd_ = slotNext_ + 4096;
  }
  tables_.clear();
}

// Doubles the array: in place when it is the last one allocated, else by a copy to
// fresh slots.
void BlockParser::growChildren(NodeList& list) {
  const std::size_t old = list.knownCapacity();
  const std::size_t capacity = old == 0 ? 2 : 2 * old;
  const std::size_t room = static_cast<std::size_t>(slotEnd_ - slotNext_);
  if (list.data_ != nullptr && list.data_ + old == slotNext_ && room >= capacity - old) {
    slotNext_ += capacity - old;
    return;
  }
  if (room < capacity) {
    const std::size_t chunk = std::max<std::size_t>(4096, 2 * capacity);
    slotChunks_.push_back(std::make_unique_for_overwrite<BlockNode*[]>(chunk));
    slotNext_ = slotChunks_.back().get();
    slotEnd_ = slotNext_ + chunk;
  }
  if (list.size_ > 0) std::memcpy(slotNext_, list.data_, list.size_ * sizeof(BlockNode*));
  list.data_ = slotNext_;
  slotNext_ += capacity;
}

// Removed nodes are nearly always the last child (the tip's own leaf), so search from
// the back: removing a long run of definitions stays linear.
void BlockParser::unlink(BlockNode* node) {
  BlockNode* parent = node->parent;
  if (parent == nullptr) return;
  NodeList& siblings = parent->children;
  for (std::size_t i = siblings.size_; i > 0; --i) {
    if (siblings.data_[i - 1] == node) {
      std::copy(siblings.data_ + i, siblings.data_ + siblings.size_, siblings.data_ + i - 1);
      --siblings.size_;
      break;
    }
  }
  node->parent = nullptr;
}

void BlockParser::replace(BlockNode* old, BlockNode* newcomer) {
  BlockNode* parent = old->parent;
  if (parent == nullptr) return;
  NodeList& siblings = parent->children;
  for (std::size_t i = siblings.size_; i > 0; --i) {
    if (siblings.data_[i - 1] == old) {
      siblings.data_[i - 1] = newcomer;
      newcomer->parent = parent;
      old->parent = nullptr;
      return;
    }
  }
}

namespace {

// Runs are read with lines cut at "\n" alone and no NUL replacement, so each checks its
// bytes before reading them.
bool hasNulOrCR(const char* from, const char* to) {
  const auto n = static_cast<std::size_t>(to - from);
  return std::memchr(from, '\0', n) != nullptr || std::memchr(from, '\r', n) != nullptr;
}

}  // namespace

BlockNode* BlockParser::parse(std::string_view text, std::span<const char* const> stops, bool run, BlockSink* sink,
                              Arena* storage) {
  stoppedAt_ = nullptr;
  runUnreadable_ = false;
  arena_.clear();
  nodeChunk_ = 0;
  nodeNext_ = nodeEnd_ = nullptr;
  slotChunks_.clear();
  slotNext_ = slotEnd_ = nullptr;
  tables_.clear();
  ownStore_ = Arena();
  store_ = storage != nullptr ? storage : &ownStore_;
  sink_ = sink;
  closedFootnotes_.clear();
  references.clear();
  footnotes.clear();
  footnoteLabels.clear();
  doc_ = newNode(Kind::document, 0);
  tip_ = oldtip_ = lastMatchedContainer_ = doc_;
  lineNumber_ = 0;
  allClosed_ = true;
  openBlocksClear_ = true;
  blankRepeat_ = BlankRepeat::none;
  breakScan_ = {};

  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!run && std::memchr(text.data(), 0, text.size()) != nullptr) {
    buffer_.clear();
    buffer_.reserve(text.size() + 16);
    for (char c : text) {
      if (c == '\0') {
        buffer_ += "\xEF\xBF\xBD";
      } else {
        buffer_ += c;
      }
    }
    // Leaf text refers to it: it is kept with the rest of the stored text.
    text = store_->store(buffer_);
    buffer_ = std::string();
  }
  textEnd_ = text.data() + text.size();

  const char* const begin = text.data();
  std::size_t n = text.size();
  const bool hasCR = !run && std::memchr(begin, '\r', n) != nullptr;
  std::size_t nextStop = 0;
  // A run's bytes up to its next stop.
  const auto readable = [&] {
    return !hasNulOrCR(begin + (nextStop == 0 ? 0 : stops[nextStop - 1] - begin),
                       nextStop < stops.size() ? stops[nextStop] : textEnd_);
  };
  if (run && !readable()) {
    runUnreadable_ = true;
    n = 0;  // parse nothing
  }
  std::size_t start = 0;
  while (start < n) {
    std::size_t end;
    if (hasCR) {
      end = start;
      while (end < n && begin[end] != '\n' && begin[end] != '\r') ++end;
    } else {
      const void* nl = std::memchr(begin + start, '\n', n - start);
      end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - begin) : n;
    }
    if (nextStop < stops.size() && begin + start == stops[nextStop]) {
      if (canStopBeforeLine()) {
        stoppedAt_ = stops[nextStop];
        break;
      }
      ++nextStop;
      if (!readable()) {
        runUnreadable_ = true;
        break;
      }
    }
    if (sink_ != nullptr && tip_ == doc_ && (!doc_->children.empty() || !closedFootnotes_.empty())) handOver();
    incorporateLine(text.substr(start, end - start));
    if (end < n && begin[end] == '\r' && end + 1 < n && begin[end + 1] == '\n') ++end;
    start = end + 1;
  }

  while (tip_ != doc_) finalize(tip_);
  finalize(doc_);
  line_ = {};
  if (sink_ != nullptr) {
    if (!doc_->children.empty() || !closedFootnotes_.empty()) handOver();
    sink_ = nullptr;
    // The sink has had every node: their memory goes back now, not with the parser.
    arena_.clear();
    nodeNext_ = nodeEnd_ = nullptr;
    slotChunks_.clear();
    slotNext_ = slotEnd_ = nullptr;
    doc_ = tip_ = oldtip_ = lastMatchedContainer_ = nullptr;
    return nullptr;
  }
  return doc_;
}

// After a blank line only containers and indented code can be open (a paragraph ends
// there); an unindented line that is no list item or quote marker closes all of them.
// Open fenced code or HTML would take the line as content.
bool BlockParser::canStopBeforeLine() const {
  switch (tip_->kind) {
    case Kind::document:
    case Kind::blockQuote:
    case Kind::list:
    case Kind::item:
    case Kind::footnote:
      return true;
    case Kind::code:
      return !tip_->fenced;
    default:
      return false;
  }
}

void BlockParser::incorporateLine(std::string_view ln) {
  BlockNode* container = doc_;
  oldtip_ = tip_;
  offset_ = 0;
  column_ = 0;
  blank_ = false;
  partiallyConsumedTab_ = false;
  ++lineNumber_;
  line_ = ln;

  const bool whollyBlank = isWhollySpaceOrTab(ln);
  if (whollyBlank && blankRepeat_ != BlankRepeat::none) {
    // Same open blocks, same outcome as the previous blank line.
    if (blankRepeat_ == BlankRepeat::newlineToTip) appendLineToTip(line_.substr(line_.size()));
    return;
  }
  blankRepeat_ = BlankRepeat::none;
  blankSkippedToEnd_ = false;

  // Continuation: walk the open blocks from the document down.
  while (!container->children.empty()) {
    BlockNode* last = container->children.back();
    if (!last->open) break;
    container = last;
    findNextNonspace();
    // Lists and paragraphs, the most frequent, without the call.
    const Continuation result = container->kind == Kind::list        ? Continuation::matched
                                : container->kind == Kind::paragraph ? (blank_ ? Continuation::failed : Continuation::matched)
                                                                     : continueNode(container);
    if (result == Continuation::lineFinished) return;
    if (result == Continuation::failed) {
      container = container->parent ? container->parent : doc_;
      break;
    }
  }

  allClosed_ = container == oldtip_;
  lastMatchedContainer_ = container;

  // New blocks.
  if (container->kind != Kind::code && container->kind != Kind::html && container->kind != Kind::table) {
    for (;;) {
      findNextNonspace();
      const int started = tryBlockStarts(container);
      if (started == 0) {
        advanceNextNonspace();
        break;
      }
      container = tip_;
      if (started == 2) break;
    }
  }

  // Lazy paragraph continuation keeps the unmatched containers open.
  if (!allClosed_ && !blank_ && tip_->kind == Kind::paragraph) {
    addLine();
    return;
  }

  closeUnmatchedBlocks();

  if (blank_ && !container->children.empty()) container->children.back()->lastLineBlank = true;

  const Kind kind = container->kind;
  const bool lastLineBlank =
      blank_ && !(kind == Kind::blockQuote || (kind == Kind::code && container->fenced) ||
                  (kind == Kind::item && container->children.empty() && container->startLine == lineNumber_));
  // The walk is as long as the chain just matched or opened on this line. Blocks below
  // `container` are closed by now and new blocks start clear, so after a walk that wrote
  // false every open block stays clear until a walk writes true.
  if (lastLineBlank || !openBlocksClear_) {
    for (BlockNode* node = container; node != nullptr; node = node->parent) node->lastLineBlank = lastLineBlank;
    openBlocksClear_ = !lastLineBlank;
  }

  if (kind == Kind::code || kind == Kind::html || kind == Kind::paragraph) {
    const bool onlyNewline = offset_ >= static_cast<std::ptrdiff_t>(line_.size()) && !partiallyConsumedTab_;
    addLine();
    if (kind == Kind::html && container->htmlType >= 1 && container->htmlType <= 5 &&
        html::matchesHTMLBlockEnd(container->htmlType, line_.substr(static_cast<std::size_t>(offset_)))) {
      finalize(container);
    } else if (whollyBlank && onlyNewline && blankSkippedToEnd_ && kind != Kind::paragraph) {
      blankRepeat_ = BlankRepeat::newlineToTip;
    }
  } else if (kind == Kind::table) {
    if (!blank_ && offset_ < static_cast<std::ptrdiff_t>(line_.size())) addTableRow(container);
  } else {
    if (offset_ < static_cast<std::ptrdiff_t>(line_.size()) && !blank_) {
      addChild(Kind::paragraph);
      advanceNextNonspace();
      addLine();
    } else if (whollyBlank) {
      blankRepeat_ = BlankRepeat::noop;
    }
  }
}

BlockParser::Continuation BlockParser::continueNode(BlockNode* node) {
  const std::size_t len = line_.size();
  switch (node->kind) {
    case Kind::blockQuote:
      if (!indented_ && !blank_ && line_[static_cast<std::size_t>(nextNonspace_)] == '>') {
        advanceNextNonspace();
        advanceOffset(1, false);
        if (static_cast<std::size_t>(offset_) < len && isSpaceOrTab(static_cast<unsigned char>(line_[offset_])))
          advanceOffset(1, true);
        return Continuation::matched;
      }
      return Continuation::failed;
    case Kind::list:
      return Continuation::matched;
    case Kind::item:
      if (blank_) {
        if (node->children.empty()) return Continuation::failed;
        advanceNextNonspace();
        blankSkippedToEnd_ = true;
        return Continuation::matched;
      }
      if (indent_ >= node->list.markerOffset + node->list.padding) {
        advanceOffset(node->list.markerOffset + node->list.padding, true);
        return Continuation::matched;
      }
      return Continuation::failed;
    case Kind::paragraph:
      return blank_ ? Continuation::failed : Continuation::matched;
    case Kind::code:
      if (node->fenced) {
        if (indent_ < 4 && !blank_ && static_cast<unsigned char>(line_[nextNonspace_]) == node->fenceChar) {
          std::size_t end = static_cast<std::size_t>(nextNonspace_);
          while (end < len && static_cast<unsigned char>(line_[end]) == node->fenceChar) ++end;
          bool closing = static_cast<std::ptrdiff_t>(end) - nextNonspace_ >= node->fenceLength;
          for (std::size_t i = end; closing && i < len; ++i) {
            if (!isWhitespaceByte(static_cast<unsigned char>(line_[i]))) closing = false;
          }
          if (closing) {
            finalize(node);
            return Continuation::lineFinished;
          }
        }
        for (int i = node->fenceOffset; i > 0 && static_cast<std::size_t>(offset_) < len &&
                                        isSpaceOrTab(static_cast<unsigned char>(line_[offset_]));
             --i) {
          advanceOffset(1, true);
        }
        return Continuation::matched;
      }
      if (indent_ >= 4) {
        advanceOffset(4, true);
        return Continuation::matched;
      }
      if (blank_) {
        advanceNextNonspace();
        return Continuation::matched;
      }
      return Continuation::failed;
    case Kind::html:
      return blank_ && (node->htmlType == 6 || node->htmlType == 7) ? Continuation::failed : Continuation::matched;
    case Kind::table:
      if (blank_) return Continuation::failed;
      return (indented_ || tableContinues()) && paddingAfterRow(node) ? Continuation::matched : Continuation::failed;
    case Kind::footnote:
      if (blank_) {
        advanceNextNonspace();
        blankSkippedToEnd_ = true;
        return Continuation::matched;
      }
      if (indent_ >= 4) {
        advanceOffset(4, true);
        return Continuation::matched;
      }
      return Continuation::failed;
    case Kind::document:
      return Continuation::matched;
    case Kind::heading:
    case Kind::thematicBreak:
      return Continuation::failed;
  }
  return Continuation::failed;
}

void BlockParser::skipSpacesFromOffset() {
  const std::size_t len = line_.size();
  std::size_t i = static_cast<std::size_t>(offset_);
  std::ptrdiff_t cols = column_;
  if (spaceScan_.line == lineNumber_ && offset_ >= spaceScan_.from && offset_ <= spaceScan_.next) {
    // Only spaces (one column each) lie between here and the end of the last scan.
    cols += spaceScan_.next - offset_;
    i = static_cast<std::size_t>(spaceScan_.next);
  }
  const std::size_t spacesFrom = i;
  while (i < len && line_[i] == ' ') ++i;
  // Record the run of spaces reached without a tab, for the next scan of this line.
  if (spaceScan_.line != lineNumber_ || static_cast<std::ptrdiff_t>(spacesFrom) != spaceScan_.next) {
    spaceScan_ = {lineNumber_, offset_, static_cast<std::ptrdiff_t>(i)};
  } else {
    spaceScan_.next = static_cast<std::ptrdiff_t>(i);
  }
  cols += static_cast<std::ptrdiff_t>(i - spacesFrom);
  while (i < len) {
    const char c = line_[i];
    if (c == ' ') {
      ++i;
      ++cols;
    } else if (c == '\t') {
      ++i;
      cols += 4 - (cols % 4);
    } else {
      break;
    }
  }
  blank_ = i == len;
  nextNonspace_ = static_cast<std::ptrdiff_t>(i);
  nextNonspaceColumn_ = cols;
  indent_ = cols - column_;
  indented_ = indent_ >= 4;
}

void BlockParser::advanceOffsetSlowly(std::ptrdiff_t count, bool columns) {
  const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(line_.size());
  while (count > 0 && offset_ < len) {
    if (line_[offset_] == '\t') {
      const std::ptrdiff_t toTabStop = 4 - (column_ % 4);
      if (columns) {
        partiallyConsumedTab_ = toTabStop > count;
        const std::ptrdiff_t step = std::min(toTabStop, count);
        column_ += step;
        if (!partiallyConsumedTab_) ++offset_;
        count -= step;
      } else {
        partiallyConsumedTab_ = false;
        column_ += toTabStop;
        ++offset_;
        --count;
      }
    } else {
      partiallyConsumedTab_ = false;
      ++offset_;
      ++column_;
      --count;
    }
  }
}

// The rest of a tab partly consumed by indentation counts as spaces.
void BlockParser::addLineAfterTab() {
  ++offset_;
  store_->append(tip_->content, std::string_view("    ", static_cast<std::size_t>(4 - (column_ % 4))));
  partiallyConsumedTab_ = false;
  appendLineToTip(line_.substr(std::min(static_cast<std::size_t>(offset_), line_.size())));
}

void BlockParser::copyLineToTip(std::string_view piece) {
  store_->append(tip_->content, piece);
  store_->append(tip_->content, "\n");
}

namespace {

bool canContain(BlockNode::Kind parent, BlockNode::Kind child) {
  using K = BlockNode::Kind;
  switch (parent) {
    case K::document:
    case K::blockQuote:
    case K::item:
    case K::footnote:
      return child != K::item;
    case K::list:
      return child == K::item;
    default:
      return false;
  }
}

}  // namespace

BlockNode* BlockParser::addChild(Kind kind) {
  while (!canContain(tip_->kind, kind)) finalize(tip_);
  BlockNode* node = newNode(kind, lineNumber_);
  appendChild(tip_, node);
  tip_ = node;
  return node;
}

void BlockParser::closeUnmatchedBlocksSlowly() {
  while (oldtip_ != lastMatchedContainer_) {
    BlockNode* parent = oldtip_->parent;
    finalize(oldtip_);
    if (parent == nullptr) break;
    oldtip_ = parent;
  }
  allClosed_ = true;
}

void BlockParser::finalize(BlockNode* node) {
  BlockNode* parent = node->parent;
  node->open = false;
  switch (node->kind) {
    case Kind::list: setListTightness(node); break;
    case Kind::paragraph: finalizeParagraph(node); break;
    case Kind::code: finalizeCode(node); break;
    case Kind::html: finalizeHTML(node); break;
    case Kind::footnote: finalizeFootnote(node); break;
    default: break;
  }
  tip_ = parent ? parent : doc_;
}

// A node ends with a blank line when its own flag says so, or (lists and items) when its
// last child does. `lastLineChecked` keeps each chain from being walked twice.
bool BlockParser::endsWithBlankLine(BlockNode* node) {
  while (node != nullptr) {
    if (node->lastLineBlank) return true;
    const bool container = node->kind == Kind::list || node->kind == Kind::item;
    if (!container || node->lastLineChecked) {
      node->lastLineChecked = true;
      return false;
    }
    node->lastLineChecked = true;
    node = node->children.empty() ? nullptr : node->children.back();
  }
  return false;
}

void BlockParser::setListTightness(BlockNode* list) {
  const auto& items = list->children;
  for (std::size_t i = 0; i < items.size(); ++i) {
    BlockNode* item = items[i];
    const bool itemFollows = i + 1 < items.size();
    if (itemFollows && endsWithBlankLine(item)) {
      list->list.tight = false;
      return;
    }
    const auto& children = item->children;
    for (std::size_t j = 0; j < children.size(); ++j) {
      if ((itemFollows || j + 1 < children.size()) && endsWithBlankLine(children[j])) {
        list->list.tight = false;
        return;
      }
    }
  }
  list->list.tight = true;
}

}  // namespace wren::md

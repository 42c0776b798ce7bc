#pragma once
// One stretch of a text, parsed on one thread and turned into document values as its
// blocks close, so that the block tree never holds more than the blocks still open. Its
// leaves are parsed with the definitions found so far (the first run) or none (later runs);
// leaves that missed a label are parsed again once the whole text's definitions are known.

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "markdown/Arena.h"
#include "markdown/BlockConverter.h"
#include "markdown/BlockParser.h"
#include "markdown/InlineParser.h"

namespace wren::md {

class DocumentRun final : public BlockSink {
 public:
  // The first run of a text looks labels up in its own definitions as they come.
  explicit DocumentRun(bool first);
  ~DocumentRun() override;
  DocumentRun(const DocumentRun&) = delete;
  DocumentRun& operator=(const DocumentRun&) = delete;

  void parseWhole(std::string_view text) {
    start_ = text.data();
    parser_.parse(text, *this, arena);
  }
  // See BlockParser::parseRun.
  void parseRun(std::string_view text, std::span<const char* const> stops) {
    start_ = text.data();
    parser_.parseRun(text, stops, *this, arena);
  }
  // Where in the text the run starts.
  const char* start() const { return start_; }
  const char* stoppedAt() const { return parser_.stoppedAt(); }
  bool unreadable() const { return parser_.runUnreadable(); }

  // The definitions this run found (the first of each label).
  ReferenceMap& references() { return parser_.references; }
  const FootnoteLabels& footnoteLabels() const { return parser_.footnoteLabels; }

  // Parses again the leaves that missed a label these tables define.
  void settle(const ReferenceMap& references, const FootnoteLabels& footnoteLabels);

  // Footnote references are numbered by label within a run: the label of number n.
  std::string_view footnoteLabel(int number) const;
  std::size_t footnoteReferences() const { return converter_.footnoteReferences(); }
  // The lines its headings start on, counted from 1 at the run's start.
  const std::vector<std::uint32_t>& headingLines() const { return converter_.headingLines(); }
  const std::vector<std::uint32_t>& blockLines() const { return converter_.blockLines(); }
  // Whether every container around a footnote reference is marked as holding one: not when
  // a leaf parsed again found one.
  bool containersMarked() const { return containersMarked_; }

  Arena arena;                   // the run's values and the text they do not view in place
  std::vector<Blocks> topLevel;  // in text order
  std::vector<std::pair<std::string_view, Blocks>> footnotes;  // definitions, first of each label

 private:
  void closed(std::span<BlockNode* const> blocks, std::span<BlockNode* const> definitions) override;

  BlockParser parser_;
  InlineParser inlineParser_;
  PendingLeaves pending_;
  BlockConverter converter_;
  bool containersMarked_ = true;
  const char* start_ = nullptr;
};

}  // namespace wren::md

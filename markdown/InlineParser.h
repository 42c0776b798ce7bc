#pragma once
// The inline parser: turns the bytes of one leaf (paragraph, heading, table cell) into a
// list of Inline values. One parser serves a whole document and carries the footnote
// numbering from one call to the next.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "markdown/LinkReference.h"
#include "markdown/Model.h"

namespace wren::md {

class InlineParser {
 public:
  // Reads `references` where they are: they must outlive the parser.
  InlineParser(const ReferenceMap& references, std::unordered_set<std::string> footnoteLabels);
  // Keeps its own copy of `references`.
  InlineParser(ReferenceMap&& references, std::unordered_set<std::string> footnoteLabels);
  ~InlineParser();
  InlineParser(const InlineParser&) = delete;
  InlineParser& operator=(const InlineParser&) = delete;

  // Parses one leaf's content. May be called any number of times.
  Inlines parse(std::string_view bytes);

  // Footnote labels in the order of their first reference; grows while parsing.
  const std::vector<std::string>& footnoteOrder() const;

  // Hands over the footnote labels referenced so far, in order, and forgets them: the
  // next reference is numbered 1 again. For converting a document in pieces.
  std::vector<std::string> takeFootnoteOrder();

  // Takes over the footnote references of a parser that read the text after this one's:
  // its labels not yet referenced here are numbered next, in its order. Returns, for each
  // of its numbers (1-based), the number the label has here.
  std::vector<int> continueFootnotes(const std::vector<std::string>& laterOrder);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wren::md

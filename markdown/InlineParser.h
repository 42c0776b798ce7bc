#pragma once
// The inline parser: turns the bytes of one leaf (paragraph, heading, table cell) into a
// list of Inline values stored in an arena. One parser serves a whole document (or one run
// of it) and numbers footnote references from one call to the next.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "markdown/Arena.h"
#include "markdown/LinkReference.h"
#include "markdown/Model.h"

namespace wren::md {

class InlineParser {
 public:
  // Reads `references` where they are: they must outlive the parser.
  InlineParser(const ReferenceMap& references, FootnoteLabels footnoteLabels);
  // Keeps its own copy of `references`.
  InlineParser(ReferenceMap&& references, FootnoteLabels footnoteLabels);
  ~InlineParser();
  InlineParser(const InlineParser&) = delete;
  InlineParser& operator=(const InlineParser&) = delete;

  // Parses one leaf's content into values stored in `arena`. Their text may be views of
  // `bytes`, which must live as long as they do. May be called any number of times.
  Inlines parse(std::string_view bytes, Arena& arena);

  // From now on, looks labels up in these tables, read where they are (they may grow
  // between calls). With `complete` false, a definition may still come later: every label
  // looked up and not found is remembered (see missedLabels).
  void lookUpIn(const ReferenceMap& references, const FootnoteLabels& footnoteLabels, bool complete);

  // The labels the last parse looked up and did not find, normalised; footnote labels
  // start with "^". Kept only while the tables are not complete.
  const std::vector<std::string>& missedLabels() const;
  // How many footnote references the last parse made.
  std::size_t footnoteReferences() const;

  // Footnote labels in the order of their first reference; grows while parsing. A
  // footnote reference's number is its label's place in this list, counted from 1.
  const std::vector<std::string>& footnoteOrder() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wren::md

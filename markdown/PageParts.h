#pragma once
// Where a long page is cut into parts. The preview lets the web view leave a part that is
// far off screen unlaid-out (the style's content-visibility), which makes a long page show
// in a fraction of the time; a part keeps the room it is estimated to take.
//
// A part begins with a top-level heading: a part's last block gives up its bottom margin,
// and a heading's top margin is at least any bottom margin before it, so the space between
// the parts is what it was on one page. Raw HTML that opens an element a later block
// closes (<details> around Markdown) is never cut apart.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/Model.h"

namespace wren::md {

// The indexes of the top-level blocks that begin a part, the first always 0; a document
// too short to need parts, or without a place to cut it, has one part.
std::vector<std::size_t> pagePartStarts(Blocks blocks);

// How deep in open elements raw HTML leaves its reader, from `depth` before it: start tags
// open, end tags close (never below zero); void and self-closing tags, comments and
// declarations change nothing.
std::size_t rawElementDepth(std::string_view html, std::size_t depth);

// The opening tag of a part whose HTML is `bytes` long: the part's estimated height rides
// on it, so the scroll bar stands about where it will.
std::string pagePartOpening(std::size_t bytes);
inline constexpr std::string_view kPagePartClosing = "</div>\n";

// The ids a part of a page writes (heading ids, the suffixes of footnote references), in
// order, as rendering the page from its start made them: rendering the part on its own
// writes the same ones. Kept in one text, as a document may have hundreds of thousands.
class PartIds {
 public:
  void add(std::string_view id) {
    text_ += id;
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t k) const {
    const std::uint32_t begin = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(text_).substr(begin, ends_[k] - begin);
  }

 private:
  std::string text_;
  std::vector<std::uint32_t> ends_;
};

// One part of a page shown a part at a time: a run of top-level blocks, or after them a
// run of the footnotes. The first part holds the front matter.
struct PagePart {
  std::uint32_t firstBlock = 0;  // top-level blocks [firstBlock, endBlock)
  std::uint32_t endBlock = 0;
  // A part of a long table alone: its rows [firstRow, endRow) (block firstBlock is the table).
  std::uint32_t firstRow = 0;
  std::uint32_t endRow = 0;
  std::uint32_t firstFootnote = 0;  // footnotes [firstFootnote, endFootnote), none in block parts
  std::uint32_t endFootnote = 0;
  bool frontMatter = false;
  std::size_t bytes = 0;  // of its HTML as the writer below wrote it
  PartIds ids;

  bool holdsFootnotes() const { return endFootnote > firstFootnote; }
  bool holdsTableRows() const { return endRow > firstRow; }
};

class HTMLRenderer;

// Renders a document a part at a time, in order, each part about `partBytes` of HTML or a
// little more. A part ends before a top-level heading once it is large enough; when no
// heading comes for a while, before any top-level block outside an element raw HTML left
// open. A block is never cut, so one larger than a part is a part of its own, except a long
// table: its rows come in parts of their own, each a table (the first with the header). The
// footnotes come last, in parts of their own.
class PagePartWriter {
 public:
  PagePartWriter(const HTMLRenderer& renderer, const Markdown& document, std::size_t partBytes);
  ~PagePartWriter();
  PagePartWriter(const PagePartWriter&) = delete;
  PagePartWriter& operator=(const PagePartWriter&) = delete;

  struct Written {
    PagePart part;
    std::string html;
  };
  // The next part, or nothing once every part has been written.
  std::optional<Written> next();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A part's HTML again, with the ids it had: the same bytes as PagePartWriter wrote (with
// the same renderer's settings).
std::string renderPagePart(const HTMLRenderer& renderer, const Markdown& document, const PagePart& part);

}  // namespace wren::md

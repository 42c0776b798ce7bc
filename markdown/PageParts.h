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
#include <string>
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

}  // namespace wren::md

#pragma once
// The text find searches: what a page part shows, read from its HTML, folded so that
// letter case and the amount of white space do not matter. The reader's script in the page
// (PageScripts.h, kPartsScript) reads a part's text from the DOM the same way, so a match
// counted here is found there by its number within the part.
//
// Folding: every code point to its simple lower case, final sigma as sigma, and each run of
// white space (space, tab, line feed, form feed, carriage return, no-break space) to one
// space. The text of elements a page does not show as text (style, script, noscript,
// template, textarea, title) is left out, comments too; the start and end of a block-level
// element, and <br>, count as white space.

#include <cstddef>
#include <string>
#include <string_view>

namespace wren {

// Appends the folded text `html` shows to `out`.
void appendFoldedShownText(std::string_view html, std::string& out);
std::string foldedShownText(std::string_view html);

// A query folded as the text is.
std::string foldedQuery(std::string_view query);

// How many times `query` occurs in `text`, left to right without overlapping (both folded).
std::size_t countMatches(std::string_view text, std::string_view query);

}  // namespace wren

#pragma once
// Raw inline HTML: open and closing tags, comments, processing instructions, declarations
// and CDATA sections at a "<". A hand-written matcher that gives exactly the match of
// kInlineHTMLPattern (anchored at the "<"), without building strings and in linear time
// over a whole subject: the searches for terminators ("-->", "?>", "]]>", ">", quotes)
// remember what they found, so that many unclosed constructs do not rescan the rest.

#include <cstddef>
#include <string_view>

namespace wren::md {

// The pattern this matcher implements, in ICU syntax (no options).
extern const char* const kInlineHTMLPattern;

// Remembers, per terminator, the last search: from where, and the first hit (or none).
struct InlineHTMLMemo {
  struct Search {
    std::size_t from = std::string_view::npos;
    std::size_t found = 0;
  };
  Search commentEnd, instructionEnd, cdataEnd, declarationEnd, doubleQuote, singleQuote;
};

// Length in bytes of the raw HTML at `pos` (which holds '<') of well-formed UTF-8 `s`, or
// 0. `memo` must belong to this subject (a fresh memo for each new subject).
std::size_t matchInlineHTML(std::string_view s, std::size_t pos, InlineHTMLMemo& memo);

}  // namespace wren::md

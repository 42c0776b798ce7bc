#pragma once
// Hand-written linear-time scanners, one per highlighting rule. Each yields exactly the
// matches the rule's regular expression yields under a leftmost, non-overlapping search
// (checked against the regular-expression engine by the differential tests), without the
// engine's rescans: the lazy and greedy scans of the patterns look for the same closers,
// but every closer is found by a forward search that never goes back over text.

#include "highlight/TextClasses.h"

#include <cstddef>
#include <vector>

namespace wren::highlight {

// A match as a half-open UTF-16 range.
struct Match {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const Match&) const = default;
};

using Matches = std::vector<Match>;

// Line rules (anchored at line starts).
void scanAtxHeadings(Text text, Matches& out);          // ^ {0,3}#{1,6}(?:[ \t].*)?$
void scanSetextUnderlines(Text text, Matches& out);     // ^ {0,3}(?:=+|-+)[ \t]*$
void scanBlockQuotes(Text text, Matches& out);          // ^ {0,3}>.*$
void scanListMarkers(Text text, Matches& out);          // ^[ \t]*(?:[-*+]|\d{1,9}[.)])(?=[ \t])
void scanReferenceDefinitions(Text text, Matches& out); // ^ {0,3}\[[^\]\n]+\]:.*$
void scanFencedCode(Text text, Matches& out);           // ^ {0,3}(`{3,}|~{3,})[^\n]*\n...

// Inline rules.
void scanAsteriskEmphasis(Text text, Matches& out);
void scanUnderscoreEmphasis(Text text, Matches& out);
void scanStrongEmphasis(Text text, Matches& out);
void scanStrikethrough(Text text, Matches& out);        // ~~[^~\n]+~~
void scanLinks(Text text, Matches& out);
void scanHtml(Text text, Matches& out);                 // tags and comments
void scanMath(Text text, Matches& out);                 // $…$ and $$…$$
void scanCodeSpans(Text text, Matches& out);            // `[^`\n]+`

// The first position at or after `from` that satisfies a predicate, for queries whose
// starting points mostly grow: a query that falls between the previous start and its
// answer is answered at once, so a run of growing queries reads the text once.
template <class Predicate>
class ForwardSearch {
 public:
  ForwardSearch(Text text, Predicate predicate) : text_(text), predicate_(predicate) {}

  // text.size() when nothing at or after `from` satisfies the predicate.
  std::size_t next(std::size_t from) {
    if (valid_ && from >= from_ && from <= found_) return found_;
    std::size_t i = from < text_.size() ? from : text_.size();
    while (i < text_.size() && !predicate_(text_, i)) ++i;
    from_ = from;
    found_ = i;
    valid_ = true;
    return i;
  }

 private:
  Text text_;
  Predicate predicate_;
  bool valid_ = false;
  std::size_t from_ = 0;
  std::size_t found_ = 0;
};

}  // namespace wren::highlight

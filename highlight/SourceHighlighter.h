#pragma once
// Colouring of the Markdown source pane. The highlighter does not parse Markdown: it applies
// a fixed, ordered list of rules (see HighlightRules.h) to the raw text and returns plain
// data: the base attributes of the whole text and the ordered runs the rules add.
//
// Applying the result in a text view:
//   1. Give the whole text the base attributes: `base.font`, the colour of `base.color`
//      (labelColor) and the line height multiple `base.lineHeightMultiple`.
//   2. Either apply `runs` in order, each replacing only the attributes it sets, or (simpler)
//      call `flatten` and give each span its final attributes: the colour for its role in the
//      current light or dark appearance, the base font with the bold or italic trait or
//      unchanged, and a single strikethrough line when `strikethrough` is set. Spans cover
//      the text without gaps; spans equal to the base can be skipped.
//   3. Every range is in UTF-16 code units of the text. A view that counts differently
//      converts: for character (code point) offsets, as a GtkTextBuffer uses, subtract one
//      for every surrogate pair before the offset; `CodePointOffsets` does this in one pass
//      over spans in increasing order.
// Texts of 2,000,000 UTF-16 units or more get the base attributes only (`highlighted` false).

#include "highlight/Attributes.h"
#include "highlight/HighlightRules.h"

#include <string>
#include <string_view>
#include <vector>

namespace wren {

struct HighlightResult {
  BaseAttributes base;
  std::size_t length = 0;    // UTF-16 code units of the text
  bool highlighted = false;  // false when the text was too long for the rules
  std::vector<AttributeRun> runs;  // in the order they apply; later runs win
};

class SourceHighlighter {
 public:
  // Longest text, in UTF-16 code units, that still gets highlighted.
  static constexpr std::size_t maxHighlightedLength = 1'999'999;

  static HighlightResult highlight(std::u16string_view text, const FontDescription& baseFont,
                                   MatchEngine engine = MatchEngine::scanner);
  // UTF-8 input; each invalid sequence counts as one U+FFFD, as in `toUtf16`.
  static HighlightResult highlight(std::string_view utf8Text, const FontDescription& baseFont);

  // Marks the front matter block that opens `text` (its first `blockLength` UTF-16 units,
  // both delimiter lines included) as metadata: the rules' runs inside it give way to one
  // muted run, with the top-level keys in their own colour.
  static void markFrontMatter(HighlightResult& result, std::u16string_view text, std::size_t blockLength);

  // The final attributes, as spans covering [0, length) in order, adjacent equal spans merged.
  static std::vector<StyledSpan> flatten(const HighlightResult& result);
};

// UTF-8 to UTF-16, replacing each maximal invalid subsequence by U+FFFD.
std::u16string toUtf16(std::string_view utf8);

// Converts UTF-16 offsets of one text to code point offsets. Offsets asked in increasing
// order cost one pass over the text altogether; a smaller offset restarts from the beginning.
class CodePointOffsets {
 public:
  explicit CodePointOffsets(std::u16string_view text) : text_(text) {}
  std::size_t at(std::size_t utf16Offset);

 private:
  std::u16string_view text_;
  std::size_t utf16_ = 0;
  std::size_t codePoints_ = 0;
};

}  // namespace wren

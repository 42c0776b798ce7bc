#include "highlight/SourceHighlighter.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace wren {

HighlightResult SourceHighlighter::highlight(std::u16string_view text,
                                             const FontDescription& baseFont,
                                             MatchEngine engine) {
  HighlightResult result;
  result.base.font = baseFont;
  result.length = text.size();
  if (text.size() > maxHighlightedLength) return result;
  result.highlighted = true;
  for (const highlight::Rule& rule : highlight::highlightRules()) {
    for (const highlight::Match& match : highlight::findMatches(rule, text, engine)) {
      result.runs.push_back({{match.begin, match.end - match.begin}, rule.attributes});
    }
  }
  return result;
}

HighlightResult SourceHighlighter::highlight(std::string_view utf8Text,
                                             const FontDescription& baseFont) {
  return highlight(toUtf16(utf8Text), baseFont);
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  // ICU converts at most INT32_MAX bytes at a time; cut between sequences, never inside one.
  constexpr std::size_t chunkLimit = 1u << 30;
  while (!utf8.empty()) {
    std::size_t take = utf8.size();
    if (take > chunkLimit) {
      take = chunkLimit;
      for (int back = 0; back < 3 && (static_cast<unsigned char>(utf8[take]) & 0xC0) == 0x80;
           ++back) {
        --take;
      }
    }
    // UTF-16 never needs more units than UTF-8 has bytes, U+FFFD replacements included.
    std::size_t offset = out.size();
    out.resize(offset + take);
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data() + offset, static_cast<int32_t>(take), &written, utf8.data(),
                         static_cast<int32_t>(take), 0xFFFD, nullptr, &status);
    out.resize(offset + (U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0));
    utf8.remove_prefix(take);
  }
  return out;
}

std::size_t CodePointOffsets::at(std::size_t utf16Offset) {
  utf16Offset = std::min(utf16Offset, text_.size());
  if (utf16Offset < utf16_) {
    utf16_ = 0;
    codePoints_ = 0;
  }
  while (utf16_ < utf16Offset) {
    std::size_t length = 0;
    highlight::codePointAt(text_, utf16_, length);
    // An offset inside a surrogate pair maps to the start of the pair.
    if (utf16_ + length > utf16Offset) break;
    utf16_ += length;
    ++codePoints_;
  }
  return codePoints_;
}

}  // namespace wren

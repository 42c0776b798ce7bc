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

void SourceHighlighter::markFrontMatter(HighlightResult& result, std::u16string_view text,
                                        std::size_t blockLength) {
  blockLength = std::min(blockLength, text.size());
  if (!result.highlighted || blockLength == 0) return;
  // Runs of the Markdown rules do not apply to YAML: drop those inside the block and cut
  // those that reach into the text after it.
  std::erase_if(result.runs, [&](const AttributeRun& run) { return run.range.end() <= blockLength; });
  for (AttributeRun& run : result.runs) {
    if (run.range.location < blockLength) {
      run.range.length = run.range.end() - blockLength;
      run.range.location = blockLength;
    }
  }
  std::vector<AttributeRun> marks;
  marks.push_back({{0, blockLength}, {ColorRole::secondaryLabelColor, FontVariant::base, std::nullopt}});
  // A top-level key: a line starting with neither a space nor a YAML marker, up to its colon.
  for (std::size_t line = 0; line < blockLength;) {
    std::size_t end = text.find(u'\n', line);
    if (end == std::u16string_view::npos || end > blockLength) end = blockLength;
    char16_t first = text[line];
    if (first != u' ' && first != u'\t' && first != u'#' && first != u'-' && first != u'.' && first != u'\n') {
      std::size_t colon = text.find(u':', line);
      if (colon != std::u16string_view::npos && colon < end && colon > line)
        marks.push_back({{line, colon - line}, {ColorRole::systemTealColor, std::nullopt, std::nullopt}});
    }
    line = end + 1;
  }
  result.runs.insert(result.runs.begin(), marks.begin(), marks.end());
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

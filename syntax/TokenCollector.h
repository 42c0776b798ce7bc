#pragma once
// Runs KSyntaxHighlighting over a block of UTF-8 code line by line and hands the styled
// parts over in byte offsets, merged where neighbours share a style. Lines already seen in
// the same state are answered from the definition's LineCache.

#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>

#include <cstdint>
#include <string_view>
#include <vector>

#include "highlight/SyntaxModuleEntries.h"
#include "syntax/LineCache.h"

namespace wren::syntax {

class TokenCollector final : public KSyntaxHighlighting::AbstractHighlighter {
 public:
  void highlight(const KSyntaxHighlighting::Definition& definition, LineCache& lines, std::string_view code,
                 WrenSyntaxTokenSink sink, void* context);

 protected:
  void applyFormat(int offset, int length, const KSyntaxHighlighting::Format& format) override;

 private:
  void decodeLine(std::string_view line);
  // A part at byte offsets from the line's start: cut to follow the previous one, merged
  // into it when it continues it in the same style.
  void add(std::uint32_t start, std::uint32_t end, std::uint8_t style);
  void flush();

  // The current line in UTF-16, as the library reads it, and for each of its units (and
  // the end) the byte offset in the line where it starts.
  std::vector<char16_t> units_;
  std::vector<std::uint32_t> unitBytes_;
  std::uint32_t lineStart_ = 0;
  std::uint32_t reachedEnd_ = 0;  // end of the last part reported: parts never overlap
  std::vector<LineCache::Span> lineSpans_;  // the current line's parts, for the cache

  // The part being extended while the next one continues it in the same style.
  std::uint32_t pendingStart_ = 0;
  std::uint32_t pendingLength_ = 0;
  std::uint8_t pendingStyle_ = 0;

  WrenSyntaxTokenSink sink_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace wren::syntax

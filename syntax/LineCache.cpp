#include "syntax/LineCache.h"

namespace wren::syntax {

namespace {

// Bounds per thread and definition: past this many lines the cache starts again.
constexpr std::size_t kMaxEntries = 16 * 1024;
// A line seen in more states than this is not worth more entries.
constexpr std::size_t kMaxStatesPerLine = 4;

}  // namespace

const LineCache::Entry* LineCache::find(std::string_view line, const KSyntaxHighlighting::State& before) const {
  const auto found = lines_.find(line);
  if (found == lines_.end()) return nullptr;
  for (const Entry& entry : found->second) {
    if (entry.before == before) return &entry;
  }
  return nullptr;
}

void LineCache::store(std::string_view line, const KSyntaxHighlighting::State& before,
                      const KSyntaxHighlighting::State& after, const std::vector<Span>& spans) {
  if (line.size() > kMaxLineBytes) return;
  if (entries_ >= kMaxEntries) {
    lines_.clear();
    entries_ = 0;
  }
  auto found = lines_.find(line);
  if (found == lines_.end()) found = lines_.emplace(std::string(line), std::vector<Entry>()).first;
  if (found->second.size() >= kMaxStatesPerLine) return;
  found->second.push_back({before, after, spans});
  ++entries_;
}

}  // namespace wren::syntax

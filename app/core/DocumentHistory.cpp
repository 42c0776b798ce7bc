/*
 * Keeps visited documents in one list with an index at the current entry, which no step removes,
 * so the list stays non-empty.
 */
#include "app/core/DocumentHistory.h"

namespace wren {

void DocumentHistory::visit(const std::string& path, double scrollY) {
  entries_[index_].scrollY = scrollY;
  // With A, B, C and the index at A, visiting D leaves A, D and the index at 1.
  entries_.resize(index_ + 1);
  entries_.push_back({path, 0});
  ++index_;
}

std::optional<HistoryEntry> DocumentHistory::back(double scrollY) {
  if (!canGoBack()) return std::nullopt;
  entries_[index_].scrollY = scrollY;
  return entries_[--index_];
}

std::optional<HistoryEntry> DocumentHistory::forward(double scrollY) {
  if (!canGoForward()) return std::nullopt;
  entries_[index_].scrollY = scrollY;
  return entries_[++index_];
}

void DocumentHistory::undoStep(bool wasBack) {
  if (wasBack && canGoForward()) ++index_;
  if (!wasBack && canGoBack()) --index_;
}

void DocumentHistory::replaceCurrent(const std::string& path) { entries_[index_].path = path; }

}  // namespace wren

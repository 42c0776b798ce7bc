#pragma once
// The documents a window has shown, for Back and Forward: each with the place the reader
// had scrolled to when leaving it, so going back returns there.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace wren {

struct HistoryEntry {
  std::string path;
  double scrollY = 0;
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

class DocumentHistory {
 public:
  explicit DocumentHistory(std::string first) : entries_{{std::move(first), 0}} {}

  const HistoryEntry& current() const { return entries_[index_]; }
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < entries_.size(); }

  // Another document is shown: the current one keeps `scrollY`, what was ahead is dropped.
  void visit(const std::string& path, double scrollY);
  // Steps back or forward, the current document keeping `scrollY`; the entry to show, or
  // nothing at either end.
  std::optional<HistoryEntry> back(double scrollY);
  std::optional<HistoryEntry> forward(double scrollY);
  // Undoes the last step (its document could not be shown).
  void undoStep(bool wasBack);
  // The current entry now names this file (a step landed on another window's document).
  void replaceCurrent(const std::string& path);

  const std::vector<HistoryEntry>& entries() const { return entries_; }

 private:
  std::vector<HistoryEntry> entries_;
  std::size_t index_ = 0;
};

}  // namespace wren

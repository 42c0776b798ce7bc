/*
 * Hands out bytes from the newest chunk, with next_ at its first free byte and end_ just past its
 * last. Older chunks are kept but never written again, which is why views into them hold.
 */
#include "markdown/TextStore.h"

#include <algorithm>
#include <cstring>

namespace wren::md {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

void TextStore::append(std::string_view& view, std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t room = static_cast<std::size_t>(end_ - next_);
  // In-place growth needs the view to end exactly at next_; otherwise the new bytes would
  // overwrite or miss their neighbour.
  if (view.data() + view.size() == next_ && next_ != nullptr && bytes.size() <= room) {
    std::memcpy(next_, bytes.data(), bytes.size());
    next_ += bytes.size();
    view = std::string_view(view.data(), view.size() + bytes.size());
    return;
  }
  // The old bytes stay where they were, so other views of them remain valid after the move.
  char* const start = reserve(view.size() + bytes.size());
  if (!view.empty()) std::memcpy(start, view.data(), view.size());
  std::memcpy(start + view.size(), bytes.data(), bytes.size());
  next_ = start + view.size() + bytes.size();
  view = std::string_view(start, view.size() + bytes.size());
}

// Room for `size` bytes at `next_`; a growing view gets twice its size, so moving it
// again is rare.
char* TextStore::reserve(std::size_t size) {
  if (static_cast<std::size_t>(end_ - next_) >= size) return next_;
  // A request for 40 KiB gets a chunk of 80 KiB, a small one the usual 64.
  const std::size_t chunk = std::max(kChunkSize, 2 * size);
  chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk));
  next_ = chunks_.back().get();
  end_ = next_ + chunk;
  return next_;
}

void TextStore::clear() {
  chunks_.clear();
  // Without this reset, the next append would write into a freed chunk.
  next_ = end_ = nullptr;
}

}  // namespace wren::md

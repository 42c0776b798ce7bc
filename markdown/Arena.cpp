#include "markdown/Arena.h"

#include <algorithm>

namespace wren::md {

namespace {

// Small documents take a few kilobytes; large ones settle at the largest chunk, which the
// allocator hands out from reused memory rather than from fresh mappings.
constexpr std::size_t kFirstChunk = 4 * 1024;
constexpr std::size_t kLargestChunk = 256 * 1024;

}  // namespace

char* Arena::newChunk(std::size_t atLeast) {
  const std::size_t size = std::max({atLeast, nextChunk_, kFirstChunk});
  nextChunk_ = std::min(std::max(nextChunk_, kFirstChunk) * 2, kLargestChunk);
  chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
  held_ += size;
  next_ = chunks_.back().get();
  end_ = next_ + size;
  return next_;
}

void* Arena::allocateInNewChunk(std::size_t size, std::size_t align) {
  // A chunk starts at the allocator's alignment, which suits every value stored here.
  newChunk(size + align);
  return allocateBytes(size, align);
}

void Arena::append(std::string_view& view, std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t room = static_cast<std::size_t>(end_ - next_);
  if (next_ != nullptr && view.data() + view.size() == next_ && bytes.size() <= room) {
    std::memcpy(next_, bytes.data(), bytes.size());
    next_ += bytes.size();
    view = std::string_view(view.data(), view.size() + bytes.size());
    return;
  }
  const std::size_t size = view.size() + bytes.size();
  // A view that grows again gets twice its size, so moving it again is rare.
  char* start = next_;
  if (next_ == nullptr || room < size) start = newChunk(view.empty() ? size : 2 * size);
  if (!view.empty()) std::memmove(start, view.data(), view.size());
  std::memcpy(start + view.size(), bytes.data(), bytes.size());
  next_ = start + size;
  view = std::string_view(start, size);
}

void Arena::adopt(Arena&& other) {
  if (other.chunks_.empty()) return;
  // This arena goes on filling its own last chunk; the other's chunks are only kept.
  chunks_.insert(chunks_.begin(), std::make_move_iterator(other.chunks_.begin()),
                 std::make_move_iterator(other.chunks_.end()));
  held_ += other.held_;
  other.chunks_.clear();
  other.next_ = other.end_ = nullptr;
  other.held_ = 0;
}

}  // namespace wren::md

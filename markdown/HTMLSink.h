#pragma once
// The renderer's output buffer. A page is built from millions of small pieces (tags, short
// texts): each is copied through a cursor without a library call. Bytes go into chunks
// that are never moved or cleared first, and the text is the chunks' written parts in
// order, together with views of text kept elsewhere; `take` joins it all with one copy.
// Memory is slow next to the work per byte, so this keeps the passes over the page few.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wren::md {

class HTMLSink {
 public:
  explicit HTMLSink(std::size_t firstChunk) { newChunk(std::max<std::size_t>(firstChunk, 256)); }
  HTMLSink(const HTMLSink&) = delete;
  HTMLSink& operator=(const HTMLSink&) = delete;

  // String literals: the length is known here, so the copy compiles to a few moves.
  template <std::size_t N>
  HTMLSink& operator+=(const char (&literal)[N]) {
    ensure(N - 1);
    std::memcpy(cursor_, literal, N - 1);
    cursor_ += N - 1;
    return *this;
  }
  HTMLSink& operator+=(std::string_view s) {
    if (s.empty()) return *this;  // an empty view may hold no pointer, which memcpy must not get
    ensure(s.size());
    std::memcpy(cursor_, s.data(), s.size());
    cursor_ += s.size();
    return *this;
  }
  HTMLSink& operator+=(char c) {
    ensure(1);
    *cursor_++ = c;
    return *this;
  }

  // Appends `text` without copying it now: it must stay valid until `take`.
  void appendKept(std::string_view text) {
    if (text.empty()) return;
    closeSegment();
    segments_.push_back(text);
    segmentBytes_ += text.size();
  }

  std::size_t size() const { return segmentBytes_ + static_cast<std::size_t>(cursor_ - segmentStart_); }
  bool empty() const { return size() == 0; }
  // The last byte; the sink must not be empty.
  char back() const { return cursor_ != segmentStart_ ? cursor_[-1] : segments_.back().back(); }

  // The text so far, in order, as views into this sink's chunks and kept texts.
  std::vector<std::string_view> views() const {
    std::vector<std::string_view> all = segments_;
    if (cursor_ != segmentStart_) all.emplace_back(segmentStart_, static_cast<std::size_t>(cursor_ - segmentStart_));
    return all;
  }

  // Room for `n` more bytes at the returned position; `commit` says where writing ended.
  char* claim(std::size_t n) {
    ensure(n);
    return cursor_;
  }
  void commit(char* end) { cursor_ = end; }

  std::string take() {
    closeSegment();
    std::string out;
    out.reserve(segmentBytes_);
    for (const std::string_view s : segments_) out.append(s);
    return out;
  }

 private:
  static constexpr std::size_t kLargestChunk = std::size_t{4} << 20;

  void ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - cursor_) < n) newChunk(std::max(nextChunk_, n));
  }
  void newChunk(std::size_t size) {
    closeSegment();
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    segmentStart_ = cursor_ = chunks_.back().get();
    end_ = cursor_ + size;
    nextChunk_ = std::min(size * 2, kLargestChunk);
  }
  // Ends the segment being written; writing goes on in the same chunk.
  void closeSegment() {
    if (cursor_ != segmentStart_) {
      segments_.emplace_back(segmentStart_, static_cast<std::size_t>(cursor_ - segmentStart_));
      segmentBytes_ += segments_.back().size();
    }
    segmentStart_ = cursor_;
  }

  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<std::string_view> segments_;  // finished text, in order
  std::size_t segmentBytes_ = 0;
  std::size_t nextChunk_ = 0;
  char* segmentStart_ = nullptr;  // start of the segment being written
  char* cursor_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace wren::md

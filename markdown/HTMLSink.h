#pragma once
// The renderer's output buffer. A page is built from millions of small pieces (tags, short
// texts): each is copied through a cursor without a library call. Bytes go into chunks
// that are never moved or cleared first, and the text is the chunks' written parts in
// order, together with views of text kept elsewhere.
//
// A sink either keeps everything until `take` joins it with one copy, or, given an output,
// hands its text on whenever a chunk is full and then writes the same chunk again: a page
// of any size then passes through a few hundred kilobytes. Memory is slow next to the work
// per byte, so both keep the passes over the page few.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wren::md {

// Receives text in order, a few pieces at a time; the pieces are valid only during the call.
using HTMLOutput = std::function<void(std::span<const std::string_view>)>;

// Chunks that buffers of pieces of a page take and give back, so that a page rendered in
// many pieces writes again into memory it has touched already instead of fresh pages.
class HTMLChunkPool {
 public:
  static constexpr std::size_t kChunk = std::size_t{64} << 10;

  std::unique_ptr<char[]> take() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<char[]> chunk = std::move(free_.back());
        free_.pop_back();
        return chunk;
      }
    }
    return std::make_unique_for_overwrite<char[]>(kChunk);
  }
  void give(std::unique_ptr<char[]> chunk) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(chunk));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<char[]>> free_;
};

class HTMLSink {
 public:
  // Keeps the text for `take`.
  explicit HTMLSink(std::size_t firstChunk) { newChunk(std::max<std::size_t>(firstChunk, 256)); }
  // Keeps the text, in chunks of `pool` (given back when the sink goes).
  explicit HTMLSink(HTMLChunkPool& pool) : pool_(&pool) { newChunk(HTMLChunkPool::kChunk); }
  // Hands the text to `output` as chunks fill and at `flush`; `output` must outlive the sink.
  explicit HTMLSink(const HTMLOutput& output) : output_(&output) { newChunk(kStreamChunk); }
  HTMLSink(const HTMLSink&) = delete;
  HTMLSink& operator=(const HTMLSink&) = delete;
  ~HTMLSink() {
    if (pool_ == nullptr) return;
    for (std::size_t k = 0; k < chunks_.size(); ++k)
      if (pooled_[k]) pool_->give(std::move(chunks_[k]));
  }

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
    if (output_ != nullptr && s.size() > kStreamChunk) {
      appendKept(s);  // handed on before this call returns
      flush();
      return *this;
    }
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

  // Appends `text` without copying it now: it must stay valid until `take`, or until the
  // next `flush` of a sink with an output.
  void appendKept(std::string_view text) {
    if (text.empty()) return;
    closeSegment();
    segments_.push_back(text);
    segmentBytes_ += text.size();
  }

  std::size_t size() const { return handedOn_ + segmentBytes_ + static_cast<std::size_t>(cursor_ - segmentStart_); }
  bool empty() const { return size() == 0; }
  // The last byte; the sink must not be empty.
  char back() const {
    if (cursor_ != segmentStart_) return cursor_[-1];
    return segments_.empty() ? lastHandedOn_ : segments_.back().back();
  }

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

  bool streams() const { return output_ != nullptr; }

  // With an output: hands on all text so far.
  void flush() {
    closeSegment();
    if (output_ == nullptr || segments_.empty()) return;
    (*output_)(segments_);
    handedOn_ += segmentBytes_;
    lastHandedOn_ = segments_.back().back();
    segments_.clear();
    segmentBytes_ = 0;
  }

  std::string take() {
    closeSegment();
    std::string out;
    out.reserve(segmentBytes_);
    for (const std::string_view s : segments_) out.append(s);
    return out;
  }

 private:
  static constexpr std::size_t kLargestChunk = std::size_t{4} << 20;
  static constexpr std::size_t kStreamChunk = std::size_t{256} << 10;

  void ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - cursor_) >= n) return;
    if (output_ != nullptr && n <= kStreamChunk) {
      // Everything written has been handed on: the chunk is free to write again.
      flush();
      segmentStart_ = cursor_ = chunks_.back().get();
      return;
    }
    newChunk(std::max(nextChunk_, n));
  }
  void newChunk(std::size_t size) {
    closeSegment();
    const bool pooled = pool_ != nullptr && size <= HTMLChunkPool::kChunk;
    if (pooled) size = HTMLChunkPool::kChunk;
    chunks_.push_back(pooled ? pool_->take() : std::make_unique_for_overwrite<char[]>(size));
    pooled_.push_back(pooled);
    segmentStart_ = cursor_ = chunks_.back().get();
    end_ = cursor_ + size;
    nextChunk_ = pool_ != nullptr ? HTMLChunkPool::kChunk : std::min(size * 2, kLargestChunk);
  }
  // Ends the segment being written; writing goes on in the same chunk.
  void closeSegment() {
    if (cursor_ != segmentStart_) {
      segments_.emplace_back(segmentStart_, static_cast<std::size_t>(cursor_ - segmentStart_));
      segmentBytes_ += segments_.back().size();
    }
    segmentStart_ = cursor_;
  }

  const HTMLOutput* output_ = nullptr;
  HTMLChunkPool* pool_ = nullptr;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<bool> pooled_;  // which chunks go back to the pool
  std::vector<std::string_view> segments_;  // finished text, in order
  std::size_t segmentBytes_ = 0;
  std::size_t handedOn_ = 0;  // bytes given to the output
  char lastHandedOn_ = 0;
  std::size_t nextChunk_ = 0;
  char* segmentStart_ = nullptr;  // start of the segment being written
  char* cursor_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace wren::md

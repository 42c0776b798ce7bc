#pragma once
// The renderer's output buffer: a string written through a cursor. A page is built from
// millions of small pieces (tags, short texts); copying each without a capacity check and
// a library call per piece makes up a good part of rendering speed.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace wren::md {

class HTMLSink {
 public:
  explicit HTMLSink(std::size_t initialCapacity) {
    buffer_.resize(initialCapacity < 256 ? 256 : initialCapacity);
    cursor_ = buffer_.data();
    end_ = cursor_ + buffer_.size();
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

  bool empty() const { return cursor_ == buffer_.data(); }
  std::size_t size() const { return static_cast<std::size_t>(cursor_ - buffer_.data()); }
  std::string_view view() const { return {buffer_.data(), size()}; }
  char back() const { return cursor_[-1]; }

  // Room for `n` more bytes in all, claimed at once.
  void reserveMore(std::size_t n) {
    if (static_cast<std::size_t>(end_ - cursor_) < n) growTo(size() + n);
  }

  // Room for `n` more bytes at the returned position; `commit` says where writing ended.
  char* claim(std::size_t n) {
    ensure(n);
    return cursor_;
  }
  void commit(char* end) { cursor_ = end; }

  std::string take() {
    buffer_.resize(static_cast<std::size_t>(cursor_ - buffer_.data()));
    cursor_ = end_ = nullptr;
    return std::move(buffer_);
  }

 private:
  void ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - cursor_) < n) grow(n);
  }
  void grow(std::size_t n) { growTo(std::max(buffer_.size() * 2, size() + n)); }
  void growTo(std::size_t capacity) {
    const std::size_t used = size();
    buffer_.resize(capacity);
    cursor_ = buffer_.data() + used;
    end_ = buffer_.data() + buffer_.size();
  }

  std::string buffer_;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace wren::md

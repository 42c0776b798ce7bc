#pragma once
// Storage for a parsed document: bytes and arrays of plain values bump-allocated from
// chunks that never move, so that views into them stay valid until the arena goes. Its
// contents are never destroyed one by one: a document of any size is released by freeing
// its chunks. One thread at a time; arenas filled on several threads are joined with
// `adopt`.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace wren::md {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  Arena(Arena&&) noexcept = default;
  Arena& operator=(Arena&&) noexcept = default;

  // Room for `count` values of T, default-initialised (left unwritten for plain types).
  template <typename T>
  T* allocate(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T>, "arena contents are never destroyed");
    if (count == 0) return nullptr;
    T* out = static_cast<T*>(allocateBytes(sizeof(T) * count, alignof(T)));
    std::uninitialized_default_construct_n(out, count);
    return out;
  }

  // A stored copy of `values`.
  template <typename T>
  T* copy(std::span<const T> values) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (values.empty()) return nullptr;
    T* out = allocate<T>(values.size());
    std::memcpy(static_cast<void*>(out), values.data(), values.size_bytes());
    return out;
  }

  // A stored copy of `bytes`.
  std::string_view store(std::string_view bytes) {
    std::string_view view;
    append(view, bytes);
    return view;
  }

  // Extends `view` by `bytes`. In place when `view` is the last thing stored and the chunk
  // has room; otherwise `view` is copied to fresh room first, with as much again to spare,
  // so appending to one growing view stays linear.
  void append(std::string_view& view, std::string_view bytes);

  // Takes over everything `other` holds; `other` is left empty.
  void adopt(Arena&& other);

  // Bytes held in chunks.
  std::size_t capacity() const { return held_; }

 private:
  void* allocateBytes(std::size_t size, std::size_t align) {
    auto at = reinterpret_cast<std::uintptr_t>(next_);
    at = (at + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
    if (next_ == nullptr || at + size > reinterpret_cast<std::uintptr_t>(end_)) return allocateInNewChunk(size, align);
    next_ = reinterpret_cast<char*>(at + size);
    return reinterpret_cast<void*>(at);
  }
  void* allocateInNewChunk(std::size_t size, std::size_t align);
  char* newChunk(std::size_t atLeast);

  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t nextChunk_ = 0;  // size of the next ordinary chunk
  std::size_t held_ = 0;
};

}  // namespace wren::md

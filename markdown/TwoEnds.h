#pragma once
// Items 0 to n-1 shared by two threads: one takes them from the front, the other from the
// back, until they meet. Each thread keeps to one end of a document, so what one thread
// builds there is also read and released there by the same thread, which its allocator
// serves best.

#include <cstddef>
#include <mutex>
#include <optional>

namespace wren::md {

class TwoEnds {
 public:
  explicit TwoEnds(std::size_t count) : back_(count) {}

  std::optional<std::size_t> takeFront() {
    std::lock_guard lock(mutex_);
    if (front_ == back_) return std::nullopt;
    return front_++;
  }
  std::optional<std::size_t> takeBack() {
    std::lock_guard lock(mutex_);
    if (front_ == back_) return std::nullopt;
    return --back_;
  }
  // Leaves the rest untaken.
  void stop() {
    std::lock_guard lock(mutex_);
    back_ = front_;
  }
  // Once both have stopped taking: the first item taken from the back.
  std::size_t meeting() {
    std::lock_guard lock(mutex_);
    return front_;
  }

 private:
  std::mutex mutex_;
  std::size_t front_ = 0;
  std::size_t back_;
};

}  // namespace wren::md

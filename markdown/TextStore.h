#pragma once
// Byte storage for block text that cannot point into the parsed input: chunks that never
// move, so views into them stay valid until the store is cleared or destroyed.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace wren::md {

class TextStore {
 public:
  // Extends `view` by `bytes`. In place when `view` is the last thing stored and the chunk
  // has room; otherwise `view` is copied to fresh room first, so appending to one growing
  // view stays linear.
  void append(std::string_view& view, std::string_view bytes);

  // A stored copy of `bytes`.
  std::string_view store(std::string_view bytes) {
    std::string_view view;
    append(view, bytes);
    return view;
  }

  void clear();

 private:
  char* reserve(std::size_t size);

  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace wren::md

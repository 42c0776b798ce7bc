#pragma once
// The command line's output: pieces of text written straight to a file descriptor, many
// at a time, without first gathering them into one buffer.

#include <span>
#include <string>
#include <string_view>

namespace wren {

class DescriptorOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}

  // Writes all of `pieces`, in order. After a failure nothing more is written.
  void write(std::span<const std::string_view> pieces);
  void write(std::string_view text) { write(std::span<const std::string_view>(&text, 1)); }
  bool failed() const { return failed_; }
  // Why it failed, for a message.
  std::string error() const;

 private:
  int fd_;
  bool failed_ = false;
  int errno_ = 0;
};

}  // namespace wren

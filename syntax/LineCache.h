#pragma once
// What highlighting a line gave, kept per thread and definition: code blocks repeat lines
// (closing braces, imports, the same call in the next example), and the library's answer for
// a line depends only on the line's text and the state it starts in.

#include <KSyntaxHighlighting/State>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wren::syntax {

class LineCache {
 public:
  // Longer lines seldom come again and would cost the most memory.
  static constexpr std::size_t kMaxLineBytes = 256;

  struct Span {
    std::uint32_t start;  // bytes from the line's start
    std::uint32_t end;
    std::uint8_t style;
  };
  struct Entry {
    KSyntaxHighlighting::State before;
    KSyntaxHighlighting::State after;
    std::vector<Span> spans;
  };

  const Entry* find(std::string_view line, const KSyntaxHighlighting::State& before) const;
  void store(std::string_view line, const KSyntaxHighlighting::State& before, const KSyntaxHighlighting::State& after,
             const std::vector<Span>& spans);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view line) const { return std::hash<std::string_view>{}(line); }
  };

  std::unordered_map<std::string, std::vector<Entry>, Hash, std::equal_to<>> lines_;
  std::size_t entries_ = 0;
};

}  // namespace wren::syntax

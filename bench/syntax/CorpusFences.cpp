/*
 * Cuts a Markdown text into lines in one pass and collects what stands between an opening and a
 * closing fence. isFence measures a line; fencedBlocks keeps the opening fence's measurements to
 * decide which later line closes the block and how much indentation its content loses. The blocks
 * own copies of their text, so they outlive the string passed in.
 */
#include "bench/syntax/CorpusFences.h"

namespace wren::bench {

namespace {

struct Fence {
  std::size_t indent = 0;
  char mark = 0;
  std::size_t length = 0;
  std::string_view rest;  // after the fence characters
};

bool isFence(std::string_view line, Fence& fence) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i >= line.size() || (line[i] != '`' && line[i] != '~')) return false;
  const char mark = line[i];
  std::size_t end = i;
  while (end < line.size() && line[end] == mark) ++end;
  if (end - i < 3) return false;
  fence = {i, mark, end - i, line.substr(end)};
  // A backtick fence's info string holds no backtick.
  return mark != '`' || fence.rest.find('`') == std::string_view::npos;
}

// A carriage return goes only from the end, where CRLF text leaves one on each line.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<FencedBlock> fencedBlocks(std::string_view markdown) {
  std::vector<FencedBlock> blocks;
  bool inside = false;
  Fence open;
  FencedBlock block;
  std::size_t start = 0;
  while (start < markdown.size()) {
    std::size_t end = markdown.find('\n', start);
    if (end == std::string_view::npos) end = markdown.size();
    const std::string_view line = markdown.substr(start, end - start);
    // After a last line without a line feed this is one past the size, which ends the loop.
    start = end + 1;
    Fence fence;
    if (!inside) {
      if (isFence(line, fence)) {
        inside = true;
        open = fence;
        block = {std::string(trimmed(fence.rest)), {}};
      }
      continue;
    }
    // Inside a block opened with four backticks, a line of three is content, and so is "````cpp",
    // because a closing fence carries no info string.
    if (isFence(line, fence) && fence.mark == open.mark && fence.length >= open.length && trimmed(fence.rest).empty()) {
      blocks.push_back(std::move(block));
      inside = false;
      continue;
    }
    // With an opening fence indented by 2, a line with 4 spaces keeps 2 and a line with 1 loses
    // just that one.
    std::size_t strip = 0;
    while (strip < open.indent && strip < line.size() && line[strip] == ' ') ++strip;
    block.code.append(line.substr(strip));
    block.code.push_back('\n');
  }
  // A block left open runs to the end of the text and is kept.
  if (inside) blocks.push_back(std::move(block));
  return blocks;
}

}  // namespace wren::bench

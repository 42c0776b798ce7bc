#include "pdf/PdfMarks.h"

#include <charconv>
#include <optional>

namespace wren::pdf {

namespace {

std::vector<std::string_view> splitFields(std::string_view line, std::size_t most) {
  std::vector<std::string_view> fields;
  // Stops one short of `most`, so the last field keeps further tabs, as in a heading's text.
  while (fields.size() + 1 < most) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  fields.push_back(line);
  return fields;
}

std::optional<Mark> readMark(std::string_view text) {
  Mark mark = 0;
  if (text.size() != 6) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mark, 16);
  // The whole field must be hexadecimal: "00FF10" gives 65296, while "12G456" stops early and is
  // refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return mark;
}

}  // namespace

PageMarks readPageMarks(std::string_view text) {
  PageMarks marks;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    // A last line without a newline uses up the rest, which ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    const std::vector<std::string_view> fields = splitFields(line, 4);
    if (fields.size() < 3) continue;
    const std::optional<Mark> mark = readMark(fields[1]);
    if (!mark) continue;
    if (fields[0] == "L" && fields.size() == 3 && !fields[2].empty()) {
      marks.links.push_back({*mark, std::string(fields[2]), 0});
    } else if (fields[0] == "I" && fields.size() == 3) {
      if (const std::optional<Mark> target = readMark(fields[2])) marks.links.push_back({*mark, {}, *target});
    } else if (fields[0] == "H" && fields.size() == 4 && fields[2].size() == 1 && fields[2][0] >= '1' &&
               fields[2][0] <= '6') {
      marks.headings.push_back({*mark, fields[2][0] - '0', std::string(fields[3])});
    }
  }
  return marks;
}

}  // namespace wren::pdf

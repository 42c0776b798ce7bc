#pragma once
// What the page says about itself before it is printed. The reader paints a background of a
// colour of its own (a mark) behind each link, heading and link target for the print; the
// finishing step finds those backgrounds on the printed pages, which tells it where each
// one landed, and takes them out again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wren::pdf {

// A mark: the colour 0xRRGGBB painted behind one element.
using Mark = std::uint32_t;

struct MarkedLink {
  Mark mark = 0;
  std::string uri;  // where a link out of the document goes; empty for a place inside it
  Mark target = 0;  // the place inside the document, when `uri` is empty
};

struct MarkedHeading {
  Mark mark = 0;
  int level = 1;  // 1 to 6
  std::string title;
};

struct PageMarks {
  std::vector<MarkedLink> links;
  std::vector<MarkedHeading> headings;  // in document order
};

// Reads what the marking script answered: one record a line, fields split by tabs, marks
// as six hex digits:
//   L <mark> <uri>              a link out of the document
//   I <mark> <target mark>      a link to a place in it
//   H <mark> <level> <title>    a heading
// Lines that do not read so are skipped.
PageMarks readPageMarks(std::string_view text);

}  // namespace wren::pdf

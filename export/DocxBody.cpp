// Blocks to WordprocessingML paragraphs and tables. Nesting is expressed only through
// indentation and styles: every paragraph computes its own indent from the quote depth Q
// and the list level L.

#include <algorithm>
#include <memory>

#include "export/DocxBuilder.h"
#include "export/DocxText.h"
#include "math/Math.h"

namespace wren {

namespace {

std::string str(std::int64_t n) { return std::to_string(n); }

// Graphemes of the longest word of a cell, at most 40: a column narrower than its longest
// word splits that word across lines.
std::size_t longestWord(std::string_view text) {
  std::size_t longest = 0;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(" \t\n\r");
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = std::min(text.find_first_of(" \t\n\r"), text.size());
    longest = std::max(longest, graphemeCount(text.substr(0, end), 40));
    text.remove_prefix(end);
  }
  return longest;
}

// A table wider than the text area is narrowed. While every column can still hold its
// longest word, only the room beyond the words is shared out, in proportion; otherwise
// every column is scaled alike, none below 600.
void fitColumns(std::vector<std::int64_t>& widths, const std::vector<std::int64_t>& wordWidths,
                std::int64_t available) {
  std::int64_t total = 0;
  for (std::int64_t w : widths) total += w;
  if (available >= total) return;
  std::int64_t floorTotal = 0;
  std::int64_t spare = 0;  // the room beyond the words, over all columns
  for (std::size_t c = 0; c < widths.size(); ++c) {
    const std::int64_t floor = std::max<std::int64_t>(600, wordWidths[c]);
    floorTotal += floor;
    spare += std::max<std::int64_t>(0, widths[c] - floor);
  }
  if (floorTotal > available) {
    for (auto& w : widths) w = std::max<std::int64_t>(600, w * available / total);
    return;
  }
  for (std::size_t c = 0; c < widths.size(); ++c) {
    const std::int64_t floor = std::max<std::int64_t>(600, wordWidths[c]);
    const std::int64_t extra = std::max<std::int64_t>(0, widths[c] - floor);
    widths[c] = floor + (spare > 0 ? extra * (available - floorTotal) / spare : 0);
  }
}

}  // namespace

std::string DocxBuilder::paragraphProperties(int Q, int L, const char* style, std::string_view extra) const {
  std::string content;
  if (style) {
    content += "<w:pStyle w:val=\"";
    content += style;
    content += "\"/>";
  } else if (Q > 0) {
    content += "<w:pStyle w:val=\"Quote\"/>";
  } else if (L > 0) {
    content += "<w:pStyle w:val=\"ListParagraph\"/>";
  }
  std::string_view rest = extra;
  if (!alertBorder_.empty()) {
    // Borders and shading come after numbering in a paragraph's properties.
    const std::size_t numbering = rest.starts_with("<w:numPr>") ? rest.find("</w:numPr>") : std::string_view::npos;
    const std::size_t split = numbering == std::string_view::npos ? 0 : numbering + 10;
    content += rest.substr(0, split);
    content += alertBorder_;
    rest.remove_prefix(split);
  }
  content += rest;
  const std::int64_t indent = std::int64_t{L} * 720 + std::int64_t{Q} * 360;
  if (indent > 0 && extra.find("<w:ind") == std::string_view::npos)
    content += "<w:ind w:left=\"" + str(indent) + "\"/>";
  if (content.empty()) return {};
  return "<w:pPr>" + content + "</w:pPr>";
}

// Pending work of the block walk: a run of sibling blocks (the children of a quote, the
// rest of a list item) or the items of a list. An explicit stack instead of recursion keeps
// deeply nested documents from exhausting the call stack.
struct BlockFrame {
  md::Blocks blocks;
  const md::MarkdownList* list = nullptr;
  std::size_t next = 0;
  int Q = 0;
  int L = 0;
  std::shared_ptr<const DocxBuilder::ListLayout> layout;
  bool alert = false;
};

void DocxBuilder::appendBlock(const md::Block& root, int Q, int L, std::string& out) {
  std::vector<BlockFrame> stack;
  // Starts a block: containers become frames, everything else is written at once.
  auto start = [&](const md::Block& block, int q, int l) {
    if (block.kind == md::Block::Kind::blockQuote) {
      stack.push_back({block.children(), nullptr, 0, q + 1, l, nullptr});
    } else if (block.kind == md::Block::Kind::alert) {
      startAlert(block.alertKind(), out);
      stack.push_back({block.children(), nullptr, 0, q, l, nullptr, true});
    } else if (block.kind == md::Block::Kind::list) {
      auto layout = std::make_shared<const ListLayout>(startList(block.list(), q, l));
      stack.push_back({{}, &block.list(), 0, q, l, std::move(layout)});
    } else {
      appendLeafBlock(block, q, l, out);
    }
  };
  start(root, Q, L);
  while (!stack.empty()) {
    BlockFrame& frame = stack.back();
    const int q = frame.Q, l = frame.L;
    if (frame.list == nullptr) {
      if (frame.next == frame.blocks.size()) {
        if (frame.alert) alertBorder_.clear();
        stack.pop_back();
        continue;
      }
      start(frame.blocks[frame.next++], q, l);
      continue;
    }
    if (frame.next == frame.list->items.size()) {
      stack.pop_back();
      continue;
    }
    const md::MarkdownListItem& item = frame.list->items[frame.next++];
    const std::shared_ptr<const ListLayout> layout = frame.layout;
    const std::size_t used = appendItemHead(item, q, l, *layout, out);
    // The item's remaining blocks sit one level deeper; a first block that is not a
    // paragraph is among them, after the empty numbered paragraph.
    stack.push_back({item.blocks(), nullptr, used, q, l + 1, nullptr});
  }
}

void DocxBuilder::appendLeafBlock(const md::Block& block, int Q, int L, std::string& out) {
  using Kind = md::Block::Kind;
  switch (block.kind) {
    case Kind::paragraph:
      appendParagraph(block.inlines(), Q, L, out);
      break;
    case Kind::heading: {
      const std::string name = bookmarkName(slugger_.slug(md::plainText(block.inlines())));
      const std::string id = str(++bookmarkID_);
      out += "<w:p><w:pPr><w:pStyle w:val=\"Heading" + str(block.level()) + "\"/></w:pPr><w:bookmarkStart w:id=\"" +
             id + "\" w:name=\"" + name + "\"/>";
      appendRuns(block.inlines(), {}, out);
      out += "<w:bookmarkEnd w:id=\"" + id + "\"/></w:p>";
      break;
    }
    case Kind::code:
      if (options_.fencePicture && options_.embedPictures) {
        if (const std::optional<FencePicture> picture = options_.fencePicture(block.language(), block.text())) {
          out += "<w:p>";
          out += paragraphProperties(Q, L, nullptr, {});
          out += imageRun(picture->source, picture->alt, {});
          out += "</w:p>";
          break;
        }
      }
      appendCodeBlock(block.language(), block.text(), Q, L, out);
      break;
    case Kind::html:
      appendHTMLBlock(block.text(), Q, L, out);
      break;
    case Kind::table:
      appendTable(block.table(), Q, L, out);
      break;
    case Kind::math:
      out += "<w:p>";
      out += paragraphProperties(Q, L, nullptr, {});
      out += math::toOMML(math::parse(block.text()), math::Display::Block);
      out += "</w:p>";
      break;
    case Kind::thematicBreak:
      out += "<w:p><w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"C4CCD5\"/>"
             "</w:pBdr><w:spacing w:before=\"120\" w:after=\"240\"/></w:pPr></w:p>";
      break;
    case Kind::blockQuote:
    case Kind::alert:
    case Kind::list:
      appendBlock(block, Q, L, out);
      break;
  }
}

// Word sets a formula as display math only when it is alone in its paragraph, so a
// paragraph is cut around each "$$…$$" among its inlines; the line breaks next to a cut
// would only leave blank lines. Without such a formula the paragraph is written whole.
void DocxBuilder::appendParagraph(md::Inlines inlines, int Q, int L, std::string& out) {
  const std::string properties = paragraphProperties(Q, L, nullptr, {});
  const auto isBreak = [](const md::Inline& i) {
    return i.kind == md::Inline::Kind::softBreak || i.kind == md::Inline::Kind::hardBreak;
  };
  std::size_t from = 0;
  bool cut = false;
  const auto writeRuns = [&](std::size_t to) {
    std::size_t begin = from, end = to;
    if (cut) {
      while (begin < end && isBreak(inlines[begin])) ++begin;
      while (end > begin && isBreak(inlines[end - 1])) --end;
      if (begin == end) return;
    }
    out += "<w:p>";
    out += properties;
    appendRuns(md::Inlines(inlines.data() + begin, end - begin), {}, out);
    out += "</w:p>";
  };
  for (std::size_t k = 0; k < inlines.size(); ++k) {
    if (!inlines[k].displayMath()) continue;
    cut = true;
    writeRuns(k);
    out += "<w:p>";
    out += properties;
    out += math::toOMML(math::parse(inlines[k].text()), math::Display::Block);
    out += "</w:p>";
    from = k + 1;
  }
  writeRuns(inlines.size());
}

void DocxBuilder::appendCodeBlock(std::string_view language, std::string_view text, int Q, int L, std::string& out) {
  std::string_view code = text;
  if (!code.empty() && code.back() == '\n') code.remove_suffix(1);
  std::string runs;
  appendCodeRuns(language, code, runs);
  const std::string indent = "<w:ind w:left=\"" + str(std::int64_t{L} * 720 + std::int64_t{Q} * 360 + 120) +
                             "\" w:right=\"120\"/>";
  // Word and LibreOffice draw paragraphs of the same border and shading that follow each
  // other as one box: a small empty paragraph between two code blocks keeps them apart.
  if (lastCodeOut_ == &out && lastCodeEnd_ == out.size())
    out += "<w:p><w:pPr><w:pStyle w:val=\"TableSpacer\"/></w:pPr></w:p>";
  out += "<w:p>";
  out += paragraphProperties(Q, L, "SourceCode", indent);
  out += runs;
  out += "</w:p>";
  lastCodeOut_ = &out;
  lastCodeEnd_ = out.size();
}

void DocxBuilder::appendHTMLBlock(std::string_view html, int Q, int L, std::string& out) {
  const std::size_t first = html.find_first_not_of(" \t\n\r\v\f");
  if (first != std::string_view::npos && html.substr(first).starts_with("<!--")) return;
  std::string content;
  for (const std::string& source : imageSources(html)) content += imageRun(source, {}, {});
  if (const std::string text = htmlText(html); !text.empty()) content += textRun(text, {});
  if (content.empty()) return;
  out += "<w:p>";
  out += paragraphProperties(Q, L, nullptr, {});
  out += content;
  out += "</w:p>";
}

DocxBuilder::ListLayout DocxBuilder::startList(const md::MarkdownList& list, int Q, int L) {
  ListLayout layout;
  const int level = std::min(L, 8);
  // A bulleted task list shows boxes in place of bullets; an ordered one shows both.
  const bool numbered = list.ordered || std::any_of(list.items.begin(), list.items.end(),
                                                    [](const auto& item) { return !item.checked().has_value(); });
  if (numbered) {
    const std::string N = str(static_cast<std::int64_t>(numInstances_.size()) + 1);
    std::string num = "<w:num w:numId=\"" + N + "\"><w:abstractNumId w:val=\"" + (list.ordered ? "2" : "1") + "\"/>";
    if (list.ordered)
      num += "<w:lvlOverride w:ilvl=\"" + str(level) + "\"><w:startOverride w:val=\"" + str(list.start) +
             "\"/></w:lvlOverride>";
    num += "</w:num>";
    numInstances_.push_back(std::move(num));
    layout.ordered = list.ordered;
    layout.numberProperties =
        "<w:numPr><w:ilvl w:val=\"" + str(level) + "\"/><w:numId w:val=\"" + N + "\"/></w:numPr>";
  }
  layout.hanging =
      "<w:ind w:left=\"" + str((std::int64_t{L} + 1) * 720 + std::int64_t{Q} * 360) + "\" w:hanging=\"360\"/>";
  layout.firstStyle = Q > 0 ? "Quote" : "ListParagraph";
  if (!list.tight) {
    layout.spacing = "<w:spacing w:after=\"120\"/>";
    layout.contextual = "<w:contextualSpacing w:val=\"0\"/>";
  }
  return layout;
}

std::size_t DocxBuilder::appendItemHead(const md::MarkdownListItem& item, int Q, int L, const ListLayout& layout,
                                        std::string& out) {
  const md::Blocks blocks = item.blocks();
  if (blocks.empty()) {
    out += "<w:p>" + paragraphProperties(Q, L + 1, "ListParagraph", layout.numberProperties) + "</w:p>";
    return 0;
  }
  const md::Block& first = blocks.front();
  if (first.kind != md::Block::Kind::paragraph) {
    out += "<w:p>" + paragraphProperties(Q, L + 1, "ListParagraph", layout.numberProperties + layout.hanging) +
           "</w:p>";
    return 0;
  }
  std::string_view itemNumber = layout.numberProperties;
  const char* box = nullptr;
  if (const std::optional<bool> checked = item.checked()) {
    box = *checked ? "\u2612" : "\u2610";
    if (!layout.ordered) itemNumber = {};
  }
  out += "<w:p>";
  out += paragraphProperties(Q, L + 1, layout.firstStyle,
                             std::string(itemNumber) + layout.spacing + layout.hanging + layout.contextual);
  if (box) {
    out += "<w:r><w:t xml:space=\"preserve\">";
    out += box;
    out += " </w:t></w:r>";
  }
  appendRuns(first.inlines(), {}, out);
  out += "</w:p>";
  return 1;
}

void DocxBuilder::appendTable(const md::MarkdownTable& table, int Q, int L, std::string& out) {
  const std::size_t columns = std::max<std::size_t>(table.header.size(), 1);
  const std::int64_t T = std::int64_t{L} * 720 + std::int64_t{Q} * 360;
  const std::int64_t available = pageWidthTwips() - 2880 - T;

  std::vector<std::size_t> chars(columns, 0);
  // The room the longest word of each column takes; the header's are bold, so wider.
  std::vector<std::int64_t> wordWidths(columns, 0);
  auto measure = [&](md::TableRow cells, std::int64_t perCharacter) {
    for (std::size_t c = 0; c < cells.size() && c < columns; ++c) {
      const std::string text = md::plainText(cells[c]);
      chars[c] = std::max(chars[c], graphemeCount(text, 60));
      wordWidths[c] = std::max(wordWidths[c], static_cast<std::int64_t>(longestWord(text)) * perCharacter + 260);
    }
  };
  measure(table.header, 125);
  for (const auto& row : table.rows) measure(row, 115);

  std::vector<std::int64_t> widths(columns);
  for (std::size_t c = 0; c < columns; ++c)
    widths[c] = static_cast<std::int64_t>(std::max<std::size_t>(chars[c], 3)) * 115 + 260;
  fitColumns(widths, wordWidths, available);

  out += "<w:tbl><w:tblPr><w:tblStyle w:val=\"MarkdownTable\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>";
  if (T > 0) out += "<w:tblInd w:w=\"" + str(T) + "\" w:type=\"dxa\"/>";
  out += "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"0\" w:lastColumn=\"0\" "
         "w:noHBand=\"0\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
  for (std::int64_t w : widths) out += "<w:gridCol w:w=\"" + str(w) + "\"/>";
  out += "</w:tblGrid>";

  auto alignment = [&](std::size_t c) -> const char* {
    if (c >= table.alignments.size()) return "";
    switch (table.alignments[c]) {
      case md::TableAlignment::right: return "<w:jc w:val=\"right\"/>";
      case md::TableAlignment::center: return "<w:jc w:val=\"center\"/>";
      default: return "";
    }
  };
  const md::Inlines none;
  auto appendRow = [&](md::TableRow cells, bool header) {
    out += header ? "<w:tr><w:trPr><w:tblHeader/></w:trPr>" : "<w:tr>";
    for (std::size_t c = 0; c < columns; ++c) {
      out += "<w:tc><w:tcPr><w:tcW w:w=\"" + str(widths[c]) + "\" w:type=\"dxa\"/>";
      if (header) out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F1F3F5\"/>";
      out += "</w:tcPr><w:p><w:pPr><w:pStyle w:val=\"TableText\"/>";
      out += alignment(c);
      out += "</w:pPr>";
      RunStyle style;
      style.bold = header;
      appendRuns(c < cells.size() ? cells[c] : none, style, out);
      out += "</w:p></w:tc>";
    }
    out += "</w:tr>";
  };
  appendRow(table.header, true);
  for (const auto& row : table.rows) appendRow(row, false);
  out += "</w:tbl><w:p><w:pPr><w:pStyle w:val=\"TableSpacer\"/></w:pPr></w:p>";
}

}  // namespace wren

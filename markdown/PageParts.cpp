#include "markdown/PageParts.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "markdown/ByteClasses.h"
#include "markdown/FrontMatter.h"
#include "markdown/HTMLWriter.h"

namespace wren::md {

namespace {

// Parts of about this many top-level blocks: a few hundred on the longest pages. More,
// smaller parts cost the web view more than they spare it.
constexpr std::size_t kLeastBlocksPerPart = 64;
constexpr std::size_t kMostParts = 512;

// The page's height per byte of HTML, in the body's ems, measured on real documents.
constexpr double kEmsPerByte = 0.03;

bool isVoidElement(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kVoid = {"area", "base", "br",    "col",  "embed",  "hr",    "img",
                                                              "input", "link", "meta", "param", "source", "track", "wbr"};
  return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::size_t rawElementDepth(std::string_view html, std::size_t depth) {
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = html.substr(i);
    if (rest.starts_with("<!--")) {
      const std::size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    const bool closing = rest.size() > 1 && rest[1] == '/';
    std::size_t j = i + (closing ? 2 : 1);
    std::string name;
    while (j < html.size() && (isASCIILetter(static_cast<unsigned char>(html[j])) || isDigit(static_cast<unsigned char>(html[j])) || html[j] == '-'))
      name += lower(html[j++]);
    if (name.empty()) {  // "<!DOCTYPE", "<?x", or a lone "<"
      ++i;
      continue;
    }
    // The tag ends at the first ">" outside quoted attribute values.
    char quote = 0;
    while (j < html.size() && (quote != 0 || html[j] != '>')) {
      if (quote == 0 && (html[j] == '"' || html[j] == '\'')) quote = html[j];
      else if (html[j] == quote) quote = 0;
      ++j;
    }
    const bool selfClosing = j > 0 && j < html.size() && html[j - 1] == '/';
    if (closing) depth -= depth > 0 ? 1 : 0;
    else if (!selfClosing && !isVoidElement(name)) ++depth;
    i = j;
    // The text of these is not markup: its "<" opens nothing.
    if (!closing && !selfClosing && (name == "script" || name == "style" || name == "textarea" || name == "title")) {
      std::size_t end = i;
      while ((end = html.find("</", end)) != std::string_view::npos) {
        std::size_t k = 0;
        while (k < name.size() && end + 2 + k < html.size() && lower(html[end + 2 + k]) == name[k]) ++k;
        if (k == name.size()) break;
        end += 2;
      }
      if (end == std::string_view::npos) break;
      i = end;
    }
  }
  return depth;
}

std::vector<std::size_t> pagePartStarts(Blocks blocks) {
  std::vector<std::size_t> starts{0};
  const std::size_t perPart = std::max(kLeastBlocksPerPart, (blocks.size() + kMostParts - 1) / kMostParts);
  if (blocks.size() < 2 * perPart) return starts;
  std::size_t depth = 0;
  for (std::size_t k = 1; k < blocks.size(); ++k) {
    const Block& before = blocks[k - 1];
    if (before.kind == Block::Kind::html) depth = rawElementDepth(before.text(), depth);
    // A thematic break's bottom margin is the one larger than a heading's top margin, and
    // raw HTML may have any: the part boundary follows neither.
    const bool cuttable = blocks[k].kind == Block::Kind::heading && depth == 0 &&
                          before.kind != Block::Kind::html && before.kind != Block::Kind::thematicBreak;
    if (cuttable && k - starts.back() >= perPart) starts.push_back(k);
  }
  return starts;
}

std::string pagePartOpening(std::size_t bytes) {
  char opening[96];
  std::snprintf(opening, sizeof opening, "<div class=\"page-part\" style=\"contain-intrinsic-size: auto %.0fem\">\n",
                static_cast<double>(bytes) * kEmsPerByte);
  return opening;
}

namespace {

// A table long enough to take several parts: its rows are cut into runs.
bool isLongTable(const Block& block) {
  if (block.kind != Block::Kind::table) return false;
  const MarkdownTable& table = block.table();
  return table.rows.size() >= 64 && table.rows.size() * std::max<std::size_t>(table.header.size(), 1) >= 4096;
}

}  // namespace

struct PagePartWriter::State {
  State(const HTMLRenderer& renderer, const Markdown& document, std::size_t partBytes)
      : renderer(renderer), document(document), partBytes(std::max<std::size_t>(partBytes, 1)) {}

  const HTMLRenderer& renderer;
  const Markdown& document;
  const std::size_t partBytes;
  DocumentIds ids;
  std::size_t nextBlock = 0;
  std::size_t nextFootnote = 0;
  std::size_t nextRow = 0;  // of the long table at nextBlock, when part of it is written
  std::size_t depth = 0;    // of elements raw HTML left open
  bool started = false;
};

PagePartWriter::PagePartWriter(const HTMLRenderer& renderer, const Markdown& document, std::size_t partBytes)
    : state_(std::make_unique<State>(renderer, document, partBytes)) {}

PagePartWriter::~PagePartWriter() = default;

std::optional<PagePartWriter::Written> PagePartWriter::next() {
  State& s = *state_;
  const Blocks blocks = s.document.blocks();
  const List<Footnote> notes = s.document.footnotes();
  const bool first = !s.started;
  s.started = true;
  if (!first && s.nextBlock == blocks.size() && s.nextFootnote == notes.size()) return std::nullopt;

  Written out;
  PagePart& part = out.part;
  s.ids.noted = &part.ids;
  HTMLRenderer::Writer writer(s.renderer, s.partBytes + s.partBytes / 2, &s.ids);
  part.firstBlock = part.endBlock = static_cast<std::uint32_t>(s.nextBlock);
  part.firstFootnote = part.endFootnote = static_cast<std::uint32_t>(s.nextFootnote);
  if (first) {
    if (const FrontMatter* front = s.document.frontMatter()) {
      writer.frontMatter(*front);
      part.frontMatter = true;
    }
  }
  if (s.nextBlock < blocks.size()) {
    while (s.nextBlock < blocks.size()) {
      if (s.depth == 0 && isLongTable(blocks[s.nextBlock])) {
        if (s.nextBlock > part.firstBlock) break;  // the table's rows begin a part
        const MarkdownTable& table = blocks[s.nextBlock].table();
        part.firstRow = static_cast<std::uint32_t>(s.nextRow);
        writer.tableRunOpen(table, s.nextRow > 0);
        do {
          writer.tableRow(table, s.nextRow++);
        } while (s.nextRow < table.rows.size() && writer.size() < s.partBytes);
        writer.tableRunClose();
        part.endRow = static_cast<std::uint32_t>(s.nextRow);
        part.endBlock = static_cast<std::uint32_t>(s.nextBlock + 1);
        if (s.nextRow == table.rows.size()) {
          ++s.nextBlock;
          s.nextRow = 0;
        }
        s.ids.noted = nullptr;
        part.bytes = writer.size();
        out.html = writer.take();
        return out;
      }
      const Block& block = blocks[s.nextBlock++];
      writer.blocks(std::span<const Block>(&block, 1));
      if (block.kind == Block::Kind::html) s.depth = rawElementDepth(block.text(), s.depth);
      if (s.nextBlock == blocks.size() || s.depth != 0 || writer.size() < s.partBytes) continue;
      // As on a page of one piece, the space above a heading is the heading's own; after a
      // thematic break or raw HTML it may be more, so the cut waits for the next heading.
      const Block& next = blocks[s.nextBlock];
      const bool beforeHeading = next.kind == Block::Kind::heading && block.kind != Block::Kind::html &&
                                 block.kind != Block::Kind::thematicBreak;
      if (beforeHeading || writer.size() >= 4 * s.partBytes) break;
    }
    part.endBlock = static_cast<std::uint32_t>(s.nextBlock);
  } else {
    // Footnotes, as many as make a part.
    const std::size_t begin = s.nextFootnote;
    while (s.nextFootnote < notes.size() && (s.nextFootnote == begin || writer.size() < s.partBytes)) {
      ++s.nextFootnote;
      // Each note is written with its list's opening in this part, so the size is known
      // as they go; the part is written again below in one piece.
      writer.footnotes(List<Footnote>(notes.data() + s.nextFootnote - 1, 1), true);
    }
    part.endFootnote = static_cast<std::uint32_t>(s.nextFootnote);
    s.ids.noted = nullptr;
    out.html = renderPagePart(s.renderer, s.document, part);
    part.bytes = out.html.size();
    return out;
  }
  s.ids.noted = nullptr;
  part.bytes = writer.size();
  out.html = writer.take();
  return out;
}

std::string renderPagePart(const HTMLRenderer& renderer, const Markdown& document, const PagePart& part) {
  DocumentIds ids;
  ids.given = &part.ids;
  HTMLRenderer::Writer writer(renderer, part.bytes + 64, &ids);
  if (part.frontMatter)
    if (const FrontMatter* front = document.frontMatter()) writer.frontMatter(*front);
  if (part.holdsFootnotes()) {
    const List<Footnote> notes = document.footnotes();
    writer.footnotes(List<Footnote>(notes.data() + part.firstFootnote, part.endFootnote - part.firstFootnote),
                     part.firstFootnote > 0);
  } else if (part.holdsTableRows()) {
    const MarkdownTable& table = document.blocks()[part.firstBlock].table();
    writer.tableRunOpen(table, part.firstRow > 0);
    for (std::size_t r = part.firstRow; r < part.endRow; ++r) writer.tableRow(table, r);
    writer.tableRunClose();
  } else {
    const Blocks blocks = document.blocks();
    writer.blocks(std::span<const Block>(blocks.data() + part.firstBlock, part.endBlock - part.firstBlock));
  }
  return writer.take();
}

}  // namespace wren::md

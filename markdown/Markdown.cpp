#include <algorithm>
#include <cstdint>
#include <exception>
#include <future>
#include <unordered_set>

#include "markdown/BlockConverter.h"
#include "markdown/BlockRuns.h"
#include "markdown/FootnoteNumbers.h"
#include "markdown/HelperThread.h"
#include "markdown/InlineParser.h"
#include "markdown/MarkdownParse.h"
#include "markdown/TwoEnds.h"

namespace wren::md {

namespace {

// From this size on, a document's block structure is parsed in runs and its top-level
// blocks are converted by two threads: inline parsing is most of the work, and the
// blocks depend on each other only through footnote numbers, which are fixed afterwards.
constexpr std::size_t kParallelFromBytes = 256 * 1024;

// A run of top-level blocks converted apart from the rest, into its place in the result.
struct Piece {
  std::span<BlockNode* const> nodes;
  std::span<Block> blocks;
  std::vector<std::string> footnoteOrder;  // labels first referenced here, numbered from 1 here
};

// Where each top-level block starts in the text, read off its first leaf whose bytes are
// a view of the text (a leaf whose lines were joined holds a copy); a block without one
// is counted with the block before. The last entry is the end of the text.
std::vector<std::size_t> blockStarts(std::string_view text, std::span<BlockNode* const> nodes) {
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  std::vector<std::size_t> starts(nodes.size() + 1);
  std::size_t last = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const BlockNode* node = nodes[i];
    while (node->content.empty() && !node->children.empty()) node = node->children.front();
    const std::size_t at = reinterpret_cast<std::uintptr_t>(node->content.data()) - begin;
    if (at < text.size() && at > last) last = at;
    starts[i] = last;
  }
  starts[nodes.size()] = text.size();
  return starts;
}

// Small pieces, taken from both ends by the two threads, so neither waits long for the
// other however the work is spread over the document. A block's work follows its size,
// so pieces hold about equal numbers of bytes: cut by block count, a piece of long lists
// took ten times the median. `blocks` is sized to hold them all.
std::vector<Piece> cutIntoPieces(std::string_view text, std::span<BlockNode* const> nodes, Blocks& blocks) {
  constexpr std::size_t kPieces = 128;
  const std::vector<std::size_t> starts = blockStarts(text, nodes);
  const std::size_t bytesPerPiece = text.size() / kPieces + 1;
  std::vector<Piece> pieces;
  std::vector<std::size_t> counts;
  std::size_t total = 0;
  for (std::size_t at = 0; at < nodes.size();) {
    std::size_t end = at + 1;
    while (end < nodes.size() && starts[end + 1] - starts[at] <= bytesPerPiece) ++end;
    pieces.push_back({nodes.subspan(at, end - at), {}, {}});
    total += counts.emplace_back(BlockConverter::countBlocks(pieces.back().nodes));
    at = end;
  }
  blocks.resize(total);
  std::size_t used = 0;
  for (std::size_t k = 0; k < pieces.size(); used += counts[k++])
    pieces[k].blocks = std::span<Block>(blocks).subspan(used, counts[k]);
  return pieces;
}

void convertPiece(Piece& piece, BlockConverter& converter, InlineParser& parser) {
  converter.convert(piece.nodes, piece.blocks);
  piece.footnoteOrder = parser.takeFootnoteOrder();
}

bool isIdentity(const std::vector<int>& numbers) {
  for (std::size_t k = 0; k < numbers.size(); ++k)
    if (numbers[k] != static_cast<int>(k + 1)) return false;
  return true;
}

}  // namespace

Markdown Markdown::parse(std::string_view text) { return parseMarkdown(text, kParallelFromBytes); }

Markdown parseMarkdown(std::string_view text, std::size_t parallelFromBytes) {
  const bool parallel = text.size() >= parallelFromBytes && HelperThread::allowed();

  ParsedBlocks blocks = parseBlocks(text, parallel);

  std::unordered_set<std::string> footnoteLabels;
  footnoteLabels.reserve(blocks.footnotes.size());
  for (const auto& entry : blocks.footnotes) footnoteLabels.insert(entry.first);

  InlineParser inlineParser(blocks.references, footnoteLabels);
  BlockConverter converter(inlineParser);

  Markdown result;
  const std::span<BlockNode* const> nodes(blocks.topLevel);
  if (!parallel || nodes.size() < 2) {
    result.blocks = converter.convert(nodes);
  } else {
    std::vector<Piece> pieces = cutIntoPieces(text, nodes, result.blocks);
    TwoEnds ends(pieces.size());
    InlineParser helperParser(blocks.references, footnoteLabels);
    std::future<void> helperDone = HelperThread::instance().run([&] {
      BlockConverter helperConverter(helperParser);
      while (const auto k = ends.takeBack()) convertPiece(pieces[*k], helperConverter, helperParser);
    });
    try {
      while (const auto k = ends.takeFront()) convertPiece(pieces[*k], converter, inlineParser);
    } catch (...) {
      ends.stop();
      helperDone.wait();  // the job refers to this frame
      throw;
    }
    helperDone.get();  // rethrows what the job threw
    // Footnotes numbered as if the pieces had been read one after the other.
    for (Piece& piece : pieces) {
      const std::vector<int> numbers = inlineParser.continueFootnotes(piece.footnoteOrder);
      if (!isIdentity(numbers)) renumberFootnoteReferences(piece.blocks, numbers);
    }
  }

  // Converting a footnote can reference further footnotes, which the inline parser
  // appends to the same order list: re-read its length at every step.
  for (std::size_t i = 0; i < inlineParser.footnoteOrder().size(); ++i) {
    const std::string label = inlineParser.footnoteOrder()[i];
    const auto definition = blocks.footnotes.find(label);
    if (definition == blocks.footnotes.end()) continue;
    result.footnotes.push_back({static_cast<int>(i + 1), converter.convert(definition->second->children)});
  }
  return result;
}

}  // namespace wren::md

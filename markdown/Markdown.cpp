#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <unordered_set>

#include "markdown/BlockConverter.h"
#include "markdown/BlockParser.h"
#include "markdown/FootnoteNumbers.h"
#include "markdown/HelperThread.h"
#include "markdown/InlineParser.h"
#include "markdown/MarkdownParse.h"

namespace wren::md {

namespace {

// From this size on, a document's top-level blocks are converted by two threads: inline
// parsing is most of the work, and the blocks depend on each other only through
// footnote numbers, which are fixed afterwards.
constexpr std::size_t kParallelFromBytes = 256 * 1024;

// A run of top-level blocks converted apart from the rest.
struct Piece {
  std::span<BlockNode* const> nodes;
  Blocks blocks;
  std::vector<std::string> footnoteOrder;  // labels first referenced here, numbered from 1 here
};

// Small pieces, taken in turn by both threads, so neither waits long for the other
// however the work is spread over the document.
std::vector<Piece> cutIntoPieces(std::span<BlockNode* const> nodes) {
  constexpr std::size_t kPieces = 64;
  const std::size_t size = (nodes.size() + kPieces - 1) / kPieces;
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < nodes.size(); at += size)
    pieces.push_back({nodes.subspan(at, std::min(size, nodes.size() - at)), {}, {}});
  return pieces;
}

void convertPieces(std::vector<Piece>& pieces, std::atomic<std::size_t>& next, InlineParser& parser) {
  BlockConverter converter(parser);
  for (std::size_t k; (k = next.fetch_add(1)) < pieces.size();) {
    pieces[k].blocks = converter.convert(pieces[k].nodes);
    pieces[k].footnoteOrder = parser.takeFootnoteOrder();
  }
}

bool isIdentity(const std::vector<int>& numbers) {
  for (std::size_t k = 0; k < numbers.size(); ++k)
    if (numbers[k] != static_cast<int>(k + 1)) return false;
  return true;
}

}  // namespace

Markdown Markdown::parse(std::string_view text) { return parseMarkdown(text, kParallelFromBytes); }

Markdown parseMarkdown(std::string_view text, std::size_t parallelFromBytes) {
  BlockParser blockParser;
  BlockNode* doc = blockParser.parse(text);

  std::unordered_set<std::string> footnoteLabels;
  footnoteLabels.reserve(blockParser.footnotes.size());
  for (const auto& entry : blockParser.footnotes) footnoteLabels.insert(entry.first);

  InlineParser inlineParser(blockParser.references, footnoteLabels);
  BlockConverter converter(inlineParser);

  Markdown result;
  const std::span<BlockNode* const> nodes = BlockConverter::span(doc->children);
  if (text.size() < parallelFromBytes || nodes.size() < 2) {
    result.blocks = converter.convert(nodes);
  } else {
    std::vector<Piece> pieces = cutIntoPieces(nodes);
    std::atomic<std::size_t> next = 0;
    InlineParser helperParser(blockParser.references, footnoteLabels);
    std::future<void> helperDone =
        HelperThread::instance().run([&] { convertPieces(pieces, next, helperParser); });
    try {
      convertPieces(pieces, next, inlineParser);
    } catch (...) {
      next = pieces.size();
      helperDone.wait();  // the job refers to this frame
      throw;
    }
    helperDone.get();  // rethrows what the job threw
    // Footnotes numbered as if the pieces had been read one after the other.
    std::size_t count = 0;
    for (const Piece& piece : pieces) count += piece.blocks.size();
    result.blocks.reserve(count);
    for (Piece& piece : pieces) {
      const std::vector<int> numbers = inlineParser.continueFootnotes(piece.footnoteOrder);
      if (!isIdentity(numbers)) renumberFootnoteReferences(piece.blocks, numbers);
      for (Block& b : piece.blocks) result.blocks.push_back(std::move(b));
    }
  }

  // Converting a footnote can reference further footnotes, which the inline parser
  // appends to the same order list: re-read its length at every step.
  for (std::size_t i = 0; i < inlineParser.footnoteOrder().size(); ++i) {
    const std::string label = inlineParser.footnoteOrder()[i];
    const auto definition = blockParser.footnotes.find(label);
    if (definition == blockParser.footnotes.end()) continue;
    result.footnotes.push_back({static_cast<int>(i + 1), converter.convert(definition->second->children)});
  }
  return result;
}

}  // namespace wren::md

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <memory>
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

// A run of top-level blocks converted apart from the rest, into its place in the result.
struct Piece {
  std::span<BlockNode* const> nodes;
  std::span<Block> blocks;
  std::vector<std::string> footnoteOrder;  // labels first referenced here, numbered from 1 here
};

// Small pieces, taken in turn by both threads, so neither waits long for the other
// however the work is spread over the document. `blocks` has room for all of them.
std::vector<Piece> cutIntoPieces(std::span<BlockNode* const> nodes, Blocks& blocks) {
  constexpr std::size_t kPieces = 64;
  const std::size_t size = (nodes.size() + kPieces - 1) / kPieces;
  std::vector<Piece> pieces;
  std::size_t used = 0;
  for (std::size_t at = 0; at < nodes.size(); at += size) {
    const std::span<BlockNode* const> run = nodes.subspan(at, std::min(size, nodes.size() - at));
    const std::size_t count = BlockConverter::countBlocks(run);
    pieces.push_back({run, std::span<Block>(blocks).subspan(used, count), {}});
    used += count;
  }
  return pieces;
}

void convertPieces(std::vector<Piece>& pieces, std::atomic<std::size_t>& next, InlineParser& parser) {
  BlockConverter converter(parser);
  for (std::size_t k; (k = next.fetch_add(1)) < pieces.size();) {
    converter.convert(pieces[k].nodes, pieces[k].blocks);
    pieces[k].footnoteOrder = parser.takeFootnoteOrder();
  }
}

// Where a second block parser can start: the start of an unindented line after a blank
// one, beginning with a letter or '#', near the middle of the text. Such a line closes
// every open block except fenced code and HTML, which the first parser checks for.
const char* findBlockSplit(std::string_view text) {
  const std::size_t from = text.size() / 2;
  const std::size_t until = from + text.size() / 4;
  for (std::size_t at = text.find("\n\n", from); at != std::string_view::npos && at < until;
       at = text.find("\n\n", at + 1)) {
    if (at + 2 >= text.size()) break;
    const auto c = static_cast<unsigned char>(text[at + 2]);
    if (c == '#' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return text.data() + at + 2;
  }
  return nullptr;
}

// Waits for a helper's job before leaving a frame it refers to, however it is left.
class WaitForJob {
 public:
  explicit WaitForJob(std::future<void>& job) : job_(job) {}
  WaitForJob(const WaitForJob&) = delete;
  WaitForJob& operator=(const WaitForJob&) = delete;
  ~WaitForJob() {
    if (job_.valid()) job_.wait();
  }

 private:
  std::future<void>& job_;
};

bool isIdentity(const std::vector<int>& numbers) {
  for (std::size_t k = 0; k < numbers.size(); ++k)
    if (numbers[k] != static_cast<int>(k + 1)) return false;
  return true;
}

}  // namespace

Markdown Markdown::parse(std::string_view text) { return parseMarkdown(text, kParallelFromBytes); }

Markdown parseMarkdown(std::string_view text, std::size_t parallelFromBytes) {
  const bool parallel = text.size() >= parallelFromBytes;

  // Large texts: the helper thread parses the blocks of the second half meanwhile; its
  // result is used when this parser can stop where that half starts.
  BlockParser blockParser;
  std::unique_ptr<BlockParser> restParser;
  BlockNode* restDoc = nullptr;
  std::future<void> restDone;
  WaitForJob waitForRest(restDone);
  const char* const split = parallel ? findBlockSplit(text) : nullptr;
  if (split != nullptr) {
    restParser = std::make_unique<BlockParser>();
    const std::string_view rest(split, static_cast<std::size_t>(text.data() + text.size() - split));
    restDone = HelperThread::instance().run([&parser = *restParser, &restDoc, rest] { restDoc = parser.parse(rest); });
  }
  BlockNode* doc = blockParser.parse(text, split);
  std::vector<BlockNode*> topLevel(doc->children.begin(), doc->children.end());
  if (split != nullptr) {
    restDone.get();  // rethrows what the job threw
    if (blockParser.stoppedEarly()) {
      topLevel.insert(topLevel.end(), restDoc->children.begin(), restDoc->children.end());
      // The first definition of a label wins, and the first half's come first.
      for (auto& [label, reference] : restParser->references)
        blockParser.references.try_emplace(label, std::move(reference));
      for (const auto& [label, node] : restParser->footnotes) blockParser.footnotes.try_emplace(label, node);
    }
  }

  std::unordered_set<std::string> footnoteLabels;
  footnoteLabels.reserve(blockParser.footnotes.size());
  for (const auto& entry : blockParser.footnotes) footnoteLabels.insert(entry.first);

  InlineParser inlineParser(blockParser.references, footnoteLabels);
  BlockConverter converter(inlineParser);

  Markdown result;
  const std::span<BlockNode* const> nodes(topLevel);
  if (!parallel || nodes.size() < 2) {
    result.blocks = converter.convert(nodes);
  } else {
    result.blocks.resize(BlockConverter::countBlocks(nodes));
    std::vector<Piece> pieces = cutIntoPieces(nodes, result.blocks);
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
    for (Piece& piece : pieces) {
      const std::vector<int> numbers = inlineParser.continueFootnotes(piece.footnoteOrder);
      if (!isIdentity(numbers)) renumberFootnoteReferences(piece.blocks, numbers);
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

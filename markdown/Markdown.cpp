#include <algorithm>
#include <future>
#include <unordered_map>

#include "markdown/BlockRuns.h"
#include "markdown/FootnoteNumbers.h"
#include "markdown/FrontMatter.h"
#include "markdown/HelperThread.h"
#include "markdown/MarkdownParse.h"
#include "markdown/ModelAccess.h"
#include "markdown/TwoEnds.h"

namespace wren::md {

namespace {

// From this size on, a document is parsed in runs by two threads: inline parsing is most
// of the work, and runs depend on each other only through definitions, settled afterwards.
constexpr std::size_t kParallelFromBytes = 256 * 1024;

// The definitions of the whole text: the first of each label, in text order.
struct Definitions {
  ReferenceMap references;
  FootnoteLabels footnoteLabels;
};

Definitions gather(std::span<const std::unique_ptr<DocumentRun>> runs) {
  Definitions all;
  for (const auto& run : runs) {
    for (auto& [label, reference] : run->references()) all.references.try_emplace(label, std::move(reference));
    all.footnoteLabels.insert(run->footnoteLabels().begin(), run->footnoteLabels().end());
  }
  return all;
}

// Leaves that missed a label are parsed again, each by its own run, on two threads when
// there are several runs.
void settle(std::span<const std::unique_ptr<DocumentRun>> runs, const ReferenceMap& references,
            const FootnoteLabels& footnoteLabels) {
  if (runs.size() == 1) {
    runs.front()->settle(references, footnoteLabels);
    return;
  }
  TwoEnds ends(runs.size());
  std::future<void> helperDone = HelperThread::instance().run([&] {
    while (const auto k = ends.takeBack()) runs[*k]->settle(references, footnoteLabels);
  });
  try {
    while (const auto k = ends.takeFront()) runs[*k]->settle(references, footnoteLabels);
  } catch (...) {
    ends.stop();
    helperDone.wait();  // the job refers to this frame
    throw;
  }
  helperDone.get();  // rethrows what the job threw
}

// The runs' heading (or top-level block) lines, counted from 0 in the whole source: a run
// counts from 1 at its own start, which lies after all the lines of the runs before it.
List<std::uint32_t> collectLines(const std::vector<std::unique_ptr<DocumentRun>>& runs, std::string_view text,
                                 std::uint32_t firstLine, Arena& arena,
                                 const std::vector<std::uint32_t>& (DocumentRun::*linesOf)() const) {
  std::size_t count = 0;
  for (const auto& run : runs) count += ((*run).*linesOf)().size();
  if (count == 0) return {};
  std::uint32_t* lines = arena.allocate<std::uint32_t>(count);
  std::uint32_t* at = lines;
  std::uint32_t runFirstLine = firstLine;
  const char* counted = text.data();
  for (const auto& run : runs) {
    runFirstLine += static_cast<std::uint32_t>(std::count(counted, run->start(), '\n'));
    counted = run->start();
    for (const std::uint32_t line : ((*run).*linesOf)()) *at++ = runFirstLine + line - 1;
  }
  return List<std::uint32_t>(lines, count);
}

}  // namespace

Markdown Markdown::parse(std::string_view text) { return parseMarkdown(text, kParallelFromBytes); }

Markdown Markdown::parse(std::shared_ptr<const std::string> text) {
  const std::string_view view = *text;
  return parseMarkdown(view, std::move(text), kParallelFromBytes);
}

Markdown Markdown::parse(std::string_view text, std::shared_ptr<const void> owner) {
  return parseMarkdown(text, std::move(owner), kParallelFromBytes);
}

Markdown parseMarkdown(std::string_view text, std::size_t parallelFromBytes) {
  // The document keeps its own copy of the text, in a shared block of its own.
  auto copy = std::make_shared<const std::string>(text);
  const std::string_view view = *copy;
  return parseMarkdown(view, std::move(copy), parallelFromBytes);
}

Markdown parseMarkdown(std::string_view source, std::shared_ptr<const void> owner, std::size_t parallelFromBytes) {
  // A YAML block that opens the file is its metadata; the Markdown starts after it.
  std::optional<FrontMatter> frontMatter = source.starts_with("---") ? readFrontMatter(source) : std::nullopt;
  const std::string_view text = frontMatter ? source.substr(frontMatter->byteLength) : source;
  const bool parallel = text.size() >= parallelFromBytes && HelperThread::allowed();
  std::vector<std::unique_ptr<DocumentRun>> runs = parseRuns(text, parallel);

  // The first run looked its own definitions up as it went; the others found none yet.
  if (runs.size() == 1) {
    DocumentRun& run = *runs.front();
    settle(runs, run.references(), run.footnoteLabels());
  } else {
    const Definitions all = gather(runs);
    settle(runs, all.references, all.footnoteLabels);
  }
  auto storage = std::make_shared<DocumentStorage>();
  storage->source = std::move(owner);
  const std::uint32_t firstLine = frontMatter ? static_cast<std::uint32_t>(frontMatter->lineCount) : 0;
  storage->frontMatter = std::move(frontMatter);
  Arena& arena = storage->arena;
  std::size_t topLevelCount = 0;
  bool footnoteReferences = false;
  for (const auto& run : runs) {
    for (const Blocks& blocks : run->topLevel) topLevelCount += blocks.size();
    footnoteReferences = footnoteReferences || run->footnoteReferences() > 0;
  }
  Block* const topLevel = arena.allocate<Block>(topLevelCount);
  Block* at = topLevel;
  std::vector<RunBlocks> parts;
  for (const auto& run : runs) {
    for (const Blocks& blocks : run->topLevel) {
      parts.push_back({Blocks(at, blocks.size()), run.get()});
      at = std::copy(blocks.begin(), blocks.end(), at);
    }
  }

  List<Footnote> footnotes;
  if (footnoteReferences) {
    std::unordered_map<std::string_view, RunBlocks> definitions;
    for (const auto& run : runs)
      for (const auto& [label, blocks] : run->footnotes) definitions.try_emplace(label, RunBlocks{blocks, run.get()});
    footnotes = numberFootnotes(parts, definitions, arena);
  }
  const List<std::uint32_t> headingLines = collectLines(runs, text, firstLine, arena, &DocumentRun::headingLines);
  const List<std::uint32_t> blockLines = collectLines(runs, text, firstLine, arena, &DocumentRun::blockLines);
  for (const auto& run : runs) arena.adopt(std::move(run->arena));
  runs.clear();
  Markdown document = ModelAccess::document(Blocks(topLevel, topLevelCount), footnotes, std::move(storage));
  ModelAccess::setHeadingLines(document, headingLines);
  ModelAccess::setBlockLines(document, blockLines);
  return document;
}

}  // namespace wren::md

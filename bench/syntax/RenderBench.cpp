// The benchmark corpus (bench/make-corpus.sh writes build/corpus.md) rendered to HTML with
// and without highlighted code: what the syntax module costs a page. Parsed once; each
// iteration renders the whole document as the preview does (two threads where it can).
// The first iterations of the highlighted case include loading the module and its
// definitions on each thread.
//
//   render_bench [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "highlight/PageCodeHighlighter.h"
#include "markdown/HTMLRenderer.h"

namespace {

const wren::md::Markdown& corpus() {
  static const wren::md::Markdown document = [] {
    std::ifstream in(WREN_SOURCE_DIR "/build/corpus.md", std::ios::binary);
    if (!in) {
      std::cerr << "render_bench: no build/corpus.md; run bench/make-corpus.sh first\n";
      std::exit(1);
    }
    std::stringstream text;
    text << in.rdbuf();
    return wren::md::Markdown::parse(text.str());
  }();
  return document;
}

// Fenced blocks of the corpus, and those with a language word.
void countFences(benchmark::State& state) {
  std::size_t fences = 0, named = 0;
  std::vector<wren::md::Blocks> pending = {corpus().blocks()};
  while (!pending.empty()) {
    const wren::md::Blocks blocks = pending.back();
    pending.pop_back();
    for (const wren::md::Block& block : blocks) {
      if (block.kind == wren::md::Block::Kind::code) {
        ++fences;
        named += !block.language().empty();
      }
      if (!block.children().empty()) pending.push_back(block.children());
      for (const auto& item : block.list().items) pending.push_back(item.blocks());
    }
  }
  state.counters["code_blocks"] = static_cast<double>(fences);
  state.counters["with_language"] = static_cast<double>(named);
}

void BM_RenderCorpus(benchmark::State& state) {
  const bool highlighted = state.range(0) != 0;
  wren::md::HTMLRenderer renderer({}, highlighted ? wren::pageCodeHighlighter() : nullptr);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string page = renderer.render(corpus());
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.SetLabel(highlighted ? "highlighted" : "plain");
  state.counters["page_MB"] = static_cast<double>(bytes) / 1e6;
  countFences(state);
}
BENCHMARK(BM_RenderCorpus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();

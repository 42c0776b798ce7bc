// Block parsing alone (no inline parsing, no rendering): throughput on the corpus, and
// growth on deep and long block structures (each shape at n and 8n; linear work shows
// about 8x time).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "markdown/BlockParser.h"

namespace {

using wren::md::BlockParser;

void parseBlocks(benchmark::State& state, const std::string& input) {
  for (auto _ : state) {
    // A new parser for each iteration, so that no state carries over from the last run; building
    // and destroying it counts in the time.
    BlockParser parser;
    benchmark::DoNotOptimize(parser.parse(input));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

void BM_BlockParseCorpus(benchmark::State& state) {
  const char* path = std::getenv("WREN_BENCH_CORPUS");
  std::ifstream file(path ? path : WREN_SOURCE_DIR "/build/corpus.md", std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as no characters, so this one test covers a missing corpus
  // as well as an empty one.
  if (input.empty()) {
    state.SkipWithError("no corpus: run bench/make-corpus.sh or set WREN_BENCH_CORPUS");
    return;
  }
  parseBlocks(state, input);
}
BENCHMARK(BM_BlockParseCorpus)->Unit(benchmark::kMillisecond);

std::string repeat(std::string_view piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

struct BlockShape {
  const char* name;
  std::function<std::string(int)> make;
};

// Each entry turns n into one input. With n = 3, break_markers gives "- - - x", which looks like a
// thematic break until the final x, and quotes_one_line gives "> > > x". tag_attributes never
// closes its tag.
const BlockShape kBlockShapes[] = {
    {"quotes_one_line", [](int n) { return repeat("> ", n) + "x\n"; }},
    {"items_one_line", [](int n) { return repeat("- ", n) + "x\n"; }},
    {"items_then_blank_lines", [](int n) { return repeat("- ", n) + "x\n" + std::string(static_cast<std::size_t>(n), '\n'); }},
    {"fence_in_items_then_blank_lines", [](int n) { return repeat("1. ", n) + "```\n" + repeat(" \n", n); }},
    {"break_markers", [](int n) { return repeat("- ", n) + "x"; }},
    {"footnote_definitions", [](int n) {
       std::string s;
       for (int i = 0; i < n; ++i) s += "[^" + std::to_string(i) + "]: note\n";
       return s;
     }},
    {"reference_definitions", [](int n) {
       std::string s;
       for (int i = 0; i < n; ++i) s += "[r" + std::to_string(i) + "]: /u\n";
       return s;
     }},
    {"table_rows", [](int n) { return "| a | b |\n|---|---|\n" + repeat("| c | d \\| e |\n", n); }},
    {"tag_attributes", [](int n) { return "<a" + repeat(" b=c", n); }},
};

// Registers two benchmarks for each shape, such as BM_BlockParse/table_rows/10000 and
// BM_BlockParse/table_rows/80000. The inputs are built here, once, so their making is outside the
// timed loops.
void registerBlockShapes() {
  for (const BlockShape& shape : kBlockShapes) {
    for (const int n : {10000, 80000}) {
      // The lambda captures this string by copy, because it runs long after the loop variable is
      // gone.
      const std::string input = shape.make(n);
      benchmark::RegisterBenchmark((std::string("BM_BlockParse/") + shape.name + "/" + std::to_string(n)).c_str(),
                                   [input](benchmark::State& state) { parseBlocks(state, input); })
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// The comma expression runs the registration during static initialisation, before main. It must
// stay below kBlockShapes: objects of one translation unit are initialised in order of definition,
// and the table holds std::function objects that must exist first.
const bool kBlockShapesRegistered = (registerBlockShapes(), true);

}  // namespace

// Highlighting the fenced code of the benchmark corpus (bench/make-corpus.sh writes
// build/corpus.md): what coloured code adds to rendering the corpus. Every block whose info
// string has a first word is highlighted as the renderer would, plain-text words and unknown
// languages included (they cost a look-up).
//
// The module keeps, per thread, the definitions it loaded and what each line gave; each
// benchmark says which of these its threads start with.
//
//   syntax_bench [--by-language] [benchmark options]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/syntax/CorpusFences.h"
#include "highlight/CodeHighlighting.h"
#include "highlight/CodeLanguages.h"
#include "highlight/SyntaxModule.h"

namespace {

using wren::bench::FencedBlock;
using Clock = std::chrono::steady_clock;

struct Corpus {
  std::size_t bytes = 0;
  std::vector<FencedBlock> blocks;
  std::vector<const FencedBlock*> named;  // with a language word
  std::size_t namedBytes = 0;
  std::set<std::string> words;
};

const Corpus& corpus() {
  static const Corpus loaded = [] {
    Corpus c;
    std::ifstream in(WREN_SOURCE_DIR "/build/corpus.md", std::ios::binary);
    if (!in) {
      std::cerr << "syntax_bench: no build/corpus.md; run bench/make-corpus.sh first\n";
      std::exit(1);
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string markdown = text.str();
    c.bytes = markdown.size();
    c.blocks = wren::bench::fencedBlocks(markdown);
    for (const FencedBlock& block : c.blocks) {
      const std::string_view word = wren::codeLanguageWord(block.info);
      if (word.empty()) continue;
      c.named.push_back(&block);
      c.namedBytes += block.code.size();
      c.words.emplace(word);
    }
    return c;
  }();
  return loaded;
}

struct Outcome {
  std::size_t highlighted = 0;
  std::size_t highlightedBytes = 0;
  std::size_t tokens = 0;
};

// The named blocks [first, last).
Outcome highlightBlocks(std::size_t first, std::size_t last) {
  Outcome outcome;
  const auto& named = corpus().named;
  for (std::size_t i = first; i < last && i < named.size(); ++i) {
    const FencedBlock& block = *named[i];
    const auto tokens = wren::highlightCode(wren::codeLanguageWord(block.info), block.code);
    if (!tokens) continue;
    ++outcome.highlighted;
    outcome.highlightedBytes += block.code.size();
    outcome.tokens += tokens->size();
  }
  return outcome;
}

// Loads on the calling thread the definitions of every language the corpus names, without
// any of its lines.
void loadDefinitions() {
  for (const std::string& word : corpus().words) wren::highlightCode(word, "x\n");
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void report(benchmark::State& state, const Outcome& outcome) {
  const Corpus& c = corpus();
  state.counters["blocks"] = static_cast<double>(c.blocks.size());
  state.counters["named"] = static_cast<double>(c.named.size());
  state.counters["highlighted"] = static_cast<double>(outcome.highlighted);
  state.counters["code_MB"] = static_cast<double>(outcome.highlightedBytes) / 1e6;
  state.counters["tokens"] = static_cast<double>(outcome.tokens);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.namedBytes));
}

// A new thread each time, as a renderer's first document on a fresh worker: the module makes
// the thread's repository and loads every definition it meets.
void BM_CorpusColdThread(benchmark::State& state) {
  Outcome outcome;
  for (auto _ : state) {
    std::thread worker([&] { outcome = highlightBlocks(0, corpus().named.size()); });
    worker.join();
  }
  report(state, outcome);
}
BENCHMARK(BM_CorpusColdThread)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

// A document the thread has not seen, its languages' definitions already loaded (a reader
// that has shown other documents before): the cost of a first render.
void BM_CorpusFirstRender(benchmark::State& state) {
  Outcome outcome;
  for (auto _ : state) {
    double seconds = 0;
    std::thread worker([&] {
      loadDefinitions();
      const auto start = Clock::now();
      outcome = highlightBlocks(0, corpus().named.size());
      seconds = secondsSince(start);
    });
    worker.join();
    state.SetIterationTime(seconds);
  }
  report(state, outcome);
}
BENCHMARK(BM_CorpusFirstRender)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime()->Iterations(3);

// The same, the document cut in two halves of about as many bytes of code, one per thread:
// what a renderer highlighting on both of its threads could reach.
void BM_CorpusFirstRenderTwoThreads(benchmark::State& state) {
  constexpr std::size_t kWorkers = 2;
  const auto& named = corpus().named;
  std::size_t half = 0;
  for (std::size_t bytes = 0; half < named.size() && bytes < corpus().namedBytes / 2; ++half) {
    bytes += named[half]->code.size();
  }
  const std::size_t bounds[kWorkers + 1] = {0, half, named.size()};
  Outcome outcomes[kWorkers];
  for (auto _ : state) {
    std::barrier ready(kWorkers + 1);
    std::barrier done(kWorkers + 1);
    std::vector<std::thread> workers;
    for (std::size_t k = 0; k < kWorkers; ++k) {
      workers.emplace_back([&, k] {
        loadDefinitions();
        ready.arrive_and_wait();
        outcomes[k] = highlightBlocks(bounds[k], bounds[k + 1]);
        done.arrive_and_wait();
      });
    }
    ready.arrive_and_wait();
    const auto start = Clock::now();
    done.arrive_and_wait();
    state.SetIterationTime(secondsSince(start));
    for (std::thread& worker : workers) worker.join();
  }
  Outcome total;
  for (const Outcome& each : outcomes) {
    total.highlighted += each.highlighted;
    total.highlightedBytes += each.highlightedBytes;
    total.tokens += each.tokens;
  }
  report(state, total);
}
BENCHMARK(BM_CorpusFirstRenderTwoThreads)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime()->Iterations(3);

// The same document again on the same thread, as after a change on disk elsewhere in it:
// every line answered from what the thread kept.
void BM_CorpusAgain(benchmark::State& state) {
  Outcome outcome = highlightBlocks(0, corpus().named.size());
  for (auto _ : state) outcome = highlightBlocks(0, corpus().named.size());
  report(state, outcome);
}
BENCHMARK(BM_CorpusAgain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Where the time of a first render goes: blocks, bytes and time per language word, slowest
// first.
void printByLanguage() {
  std::thread([] {
    loadDefinitions();
    struct Row {
      std::size_t blocks = 0;
      std::size_t bytes = 0;
      double ms = 0;
      bool known = false;
    };
    std::map<std::string, Row> rows;
    for (const FencedBlock* block : corpus().named) {
      const std::string word(wren::codeLanguageWord(block->info));
      const auto start = Clock::now();
      const bool known = wren::highlightCode(word, block->code).has_value();
      Row& row = rows[word];
      ++row.blocks;
      row.bytes += block->code.size();
      row.ms += secondsSince(start) * 1e3;
      row.known = row.known || known;
    }
    std::vector<std::pair<std::string, Row>> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
    std::printf("%-20s %8s %10s %10s %8s\n", "word", "blocks", "bytes", "ms", "MB/s");
    for (std::size_t i = 0; i < sorted.size() && i < 25; ++i) {
      const auto& [word, row] = sorted[i];
      std::printf("%-20s %8zu %10zu %10.2f %8.2f%s\n", word.c_str(), row.blocks, row.bytes, row.ms,
                  row.ms > 0 ? static_cast<double>(row.bytes) / 1e3 / row.ms : 0.0, row.known ? "" : "  (plain)");
    }
  }).join();
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("WREN_SYNTAX_MODULE") == nullptr) wren::setSyntaxModulePath(WREN_SYNTAX_MODULE_FILE);
  const Corpus& c = corpus();
  std::printf("corpus: %zu bytes, %zu fenced blocks, %zu with a language word (%zu bytes of code)\n", c.bytes,
              c.blocks.size(), c.named.size(), c.namedBytes);
  const auto start = Clock::now();
  const bool loaded = wren::syntaxModule() != nullptr;
  if (!loaded) {
    std::cerr << "syntax_bench: " << wren::syntaxModuleError() << "\n";
    return 1;
  }
  std::printf("loading syntax.so: %.2f ms\n", secondsSince(start) * 1e3);

  bool byLanguage = false;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--by-language") == 0) {
      byLanguage = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (byLanguage) {
    printByLanguage();
    return 0;
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// A large document converted to HTML by whole processes: ours (--to html) against two C
// engines run the same way in the same run, cmark-gfm with its table, strikethrough,
// autolink and tasklist extensions, and md4c's HTML renderer (bench/app/md4c_to_html.c).
// Each iteration runs the three in turn on the same file, output thrown away. The reported
// time is ours; the counters give each one's wall time and peak resident memory (the
// kernel's account of the finished process), and the ratios.
//
//   build/release/bench/app/whole_process_bench
//   WREN_BENCH_PROGRAM=/path/to/wrenfold-markdown build/release/bench/app/whole_process_bench
//   WREN_BENCH_HIGHLIGHT=1 build/release/bench/app/whole_process_bench   (code highlighted)
// The document is the corpus of bench/make-corpus.sh (or WREN_BENCH_CORPUS) written twice
// over, 35 MB; the second form measures another build of ours, say an older one.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RunCommand.h"

namespace {

// The corpus twice over in the temporary folder, made once; its size in bytes.
const std::string& document(std::size_t* size = nullptr) {
  static std::size_t bytes = 0;
  static const std::string path = [] {
    const char* corpus = std::getenv("WREN_BENCH_CORPUS");
    std::ifstream in(corpus != nullptr ? corpus : WREN_SOURCE_DIR "/build/corpus.md", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) return std::string();
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr ? tmp : "/tmp") + "/wren-whole-process-" + std::to_string(getpid()) + ".md";
    std::ofstream(name, std::ios::binary) << text << text;
    bytes = 2 * text.size();
    std::atexit([] { std::remove(document().c_str()); });
    return name;
  }();
  if (size != nullptr) *size = bytes;
  return path;
}

std::string program() {
  const char* other = std::getenv("WREN_BENCH_PROGRAM");
  return other != nullptr && *other != '\0' ? other : WREN_PROGRAM;
}

void BM_ToHtmlLargeDocument(benchmark::State& state) {
  std::size_t bytes = 0;
  const std::string& file = document(&bytes);
  if (file.empty()) {
    state.SkipWithError("no corpus: run bench/make-corpus.sh or set WREN_BENCH_CORPUS");
    return;
  }
  if (std::string(WREN_CMARK_GFM).empty() || std::string(WREN_MD4C_TO_HTML).empty()) {
    state.SkipWithError("the peers are missing: apt-get install cmark-gfm libmd4c-html0-dev, then configure again");
    return;
  }
  // The C engines colour no code: ours runs without its syntax module too, which it then
  // cannot find (set WREN_BENCH_HIGHLIGHT=1 to time it with highlighted code).
  if (getenv("WREN_BENCH_HIGHLIGHT") == nullptr) setenv("WREN_SYNTAX_MODULE", "/nonexistent/syntax.so", 1);
  const std::vector<std::string> ours = {program(), "--to", "html", file};
  const std::vector<std::string> md4c = {WREN_MD4C_TO_HTML, file};
  const std::vector<std::string> cmark = {WREN_CMARK_GFM, "-e", "table", "-e", "strikethrough", "-e", "autolink",
                                          "-e", "tasklist", file};
  wren::bench::CommandRun sum[3];
  double peak[3] = {0, 0, 0};
  for (auto _ : state) {
    const wren::bench::CommandRun each[3] = {wren::bench::runCommand(ours), wren::bench::runCommand(md4c),
                                              wren::bench::runCommand(cmark)};
    for (int k = 0; k < 3; ++k) {
      sum[k].seconds += each[k].seconds;
      peak[k] = std::max(peak[k], each[k].peakMegabytes);
    }
    state.SetIterationTime(each[0].seconds);
  }
  const auto n = static_cast<double>(state.iterations());
  const double inputMegabytes = static_cast<double>(bytes) / 1e6;
  state.counters["input_MB"] = inputMegabytes;
  state.counters["ours_ms"] = sum[0].seconds / n * 1000;
  state.counters["md4c_ms"] = sum[1].seconds / n * 1000;
  state.counters["cmark_ms"] = sum[2].seconds / n * 1000;
  state.counters["ours_peak_MB"] = peak[0];
  state.counters["md4c_peak_MB"] = peak[1];
  state.counters["cmark_peak_MB"] = peak[2];
  state.counters["ours_per_md4c"] = sum[0].seconds / sum[1].seconds;
  state.counters["ours_per_cmark"] = sum[0].seconds / sum[2].seconds;
  state.counters["peak_per_input"] = peak[0] / inputMegabytes;
  state.counters["ours_MB_per_s"] = inputMegabytes / (sum[0].seconds / n);
}

}  // namespace

// A few seconds an iteration; medians over repetitions, as the machine is shared.
BENCHMARK(BM_ToHtmlLargeDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

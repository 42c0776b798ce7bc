// Whole-process time of the program's headless commands against a trivial C program that
// copies a file to standard output, run in turn in the same benchmark so that both see the
// same machine. Each iteration starts both processes and waits for them; the reported time
// is the program's, and the counters give the yardstick's time and the ratio.
//
//   build/release/bench/app/process_start_bench
//   WREN_BENCH_PROGRAM=/path/to/wrenfold-markdown build/release/bench/app/process_start_bench
// (the second form measures another build of the program, say an older one).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "RunCommand.h"

namespace {

// A one-line Markdown file in the temporary folder, made once.
const std::string& oneLineFile() {
  static const std::string path = [] {
    std::string name = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                       "/wren-process-start-" + std::to_string(getpid()) + ".md";
    std::ofstream(name) << "# A *one-line* document\n";
    std::atexit([] { std::remove(oneLineFile().c_str()); });
    return name;
  }();
  return path;
}

void comparedWithCopy(benchmark::State& state, std::vector<std::string> command) {
  const std::vector<std::string> yardstick = {WREN_COPY_FILE, oneLineFile()};
  for (std::string& arg : command)
    if (arg == "FILE") arg = oneLineFile();
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    theirs += wren::bench::runCommand(yardstick).seconds;
    const double seconds = wren::bench::runCommand(command).seconds;
    ours += seconds;
    state.SetIterationTime(seconds);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["copy_ms"] = theirs / n * 1000.0;
  state.counters["ours_ms"] = ours / n * 1000.0;
  state.counters["ratio"] = ours / theirs;
}

std::string program() {
  const char* other = std::getenv("WREN_BENCH_PROGRAM");
  return other != nullptr && *other != '\0' ? other : WREN_PROGRAM;
}

void BM_Version(benchmark::State& state) { comparedWithCopy(state, {program(), "--version"}); }
void BM_ToHtmlOneLine(benchmark::State& state) { comparedWithCopy(state, {program(), "--to", "html", "FILE"}); }

}  // namespace

BENCHMARK(BM_Version)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ToHtmlOneLine)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Whole-process time of the program's headless commands against a trivial C program that
// copies a file to standard output, run in turn in the same benchmark so that both see the
// same machine. Each iteration starts both processes and waits for them; the reported time
// is the program's, and the counters give the yardstick's time and the ratio.
//
//   build/release/bench/app/process_start_bench
//   WREN_BENCH_PROGRAM=/path/to/wrenfold-markdown build/release/bench/app/process_start_bench
// (the second form measures another build of the program, say an older one).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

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

// Starts the command with its output thrown away and waits for it; the seconds it took.
double runOnce(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "process_start_bench: %s failed\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void comparedWithCopy(benchmark::State& state, std::vector<std::string> command) {
  const std::vector<std::string> yardstick = {WREN_COPY_FILE, oneLineFile()};
  for (std::string& arg : command)
    if (arg == "FILE") arg = oneLineFile();
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    theirs += runOnce(yardstick);
    const double seconds = runOnce(command);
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

// Parse + render speed of the engine: throughput on a real-world corpus, and growth on
// adversarial inputs (each shape is measured at n and 8n; linear work shows about 8x time).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "markdown/HTMLRenderer.h"
#include "markdown/HelperThread.h"
#include "markdown/Model.h"

namespace {

using wren::md::HTMLRenderer;
using wren::md::Markdown;

// Joins n copies of the piece; the exact length is reserved first, so the string does not regrow
// while large inputs are built.
std::string repeat(std::string_view piece, int n) {
  std::string s;
  s.reserve(piece.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// The text is shared with the document, as the program shares what it read.
void parseAndRender(benchmark::State& state, const std::string& input) {
  // The one copy of the input is made before the loop, so it is not part of the measured time.
  const auto text = std::make_shared<const std::string>(input);
  for (auto _ : state) {
    // The document and its HTML are destroyed at the end of each iteration, so freeing them is
    // measured along with parsing and rendering.
    const Markdown doc = Markdown::parse(text);
    std::string html = HTMLRenderer().render(doc);
    benchmark::DoNotOptimize(html.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

// The corpus: WREN_BENCH_CORPUS, or the file that bench/make-corpus.sh writes.
std::string readCorpus() {
  // An unreadable path gives an empty string rather than an error; corpus() tests for that and
  // skips the benchmark.
  const char* path = std::getenv("WREN_BENCH_CORPUS");
  std::ifstream file(path ? path : WREN_SOURCE_DIR "/build/corpus.md", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void corpus(benchmark::State& state) {
  const auto text = std::make_shared<const std::string>(readCorpus());
  const std::string& input = *text;
  if (input.empty()) {
    state.SkipWithError("no corpus: run bench/make-corpus.sh or set WREN_BENCH_CORPUS");
    return;
  }
  for (auto _ : state) {
    const Markdown doc = Markdown::parse(text);
    std::string html = HTMLRenderer().render(doc);
    benchmark::DoNotOptimize(html.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
  // bytes_per_second counts units of 2^20 bytes; "MB" is the same rate in 10^6 bytes a second.
  state.counters["MB"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(input.size()) / 1e6,
                                              benchmark::Counter::kIsRate);
}

// Wall-clock time: large documents use a second thread, which CPU time of this one would hide.
void BM_Corpus(benchmark::State& state) { corpus(state); }
BENCHMARK(BM_Corpus)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one thread only.
void BM_CorpusOneThread(benchmark::State& state) {
  // The switch outlives this function, and other benchmarks run later in the same process, so it
  // is turned on again below. That also happens when the corpus is missing, because corpus() then
  // simply returns.
  wren::md::HelperThread::setAllowed(false);
  corpus(state);
  wren::md::HelperThread::setAllowed(true);
}
BENCHMARK(BM_CorpusOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The name becomes part of the benchmark's name, and make receives the size n, which an entry may
// scale down before use.
struct Shape {
  const char* name;
  std::function<std::string(int)> make;
};

// Item i is indented by 2i spaces, one level deeper than the item before, so the text grows with
// the square of n: n(n - 1) spaces plus 4n other bytes. The table passes n / 16, which gives 625
// items in 392,500 bytes and 5,000 items in 25,015,000 bytes. Work linear in the input therefore
// shows about 64x time for this shape, not 8x.
std::string nestedList(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(static_cast<std::size_t>(i) * 2, ' ') + "- x\n";
  return s;
}

// A header, a delimiter row and one body row, each of n cells; the delimiter row must have as many
// cells as the header for the lines to be a table.
std::string wideTable(int n) {
  return "|" + repeat(" h |", n) + "\n|" + repeat(" - |", n) + "\n|" + repeat(" c |", n) + "\n";
}

// Writes n definitions with distinct labels, then one use of each, so every use is a lookup among
// n entries that finds its target.
std::string references(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "[r" + std::to_string(i) + "]: /u" + std::to_string(i) + " \"t\"\n";
  for (int i = 0; i < n; ++i) s += "[r" + std::to_string(i) + "] ";
  return s;
}

// The uses come first and their definitions after them, so the notes are still unread when the
// parser meets the references. The blank line between ends the paragraph; without it the first
// definition would follow on directly from the paragraph's text.
std::string footnotes(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "x[^" + std::to_string(i) + "] ";
  s += "\n\n";
  for (int i = 0; i < n; ++i) s += "[^" + std::to_string(i) + "]: note\n";
  return s;
}

// The argument is a scale, not always a count: some entries divide it by 4, 8 or 16 to keep the
// input manageable. The step between the two sizes stays eightfold, for example 10000 / 8 = 1,250
// pieces against 80000 / 8 = 10,000.
const Shape kShapes[] = {
    {"stars", [](int n) { return repeat("*a ", n); }},
    {"underscores", [](int n) { return repeat("_a ", n); }},
    {"tildes", [](int n) { return repeat("~a ", n); }},
    {"star_runs", [](int n) { return repeat("a**", n); }},
    {"open_brackets", [](int n) { return repeat("[", n); }},
    {"image_openers", [](int n) { return repeat("![", n); }},
    {"closing_brackets", [](int n) { return repeat("[a]", n); }},
    {"backticks", [](int n) {
       std::string s;
       // Run lengths go 2, 3, up to 50, then 1, and start over. A code span closes only at a run
       // of equal length, so the run of two at i = 1 has to pass 49 others before it meets its
       // match at i = 51.
       for (int i = 1; i <= n; ++i) s += std::string(static_cast<std::size_t>(i % 50 + 1), '`') + "a";
       return s;
     }},
    {"less_than", [](int n) { return repeat("<", n); }},
    {"open_tags", [](int n) { return repeat("<a ", n); }},
    {"tag_attributes", [](int n) { return "<a" + repeat(" b=c", n); }},
    {"comments", [](int n) { return repeat("<!--", n); }},
    {"processing", [](int n) { return repeat("<?", n); }},
    {"declarations", [](int n) { return repeat("<!A", n); }},
    {"cdata", [](int n) { return repeat("<![CDATA[", n); }},
    {"angle_autolinks", [](int n) { return repeat("<a:", n); }},
    {"link_destinations", [](int n) { return repeat("[a](", n); }},
    {"angle_destinations", [](int n) { return repeat("[a](<b", n); }},
    {"link_titles", [](int n) { return repeat("[a](b \"", n); }},
    {"entities", [](int n) { return repeat("&abcdefgh", n); }},
    {"quotes_one_line", [](int n) { return repeat("> ", n) + "x"; }},
    {"quotes_lines", [](int n) {
       std::string s;
       // Quote depth climbs from 0 to 63 and drops back to 0, so containers are opened line after
       // line and then left all at once.
       for (int i = 0; i < n / 8; ++i) s += repeat("> ", i % 64) + "x\n";
       return s;
     }},
    {"nested_list", [](int n) { return nestedList(n / 16); }},
    {"references", [](int n) { return references(n / 8); }},
    {"footnotes", [](int n) { return footnotes(n / 8); }},
    {"wide_table", [](int n) { return wideTable(n); }},
    {"long_table", [](int n) { return "| a | b |\n|---|---|\n" + repeat("| c | d |\n", n); }},
    // A wide header over many one-cell rows: padding the rows must not multiply the two.
    {"padded_table", [](int n) {
       // At n = 10000 this is 1,250 columns over 2,500 rows, or 3,125,000 cells if every row were
       // padded in full; at n = 80000 it would be 200,000,000, which is 64 times as many.
       return "|" + repeat(" h |", n / 8) + "\n|" + repeat(" - |", n / 8) + "\n" + repeat("c\n", n / 4);
     }},
    // Front matter that repeats a long text by alias.
    {"front_matter_aliases", [](int n) {
       // Copying the text for each alias would turn about 16 KB of input into 12,500,000
       // characters at n = 10000, and 800,000,000 at n = 80000.
       return "---\nbig: &a \"" + repeat("x", n) + "\"\nlist:\n" + repeat("- *a\n", n / 8) + "---\n";
     }},
    {"www", [](int n) { return repeat("www.a ", n); }},
    {"schemes", [](int n) { return repeat("http://", n); }},
    {"at_signs", [](int n) { return repeat("a@", n); }},
    {"emails", [](int n) { return repeat("a@b.c ", n); }},
    {"dollars", [](int n) { return repeat("$", n); }},
    {"prices", [](int n) { return repeat("$5 ", n); }},
    {"unclosed_displays", [](int n) { return repeat("$$a ", n); }},
    {"dollar_backticks", [](int n) { return repeat("$`a ", n); }},
};

// Builds each input once and hands its lambda a copy, so all of them stay in memory until the
// program ends.
void registerShapes() {
  for (const Shape& shape : kShapes) {
    for (const int n : {10000, 80000}) {
      const std::string input = shape.make(n);
      benchmark::RegisterBenchmark((std::string("BM_Adversarial/") + shape.name + "/" + std::to_string(n)).c_str(),
                                   [input](benchmark::State& state) { parseAndRender(state, input); })
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// Runs the registration before main. It has to follow kShapes, whose std::function members are
// themselves set up during static initialisation, in order of definition.
const bool kRegistered = (registerShapes(), true);

}  // namespace

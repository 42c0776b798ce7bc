// Formula conversion speed: a document's worth of formulas (10 000, the fifty real-world
// ones and short inline ones in turn) through each writer, and adversarial nesting (each
// shape at n and 8n; linear work shows about 8x time).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "math/Math.h"
#include "tests/math/RealWorldFormulas.h"

namespace {

using namespace wren::math;

// The document holds exactly this many formulas, and the formulas/s counter relies on it.
constexpr int kFormulas = 10000;

// What a page of mathematics holds between its display formulas: short inline pieces.
constexpr std::string_view kInline[] = {
    "x",
    "n",
    "x^2",
    "a_i",
    "\\alpha",
    "f(x)",
    "\\mathbb{R}^n",
    "O(n \\log n)",
    "i = 1, \\dots, n",
    "\\frac{1}{2}",
    "\\sqrt{2}",
    "\\epsilon > 0",
    "A \\subseteq B",
    "\\lVert v \\rVert_2",
    "e^{-x}",
};

// Built on the first call and then shared. Each turn adds one display formula and three inline
// ones: turn 0 takes inline pieces 0 to 2, turn 1 takes 3 to 5, and after five turns the fifteen
// pieces start over. The 10,000 entries are thus 2,500 display and 7,500 inline formulas.
const std::vector<std::string>& document() {
  static const std::vector<std::string> formulas = [] {
    std::vector<std::string> all;
    all.reserve(kFormulas);
    const auto& display = wren::math::testing::kRealWorldFormulas;
    for (int i = 0; all.size() < kFormulas; ++i) {
      all.emplace_back(display[static_cast<std::size_t>(i) % std::size(display)].latex);
      // The size is tested here as well, so that a total not divisible by four would still be met
      // exactly.
      for (int k = 0; k < 3 && all.size() < kFormulas; ++k) {
        all.emplace_back(kInline[static_cast<std::size_t>(i * 3 + k) % std::size(kInline)]);
      }
    }
    return all;
  }();
  return formulas;
}

std::int64_t documentBytes() {
  std::int64_t bytes = 0;
  for (const auto& f : document()) bytes += static_cast<std::int64_t>(f.size());
  return bytes;
}

// Runs convert over the whole document in each iteration. The callback returns a size, and the sum
// of the sizes is what keeps the compiler from dropping the conversions.
template <typename Convert>
void convertDocument(benchmark::State& state, Convert convert) {
  std::size_t output = 0;
  for (auto _ : state) {
    // Starts again from zero, so the counter reports one pass and does not grow with the number of
    // iterations.
    output = 0;
    for (const auto& latex : document()) output += convert(latex);
    benchmark::DoNotOptimize(output);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * documentBytes());
  // This flag multiplies the value by the iteration count before dividing by the time, so the
  // count for a single pass is given: 10,000 formulas in 50 ms read as 200,000 a second.
  state.counters["formulas/s"] = benchmark::Counter(static_cast<double>(kFormulas),
                                                    benchmark::Counter::kIsIterationInvariantRate);
  state.counters["outputBytes"] = static_cast<double>(output);
}

void BM_DocumentParse(benchmark::State& state) {
  // There is no text to measure here, so outputBytes holds the number of nodes for this benchmark.
  convertDocument(state, [](const std::string& latex) { return parse(latex).nodes.size(); });
}
BENCHMARK(BM_DocumentParse)->Unit(benchmark::kMillisecond);

void BM_DocumentToMathML(benchmark::State& state) {
  // Parsing is timed together with the writer; compare with BM_DocumentParse to see the writer's
  // own share.
  convertDocument(state, [](const std::string& latex) {
    return toMathML(parse(latex), Display::Block).size();
  });
}
BENCHMARK(BM_DocumentToMathML)->Unit(benchmark::kMillisecond);

void BM_DocumentToOMML(benchmark::State& state) {
  convertDocument(
      state, [](const std::string& latex) { return toOMML(parse(latex), Display::Block).size(); });
}
BENCHMARK(BM_DocumentToOMML)->Unit(benchmark::kMillisecond);

void BM_DocumentToLinearText(benchmark::State& state) {
  convertDocument(state,
                  [](const std::string& latex) { return toLinearText(parse(latex)).size(); });
}
BENCHMARK(BM_DocumentToLinearText)->Unit(benchmark::kMillisecond);

// With "\frac{", "x", "}{y}" and n = 2 this gives \frac{\frac{x}{y}}{y}. An empty open or close
// leaves the nesting one-sided.
std::string nested(std::string_view open, std::string_view middle, std::string_view close, int n) {
  std::string s;
  s.reserve((open.size() + close.size()) * static_cast<std::size_t>(n) + middle.size());
  for (int i = 0; i < n; ++i) s += open;
  s += middle;
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

// Both writers read the same parsed formula, so one iteration is one parse and two conversions.
void adversarial(benchmark::State& state, const std::string& latex) {
  std::size_t output = 0;
  for (auto _ : state) {
    const Formula f = parse(latex);
    const std::string mathml = toMathML(f, Display::Block);
    const std::string omml = toOMML(f, Display::Block);
    output = mathml.size() + omml.size();
    benchmark::DoNotOptimize(output);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(latex.size()));
  state.counters["outputBytes"] = static_cast<double>(output);
}

void BM_NestedBraces(benchmark::State& state) {
  adversarial(state, nested("{", "x", "}", static_cast<int>(state.range(0))));
}
// Code that recursed once for each level would need 800,000 stack frames at the larger size.
BENCHMARK(BM_NestedBraces)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);

void BM_NestedFractions(benchmark::State& state) {
  adversarial(state, nested("\\frac{", "x", "}{y}", static_cast<int>(state.range(0))));
}
BENCHMARK(BM_NestedFractions)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);

void BM_UnclosedBraces(benchmark::State& state) {
  // No closers at all: the input ends with every group still open.
  adversarial(state, nested("{", "x", "", static_cast<int>(state.range(0))));
}
BENCHMARK(BM_UnclosedBraces)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);

void BM_StrayClosers(benchmark::State& state) {
  // The reverse case: each brace, \right and & arrives with nothing open before it.
  adversarial(state, nested("", "x", "}\\right)&", static_cast<int>(state.range(0))));
}
BENCHMARK(BM_StrayClosers)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);

void BM_ChainedOperators(benchmark::State& state) {
  // Each operator is followed directly by the next, with no braces between; at the larger size the
  // formula is 9,600,001 bytes long.
  adversarial(state, nested("\\sum_i \\sin ", "x", "", static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ChainedOperators)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);

}  // namespace

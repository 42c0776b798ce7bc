// A document of ten thousand formulas, parsed and rendered to the page's HTML: what a long
// set of lecture notes costs, almost all of it in the conversion of LaTeX to MathML.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "markdown/HTMLRenderer.h"
#include "markdown/Model.h"

namespace {

using wren::md::HTMLRenderer;
using wren::md::Markdown;

// Formulas of every size, in the three ways they are written: in a line, as a display in
// a paragraph, and in a math block.
constexpr const char* kFormulas[] = {
    "e^{i\\pi} + 1 = 0",
    "x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}",
    "\\int_{-\\infty}^{\\infty} e^{-x^2}\\,dx = \\sqrt{\\pi}",
    "P(A \\mid B) = \\frac{P(B \\mid A)\\,P(A)}{P(B)}",
    "\\sum_{k=0}^{n} \\binom{n}{k} x^{n-k} y^{k}",
    "\\det\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix} = ad - bc",
    "|x| = \\begin{cases} x & x \\geq 0 \\\\ -x & x < 0 \\end{cases}",
    "\\alpha_i + \\beta^2",
};

std::string mathDocument(int formulas) {
  std::string s;
  for (int i = 0; i < formulas; ++i) {
    const std::string latex = kFormulas[i % std::size(kFormulas)];
    switch (i % 3) {
      case 0: s += "Consider $" + latex + "$ for the case " + std::to_string(i) + ".\n\n"; break;
      case 1: s += "It follows that\n$$\n" + latex + "\n$$\n\n"; break;
      default: s += "```math\n" + latex + "\n```\n\n"; break;
    }
  }
  return s;
}

void BM_MathDocument(benchmark::State& state) {
  const auto text = std::make_shared<const std::string>(mathDocument(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    const Markdown doc = Markdown::parse(text);
    std::string html = HTMLRenderer().render(doc);
    benchmark::DoNotOptimize(html.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text->size()));
  state.counters["formulas"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MathDocument)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

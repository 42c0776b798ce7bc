// Highlighting speed on 1.9-million-unit texts, adversarial and ordinary. Run with
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.

#include "highlight/SourceHighlighter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t textLength = 1'900'000;

std::u16string repeated(std::u16string_view unit) {
  std::u16string text;
  text.reserve(textLength + unit.size());
  while (text.size() + unit.size() <= textLength) text += unit;
  while (text.size() < textLength) text += u' ';
  return text;
}

const std::u16string& prose() {
  static const std::u16string text = repeated(
      u"# Release notes\n\n"
      u"The reader opens *Markdown* files quickly and shows them with **clear** type. It keeps\n"
      u"the scroll position when the file changes on disk, and snake_case names stay plain.\n\n"
      u"- Fast start, even for [large files](docs/large.md) and ![pictures](img/a.png)\n"
      u"- Exports to PDF, Word and Rich Text; see <https://example.org/export>\n"
      u"1. Open a file\n2. Press `Ctrl+O` or drop it on the window\n\n"
      u"> Quoted text with ~~old~~ new words and <kbd>keys</kbd>.\n\n"
      u"```swift\nlet x = 1 // # not a heading\n```\n\n"
      u"Setext heading\n--------------\n[ref]: https://example.org\n\n");
  return text;
}

void runHighlight(benchmark::State& state, const std::u16string& text, bool flatten) {
  for (auto _ : state) {
    wren::HighlightResult result = wren::SourceHighlighter::highlight(text, {"monospace", 12});
    if (flatten) {
      auto spans = wren::SourceHighlighter::flatten(result);
      benchmark::DoNotOptimize(spans.data());
    }
    benchmark::DoNotOptimize(result.runs.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_UnclosedComments(benchmark::State& state) {
  static const std::u16string text = repeated(u"<!--a <!-- b\n");
  runHighlight(state, text, state.range(0) != 0);
}

void BM_UnclosedFences(benchmark::State& state) {
  static const std::u16string text = repeated(u"```\n~~~~\n````x\n");
  runHighlight(state, text, state.range(0) != 0);
}

// One line of fence characters and no line feed: no opening line can be completed.
void BM_FenceRunWithoutLineFeed(benchmark::State& state) {
  static const std::u16string text = repeated(u"`");
  runHighlight(state, text, state.range(0) != 0);
}

// A single 1.9-million-unit line: every opener's closer search runs to the end of the line.
void BM_UnclosedEmphasis(benchmark::State& state) {
  static const std::u16string text = repeated(u"**a *b __c _d ");
  runHighlight(state, text, state.range(0) != 0);
}

void BM_UnclosedBracketsAndTags(benchmark::State& state) {
  static const std::u16string text = repeated(u"[a ![b](c [d][e <f <http://g~~h `");
  runHighlight(state, text, state.range(0) != 0);
}

void BM_Prose(benchmark::State& state) { runHighlight(state, prose(), state.range(0) != 0); }

// For comparison: the regular-expression engine on unclosed comment openers of growing
// size (argument: UTF-16 units). Its time grows with the square of the length.
void BM_RegexEngineOnUnclosedComments(benchmark::State& state) {
  std::u16string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += u"<!--a <!-- b\n";
  for (auto _ : state) {
    auto result = wren::SourceHighlighter::highlight(text, {}, wren::MatchEngine::regex);
    benchmark::DoNotOptimize(result.runs.data());
  }
}

void BM_ScannersOnUnclosedComments(benchmark::State& state) {
  std::u16string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += u"<!--a <!-- b\n";
  for (auto _ : state) {
    auto result = wren::SourceHighlighter::highlight(text, {});
    benchmark::DoNotOptimize(result.runs.data());
  }
}

}  // namespace

// Argument 0: runs only; 1: runs and their flattening, as the window needs them.
BENCHMARK(BM_UnclosedComments)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedFences)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FenceRunWithoutLineFeed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedEmphasis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedBracketsAndTags)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexEngineOnUnclosedComments)->Arg(5'000)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScannersOnUnclosedComments)->Arg(5'000)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

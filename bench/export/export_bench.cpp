// Word and Rich Text export speed on 3.5 MB of real-world Markdown: parse plus package, and
// the package alone; parse, page and RTF, and the page to RTF alone. Remote pictures are not
// downloaded here (the builder gets an empty download map, RTF never fetches), so the
// figures measure our own work, not the network.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "export/DocxBuilder.h"
#include "export/RtfExport.h"
#include "markdown/Model.h"

namespace {

constexpr std::size_t kDocumentSize = 3'500'000;

// WREN_BENCH_DOCX_DOC names a document to export whole; otherwise the first 3.5 MB of the
// corpus (WREN_BENCH_CORPUS, or what bench/make-corpus.sh writes), cut at a blank line.
const std::string& document() {
  static const std::string text = [] {
    if (const char* doc = std::getenv("WREN_BENCH_DOCX_DOC")) {
      std::ifstream file(doc, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    const char* corpus = std::getenv("WREN_BENCH_CORPUS");
    std::ifstream file(corpus ? corpus : WREN_SOURCE_DIR "/build/corpus.md", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (all.size() > kDocumentSize) {
      const std::size_t cut = all.rfind("\n\n", kDocumentSize);
      all.resize(cut == std::string::npos ? kDocumentSize : cut + 1);
    }
    return all;
  }();
  return text;
}

bool haveDocument(benchmark::State& state) {
  if (!document().empty()) return true;
  state.SkipWithError("no document: run bench/make-corpus.sh or set WREN_BENCH_CORPUS / WREN_BENCH_DOCX_DOC");
  return false;
}

void BM_MarkdownToDocx(benchmark::State& state) {
  if (!haveDocument(state)) return;
  std::size_t packageSize = 0;
  for (auto _ : state) {
    const wren::md::Markdown doc = wren::md::Markdown::parse(document());
    wren::DocxBuilder builder({}, {});
    const wren::Bytes docx = builder.buildPackage(doc);
    packageSize = docx.size();
    benchmark::DoNotOptimize(docx.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document().size()));
  state.counters["markdownBytes"] = static_cast<double>(document().size());
  state.counters["docxBytes"] = static_cast<double>(packageSize);
}
BENCHMARK(BM_MarkdownToDocx)->Unit(benchmark::kMillisecond);

void BM_DocxPackageOnly(benchmark::State& state) {
  if (!haveDocument(state)) return;
  const wren::md::Markdown doc = wren::md::Markdown::parse(document());
  for (auto _ : state) {
    wren::DocxBuilder builder({}, {});
    const wren::Bytes docx = builder.buildPackage(doc);
    benchmark::DoNotOptimize(docx.data());
  }
}
BENCHMARK(BM_DocxPackageOnly)->Unit(benchmark::kMillisecond);

void BM_MarkdownToRtf(benchmark::State& state) {
  if (!haveDocument(state)) return;
  std::size_t rtfSize = 0;
  for (auto _ : state) {
    const wren::md::Markdown doc = wren::md::Markdown::parse(document());
    const std::string rtf = wren::RtfExport::makeRtf(doc, "Corpus", std::nullopt);
    rtfSize = rtf.size();
    benchmark::DoNotOptimize(rtf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document().size()));
  state.counters["markdownBytes"] = static_cast<double>(document().size());
  state.counters["rtfBytes"] = static_cast<double>(rtfSize);
}
BENCHMARK(BM_MarkdownToRtf)->Unit(benchmark::kMillisecond);

void BM_HtmlToRtfOnly(benchmark::State& state) {
  if (!haveDocument(state)) return;
  const std::string page =
      wren::RtfExport::pageForExport(wren::md::Markdown::parse(document()), "Corpus", std::nullopt);
  for (auto _ : state) {
    const std::string rtf = wren::RtfExport::htmlToRtf(page);
    benchmark::DoNotOptimize(rtf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  state.counters["pageBytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_HtmlToRtfOnly)->Unit(benchmark::kMillisecond);

}  // namespace

#include "markdown/BlockRuns.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <span>

#include "markdown/HelperThread.h"

namespace wren::md {

namespace {

// Runs per text: enough that both threads stay busy to the end.
constexpr std::size_t kRuns = 16;

// Where runs may start: the start of an unindented line after a blank one, beginning with
// a letter or '#', near each kRuns-th of the text. Such a line closes every open block
// except fenced code and HTML, which the parser before checks for.
std::vector<const char*> findRunStarts(std::string_view text) {
  std::vector<const char*> starts;
  std::size_t from = 0;
  for (std::size_t k = 1; k < kRuns; ++k) {
    from = std::max(from, text.size() * k / kRuns);
    const std::size_t until = from + text.size() / (2 * kRuns);
    for (std::size_t at = text.find("\n\n", from); at != std::string_view::npos && at < until;
         at = text.find("\n\n", at + 1)) {
      if (at + 2 >= text.size()) break;
      const auto c = static_cast<unsigned char>(text[at + 2]);
      if (c == '#' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        starts.push_back(text.data() + at + 2);
        from = at + 3;
        break;
      }
    }
  }
  return starts;
}

// Adds what `parser` found to `result`; earlier runs were added before.
void take(ParsedBlocks& result, BlockParser& parser, BlockNode* doc) {
  result.topLevel.insert(result.topLevel.end(), doc->children.begin(), doc->children.end());
  for (auto& [label, reference] : parser.references) result.references.try_emplace(label, std::move(reference));
  for (const auto& [label, node] : parser.footnotes) result.footnotes.try_emplace(label, node);
}

// Waits for a helper's job before leaving a frame it refers to, however it is left.
class WaitForJob {
 public:
  explicit WaitForJob(std::future<void>& job) : job_(job) {}
  WaitForJob(const WaitForJob&) = delete;
  WaitForJob& operator=(const WaitForJob&) = delete;
  ~WaitForJob() {
    if (job_.valid()) job_.wait();
  }

 private:
  std::future<void>& job_;
};

ParsedBlocks parseWhole(std::string_view text) {
  ParsedBlocks result;
  BlockParser& parser = *result.parsers.emplace_back(std::make_unique<BlockParser>());
  BlockNode* doc = parser.parse(text);
  result.topLevel.assign(doc->children.begin(), doc->children.end());
  result.references = std::move(parser.references);
  result.footnotes = std::move(parser.footnotes);
  return result;
}

}  // namespace

ParsedBlocks parseBlocks(std::string_view text, bool parallel) {
  ParsedBlocks result;
  const std::vector<const char*> cuts = parallel ? findRunStarts(text) : std::vector<const char*>{};
  if (cuts.empty()) return parseWhole(text);

  // Run k starts at starts[k] and may stop at any later cut.
  std::vector<const char*> starts{text.data()};
  starts.insert(starts.end(), cuts.begin(), cuts.end());
  const char* const end = text.data() + text.size();
  std::vector<BlockNode*> docs(starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k) result.parsers.push_back(std::make_unique<BlockParser>());
  std::atomic<std::size_t> next = 0;
  const auto parseRuns = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < starts.size();) {
      const std::string_view run(starts[k], static_cast<std::size_t>(end - starts[k]));
      docs[k] = result.parsers[k]->parseRun(run, std::span<const char* const>(cuts).subspan(k));
    }
  };
  std::future<void> helperDone;
  WaitForJob waitForHelper(helperDone);
  helperDone = HelperThread::instance().run(parseRuns);
  parseRuns();
  helperDone.get();  // rethrows what the job threw

  // Texts with NUL or CR bytes are read by one parser (few texts have them: files with
  // CR LF line ends).
  for (const auto& parser : result.parsers)
    if (parser->runUnreadable()) return parseWhole(text);

  // Follow the chain of runs from the first: each goes on where the one before stopped.
  for (std::size_t k = 0;;) {
    take(result, *result.parsers[k], docs[k]);
    const char* const stop = result.parsers[k]->stoppedAt();
    if (stop == nullptr) break;
    k = static_cast<std::size_t>(std::find(starts.begin(), starts.end(), stop) - starts.begin());
  }
  return result;
}

}  // namespace wren::md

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

std::vector<std::unique_ptr<DocumentRun>> parseWhole(std::string_view text) {
  std::vector<std::unique_ptr<DocumentRun>> runs;
  runs.push_back(std::make_unique<DocumentRun>(true));
  runs.back()->parseWhole(text);
  return runs;
}

}  // namespace

std::vector<std::unique_ptr<DocumentRun>> parseRuns(std::string_view text, bool parallel) {
  const std::vector<const char*> cuts = parallel ? findRunStarts(text) : std::vector<const char*>{};
  if (cuts.empty()) return parseWhole(text);

  // Run k starts at starts[k] and may stop at any later cut.
  std::vector<const char*> starts{text.data()};
  starts.insert(starts.end(), cuts.begin(), cuts.end());
  const char* const end = text.data() + text.size();
  std::vector<std::unique_ptr<DocumentRun>> runs;
  for (std::size_t k = 0; k < starts.size(); ++k) runs.push_back(std::make_unique<DocumentRun>(k == 0));
  std::atomic<std::size_t> next = 0;
  const auto parse = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < starts.size();) {
      const std::string_view run(starts[k], static_cast<std::size_t>(end - starts[k]));
      runs[k]->parseRun(run, std::span<const char* const>(cuts).subspan(k));
    }
  };
  std::future<void> helperDone;
  WaitForJob waitForHelper(helperDone);
  helperDone = HelperThread::instance().run(parse);
  parse();
  helperDone.get();  // rethrows what the job threw

  // Texts with NUL or CR bytes are read by one parser (few texts have them: files with
  // CR LF line ends).
  for (const auto& run : runs)
    if (run->unreadable()) return parseWhole(text);

  // Follow the chain of runs from the first: each goes on where the one before stopped.
  std::vector<std::unique_ptr<DocumentRun>> chain;
  for (std::size_t k = 0;;) {
    chain.push_back(std::move(runs[k]));
    const char* const stop = chain.back()->stoppedAt();
    if (stop == nullptr) break;
    k = static_cast<std::size_t>(std::find(starts.begin(), starts.end(), stop) - starts.begin());
  }
  return chain;
}

}  // namespace wren::md

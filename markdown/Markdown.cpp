#include <cstring>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "markdown/BlockConverter.h"
#include "markdown/BlockParser.h"
#include "markdown/FootnoteNumbers.h"
#include "markdown/InlineParser.h"
#include "markdown/MarkdownParse.h"

namespace wren::md {

namespace {

// From this size on, the second half of the document is converted on another thread:
// inline parsing is about half the work, and the halves depend on each other only
// through footnote numbers, which are fixed afterwards.
constexpr std::size_t kParallelFromBytes = 256 * 1024;

// The first top-level block of the second half: the first that starts on or after the
// line holding the middle byte of the text; `nodes.size()` when the document does not
// split. (Line counts alone balance badly: short lines cost less than long ones.)
std::size_t secondHalf(std::span<BlockNode* const> nodes, std::string_view text) {
  if (nodes.size() < 2) return nodes.size();
  int middleLine = 0;
  const char* p = text.data();
  const char* const middle = p + text.size() / 2;
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(middle - p)))) != nullptr) {
    ++p;
    ++middleLine;
  }
  std::size_t k = 1;
  while (k < nodes.size() && nodes[k]->startLine < middleLine) ++k;
  return k;
}

// One long-lived helper thread rather than a new one per document: a fresh thread
// starts with no memory of its own and would fault in every page it allocates.
class HelperThread {
 public:
  static HelperThread& instance() {
    static HelperThread helper;
    return helper;
  }
  // Runs `job` on the helper thread; the future is ready when it has run.
  std::future<void> run(std::function<void()> job) {
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(task));
    }
    wake_.notify_one();
    return done;
  }

 private:
  HelperThread()
      : thread_([this](std::stop_token stop) {
          while (true) {
            std::packaged_task<void()> task;
            {
              std::unique_lock lock(mutex_);
              wake_.wait(lock, stop, [this] { return !jobs_.empty(); });
              if (jobs_.empty()) return;  // stop requested
              task = std::move(jobs_.front());
              jobs_.pop_front();
            }
            task();
          }
        }) {}

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::packaged_task<void()>> jobs_;
  std::jthread thread_;  // last: stopped and joined first
};

bool isIdentity(const std::vector<int>& numbers) {
  for (std::size_t k = 0; k < numbers.size(); ++k)
    if (numbers[k] != static_cast<int>(k + 1)) return false;
  return true;
}

}  // namespace

Markdown Markdown::parse(std::string_view text) { return parseMarkdown(text, kParallelFromBytes); }

Markdown parseMarkdown(std::string_view text, std::size_t parallelFromBytes) {
  BlockParser blockParser;
  BlockNode* doc = blockParser.parse(text);

  std::unordered_set<std::string> footnoteLabels;
  footnoteLabels.reserve(blockParser.footnotes.size());
  for (const auto& entry : blockParser.footnotes) footnoteLabels.insert(entry.first);

  InlineParser inlineParser(blockParser.references, footnoteLabels);
  BlockConverter converter(inlineParser);

  Markdown result;
  const std::span<BlockNode* const> nodes = BlockConverter::span(doc->children);
  const std::size_t split = text.size() >= parallelFromBytes ? secondHalf(nodes, text) : nodes.size();
  if (split >= nodes.size()) {
    result.blocks = converter.convert(nodes);
  } else {
    InlineParser laterParser(blockParser.references, footnoteLabels);
    Blocks later;
    std::future<void> laterDone = HelperThread::instance().run(
        [&] { later = BlockConverter(laterParser).convert(nodes.subspan(split)); });
    try {
      result.blocks = converter.convert(nodes.first(split));
    } catch (...) {
      laterDone.wait();  // the job refers to this frame
      throw;
    }
    laterDone.get();  // rethrows what the job threw
    // Numbered as if the second half had been read right after the first.
    const std::vector<int> numbers = inlineParser.continueFootnotes(laterParser.footnoteOrder());
    if (!isIdentity(numbers)) renumberFootnoteReferences(later, numbers);
    result.blocks.reserve(result.blocks.size() + later.size());
    for (Block& b : later) result.blocks.push_back(std::move(b));
  }

  // Converting a footnote can reference further footnotes, which the inline parser
  // appends to the same order list: re-read its length at every step.
  for (std::size_t i = 0; i < inlineParser.footnoteOrder().size(); ++i) {
    const std::string label = inlineParser.footnoteOrder()[i];
    const auto definition = blockParser.footnotes.find(label);
    if (definition == blockParser.footnotes.end()) continue;
    result.footnotes.push_back({static_cast<int>(i + 1), converter.convert(definition->second->children)});
  }
  return result;
}

}  // namespace wren::md

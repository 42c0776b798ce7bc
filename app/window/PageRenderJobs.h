#pragma once
// Builds a document's page off the main thread and hands it to the main loop, so that
// highlighting code or rendering a large document never holds up the window.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "markdown/Model.h"

namespace wren {

// The page the preview shows: pictures through the reader's scheme, code highlighted.
// Diagrams drawn, or placeholders for them, unless `drawDiagrams` is false. Safe on any thread.
std::string previewPage(const md::Markdown& document, std::string_view title, bool drawDiagrams = true);

// Runs `job` on the thread that builds every window's pages, after the jobs before it.
void runOnPageThread(std::function<void()> job);

// The pages of one window. One thread builds the pages of every window, in the order they
// were asked for, and lives as long as the program: what the code highlighter keeps per
// thread (its language definitions, the lines it has seen) serves the next page, whether
// a reload or another window's document.
class PageRenderJobs {
 public:
  // On the main loop, with the page and how long it took to build.
  using Done = std::function<void(std::string page, double milliseconds)>;

  PageRenderJobs() = default;
  PageRenderJobs(const PageRenderJobs&) = delete;
  PageRenderJobs& operator=(const PageRenderJobs&) = delete;
  // Waits for a page of this window being built; none is handed over any more.
  ~PageRenderJobs();

  // Only the latest page started is handed over: one asked for earlier is not built once
  // a later one is, or is dropped if it was under way.
  void start(md::Markdown document, std::string title, Done done);
  // Drops any page asked for (a page built on the main thread replaced it).
  void supersede();

 private:
  // Shared with the jobs on the page thread; `latest` and `alive` change on the main
  // thread only, under the mutex.
  struct Shared {
    std::mutex mutex;
    std::condition_variable built;
    std::uint64_t latest = 0;
    bool alive = true;
    bool building = false;
  };

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace wren

#pragma once
// Builds a document's page on a thread of its own and hands it to the main loop, so that
// highlighting code or rendering a large document never holds up the window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "markdown/Model.h"

namespace wren {

// The page the preview shows: pictures through the reader's scheme, code highlighted.
// Safe on any thread.
std::string previewPage(const md::Markdown& document, std::string_view title);

class PageRenderJobs {
 public:
  // On the main loop, with the page and how long it took to build.
  using Done = std::function<void(std::string page, double milliseconds)>;

  PageRenderJobs() = default;
  PageRenderJobs(const PageRenderJobs&) = delete;
  PageRenderJobs& operator=(const PageRenderJobs&) = delete;
  // Waits for pages under way; none is handed over any more.
  ~PageRenderJobs();

  // Only the latest page started is handed over: an older one that ends later is dropped.
  void start(md::Markdown document, std::string title, Done done);
  // Drops any page under way (a page built on the main thread replaced it).
  void supersede() { ++shared_->latest; }

 private:
  struct Shared {
    std::uint64_t latest = 0;
    bool alive = true;
  };
  struct Job {
    std::uint64_t number = 0;
    std::thread thread;
  };
  void finished(std::uint64_t number);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::vector<std::unique_ptr<Job>> jobs_;
};

}  // namespace wren

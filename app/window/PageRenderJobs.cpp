/*
 * Queues page builds on a single worker thread and brings the results back through the main loop.
 * start() numbers each page; the job compares its number with the latest before building, and the
 * idle callback compares again before handing the page over. The finished page travels in an
 * Arrival, while the mutex guards the state both threads touch. Closing a window marks that state
 * dead first, then waits out a build under way.
 */
#include "app/window/PageRenderJobs.h"

#include <glib.h>

#include <deque>
#include <thread>

#include "app/core/RemotePictures.h"
#include "app/core/PreviewPage.h"

namespace wren {

namespace {

// Runs jobs one after another on a thread that is never stopped: at the end of the
// program it waits for work, since every window waits for its own page as it closes.
class PageThread {
 public:
  static PageThread& instance() {
    // Never deleted: destroying a std::thread that is still joinable would end the program.
    static auto* thread = new PageThread();
    return *thread;
  }

  void post(std::function<void()> job) {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  PageThread() : thread_([this] { run(); }) {}

  [[noreturn]] void run() {
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !jobs_.empty(); });
        // Moved out so that the job runs without the lock: post() stays possible meanwhile, even
        // from the job itself.
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  // Declared last, since run() starts at once and uses the members above.
  std::thread thread_;
};

struct Arrival {
  std::shared_ptr<void> shared;
  std::uint64_t number = 0;
  std::string page;
  double milliseconds = 0;
  std::function<void(std::string, double)> done;
};

}  // namespace

void runOnPageThread(std::function<void()> job) { PageThread::instance().post(std::move(job)); }

std::string previewPage(const md::Markdown& document, std::string_view title, bool drawDiagrams) {
  md::HTMLRenderer renderer =
      previewRenderer([](const std::string& source) { return previewImageSource(source); }, drawDiagrams);
  return withContentPolicy(renderer.renderPage(document, title, readerPageCSS()));
}

PageRenderJobs::~PageRenderJobs() {
  std::unique_lock lock(shared_->mutex);
  shared_->alive = false;
  shared_->built.wait(lock, [this] { return !shared_->building; });
}

void PageRenderJobs::supersede() {
  const std::lock_guard lock(shared_->mutex);
  // No job carries the new number: with latest going from 3 to 4, page 3 fails both checks.
  ++shared_->latest;
}

void PageRenderJobs::start(md::Markdown document, std::string title, Done done) {
  std::uint64_t number = 0;
  {
    const std::lock_guard lock(shared_->mutex);
    number = ++shared_->latest;
  }
  PageThread::instance().post([shared = shared_, number, document = std::move(document), title = std::move(title),
                               done = std::move(done)]() mutable {
    {
      // Check and mark under one lock: the destructor either sees building and waits, or has
      // cleared alive and the job returns.
      const std::lock_guard lock(shared->mutex);
      if (!shared->alive || shared->latest != number) return;  // a later page came first
      shared->building = true;
    }
    const gint64 started = g_get_monotonic_time();
    auto arrival = std::make_unique<Arrival>();
    arrival->page = previewPage(document, title);
    arrival->milliseconds = static_cast<double>(g_get_monotonic_time() - started) / 1000.0;
    arrival->number = number;
    arrival->done = std::move(done);
    arrival->shared = shared;
    // From release() on, the source owns the Arrival; its destroy function frees it whether or not
    // the page was handed over.
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) {
      Arrival* arrived = static_cast<Arrival*>(data);
      auto& state = *static_cast<Shared*>(arrived->shared.get());
      // Only the main thread changes these, so it reads them without the lock.
      if (state.alive && arrived->number == state.latest) arrived->done(std::move(arrived->page), arrived->milliseconds);
      return G_SOURCE_REMOVE;
    }, arrival.release(), [](gpointer data) { delete static_cast<Arrival*>(data); });
    {
      const std::lock_guard lock(shared->mutex);
      shared->building = false;
    }
    // The destructor may already have returned by now; the job's own share keeps the state alive
    // for this call.
    shared->built.notify_all();
  });
}

}  // namespace wren

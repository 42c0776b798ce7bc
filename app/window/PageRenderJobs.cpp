#include "app/window/PageRenderJobs.h"

#include <glib.h>

#include <algorithm>

#include "app/core/Navigation.h"
#include "app/core/PreviewPage.h"

namespace wren {

namespace {

struct Arrival {
  std::shared_ptr<void> shared;
  PageRenderJobs* jobs = nullptr;
  std::uint64_t number = 0;
  std::string page;
  double milliseconds = 0;
  std::function<void(std::string, double)> done;
};

}  // namespace

std::string previewPage(const md::Markdown& document, std::string_view title) {
  md::HTMLRenderer renderer = previewRenderer([](const std::string& source) { return mapImageSource(source); });
  return renderer.renderPage(document, title, previewCSS());
}

PageRenderJobs::~PageRenderJobs() {
  shared_->alive = false;
  for (const auto& job : jobs_) job->thread.join();
}

void PageRenderJobs::start(md::Markdown document, std::string title, Done done) {
  auto job = std::make_unique<Job>();
  job->number = ++shared_->latest;
  // Only the main thread reads or changes `shared_`'s fields; the thread just keeps it.
  job->thread = std::thread([shared = shared_, jobs = this, number = job->number, document = std::move(document),
                             title = std::move(title), done = std::move(done)]() mutable {
    const gint64 started = g_get_monotonic_time();
    auto arrival = std::make_unique<Arrival>();
    arrival->page = previewPage(document, title);
    arrival->milliseconds = static_cast<double>(g_get_monotonic_time() - started) / 1000.0;
    arrival->shared = std::move(shared);
    arrival->jobs = jobs;
    arrival->number = number;
    arrival->done = std::move(done);
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) {
      Arrival* arrived = static_cast<Arrival*>(data);
      const auto& state = *static_cast<const Shared*>(arrived->shared.get());
      if (!state.alive) return G_SOURCE_REMOVE;  // the jobs' owner is going: it joins the thread
      arrived->jobs->finished(arrived->number);
      if (arrived->number == state.latest) arrived->done(std::move(arrived->page), arrived->milliseconds);
      return G_SOURCE_REMOVE;
    }, arrival.release(), [](gpointer data) { delete static_cast<Arrival*>(data); });
  });
  jobs_.push_back(std::move(job));
}

void PageRenderJobs::finished(std::uint64_t number) {
  // The thread has handed its page over and is ending: joining it takes no time.
  const auto job = std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j->number == number; });
  if (job == jobs_.end()) return;
  (*job)->thread.join();
  jobs_.erase(job);
}

}  // namespace wren

/*
 * Runs each piece of work on its own thread and hands results back through GLib's main loop.
 * Running threads sit in one mutex-guarded list; starting new work reaps those that have finished,
 * and the final wait joins the rest.
 */
#include "app/core/BackgroundWork.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace wren {

namespace {

struct Job {
  std::atomic<bool> finished = false;
  std::thread thread;
};

std::mutex& jobsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::list<std::unique_ptr<Job>>& jobs() {
  // Never freed, so no std::thread is destroyed while still joinable at exit, which would end the
  // program.
  static auto* list = new std::list<std::unique_ptr<Job>>();  // outlives static destruction
  return *list;
}

}  // namespace

void runInBackground(std::function<void()> work) {
  std::list<std::unique_ptr<Job>> ended;
  std::lock_guard lock(jobsMutex());
  // Threads that have ended are joined as new ones start.
  for (auto it = jobs().begin(); it != jobs().end();) {
    auto next = std::next(it);
    if ((*it)->finished) ended.splice(ended.end(), jobs(), it);
    it = next;
  }
  // Brief although the lock is held: `finished` is the last thing a thread sets.
  for (auto& job : ended) job->thread.join();
  auto job = std::make_unique<Job>();
  Job* running = job.get();
  running->thread = std::thread([running, work = std::move(work)] {
    work();
    running->finished = true;
  });
  jobs().push_back(std::move(job));
}

void runOnMainLoop(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) {
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data));
    (*owned)();
    return G_SOURCE_REMOVE;
  }, new std::function<void()>(std::move(task)), nullptr);
}

void waitForBackgroundWork() {
  std::list<std::unique_ptr<Job>> all;
  {
    std::lock_guard lock(jobsMutex());
    // Joined outside the lock, so work that itself calls runInBackground cannot deadlock with this
    // wait.
    all.swap(jobs());
  }
  for (auto& job : all) job->thread.join();
}

}  // namespace wren

/*
 * Keeps a queue of jobs that any thread may add to under the mutex, and runs them one after
 * another in that order. The thread starts with the first call of instance() and is joined when
 * the static object is destroyed.
 */
#include "markdown/HelperThread.h"

namespace wren::md {

std::atomic<bool> HelperThread::allowed_ = true;

void HelperThread::setAllowed(bool allowed) { allowed_ = allowed; }
bool HelperThread::allowed() { return allowed_; }

HelperThread& HelperThread::instance() {
  static HelperThread helper;
  return helper;
}

std::future<void> HelperThread::run(std::function<void()> job) {
  std::packaged_task<void()> task(std::move(job));
  std::future<void> done = task.get_future();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(task));
  }
  wake_.notify_one();
  return done;
}

HelperThread::HelperThread()
    : thread_([this](std::stop_token stop) {
        while (true) {
          std::packaged_task<void()> task;
          {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [this] { return !jobs_.empty(); });
            // A stop request also ends the wait, but jobs still queued are run first.
            if (jobs_.empty()) return;  // stop requested
            task = std::move(jobs_.front());
            jobs_.pop_front();
          }
          task();
        }
      }) {}

}  // namespace wren::md

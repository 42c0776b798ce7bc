#pragma once
// One long-lived thread that runs jobs for the engine, rather than a new thread per
// document: a fresh thread starts with no memory of its own and would fault in every
// page it allocates.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace wren::md {

class HelperThread {
 public:
  static HelperThread& instance();

  // Runs `job` on the helper thread; the future is ready when it has run and holds what
  // it threw.
  std::future<void> run(std::function<void()> job);

 private:
  HelperThread();

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::packaged_task<void()>> jobs_;
  std::jthread thread_;  // last: stopped and joined first
};

}  // namespace wren::md

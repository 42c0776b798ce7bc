#pragma once
// One long-lived thread that runs jobs for the engine, rather than a new thread per
// document: a fresh thread starts with no memory of its own and would fault in every
// page it allocates.

#include <atomic>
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

  // Whether the engine may use the helper at all (it may by default). Off, every document
  // is handled by the calling thread alone: for measuring one thread against two.
  static void setAllowed(bool allowed);
  static bool allowed();

  // Runs `job` on the helper thread; the future is ready when it has run and holds what
  // it threw.
  std::future<void> run(std::function<void()> job);

 private:
  HelperThread();

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::packaged_task<void()>> jobs_;
  std::jthread thread_;  // last: stopped and joined first
  static std::atomic<bool> allowed_;
};

}  // namespace wren::md

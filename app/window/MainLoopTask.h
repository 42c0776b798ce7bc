#pragma once
// Step-by-step scripts on the GLib main loop, as C++20 coroutines: a script runs until it
// waits, and the main loop resumes it when its pause ends, a condition holds or a callback
// answers. Waiting never blocks the loop. Destroying a script removes whatever would have
// resumed it, so nothing calls into a freed script.

#include <glib.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/core/GObjectPtr.h"

namespace wren {

class MainLoopTask {
 public:
  struct promise_type {
    std::function<void()> onDone;

    MainLoopTask get_return_object() {
      return MainLoopTask(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Finish {
      bool await_ready() noexcept { return false; }
      // The owner may destroy the task from `done`: the frame is suspended by then.
      void await_suspend(std::coroutine_handle<promise_type> handle) noexcept {
        if (auto done = std::move(handle.promise().onDone)) done();
      }
      void await_resume() noexcept {}
    };
    Finish final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  MainLoopTask() = default;
  MainLoopTask(MainLoopTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  MainLoopTask& operator=(MainLoopTask&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~MainLoopTask() {
    if (handle_) handle_.destroy();
  }

  // Runs the script up to its first wait; `done` is called when it ends.
  void start(std::function<void()> done) {
    handle_.promise().onDone = std::move(done);
    handle_.resume();
  }
  bool done() const { return !handle_ || handle_.done(); }

 private:
  explicit MainLoopTask(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

// co_await pause(ms): resumes after that many milliseconds.
struct pause {
  explicit pause(guint milliseconds) : milliseconds(milliseconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> resume) {
    handle = resume;
    source.set(g_timeout_add(milliseconds, [](gpointer self) -> gboolean {
      auto* waiting = static_cast<pause*>(self);
      waiting->source.forget();
      waiting->handle.resume();
      return G_SOURCE_REMOVE;
    }, this));
  }
  void await_resume() const noexcept {}

  guint milliseconds;
  std::coroutine_handle<> handle;
  SourceGuard source;  // removed if the script goes away while waiting
};

// co_await waitUntil(condition, ms): looks every 0.1 s until the condition holds or the time
// is up; the condition's last answer.
struct waitUntil {
  waitUntil(std::function<bool()> condition, guint milliseconds)
      : condition(std::move(condition)), deadline(g_get_monotonic_time() + gint64{milliseconds} * 1000) {}
  bool await_ready() { return condition(); }
  void await_suspend(std::coroutine_handle<> resume) {
    handle = resume;
    source.set(g_timeout_add(100, [](gpointer self) -> gboolean {
      auto* waiting = static_cast<waitUntil*>(self);
      if (!waiting->condition() && g_get_monotonic_time() < waiting->deadline) return G_SOURCE_CONTINUE;
      waiting->source.forget();
      waiting->handle.resume();
      return G_SOURCE_REMOVE;
    }, this));
  }
  bool await_resume() { return condition(); }

  std::function<bool()> condition;
  gint64 deadline;
  std::coroutine_handle<> handle;
  SourceGuard source;
};

// co_await answer<T>(start): calls start with a callback and resumes, on the main loop,
// with the value the callback is given. A callback that comes after the script has gone
// does nothing.
template <typename T>
struct answer {
  struct State {
    std::optional<T> value;
    std::coroutine_handle<> handle;
    SourceGuard resumption;
  };

  explicit answer(std::function<void(std::function<void(T)>)> start) : start(std::move(start)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> resume) {
    state->handle = resume;
    start([weak = std::weak_ptr<State>(state)](T value) {
      auto answered = weak.lock();
      if (!answered || answered->value) return;
      answered->value = std::move(value);
      // Resumed from the loop, never from inside the call that answers.
      answered->resumption.set(g_idle_add([](gpointer data) -> gboolean {
        auto* s = static_cast<State*>(data);
        s->resumption.forget();
        s->handle.resume();
        return G_SOURCE_REMOVE;
      }, answered.get()));
    });
  }
  T await_resume() { return std::move(*state->value); }

  std::function<void(std::function<void(T)>)> start;
  std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace wren

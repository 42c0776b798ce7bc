#pragma once
// Small owners for GLib resources: a reference to a GObject, a GSource id and a signal
// handler. Each releases what it holds when it goes away, so a C++ object that owns them
// leaves nothing behind in the main loop.

#include <glib-object.h>

#include <utility>

namespace wren {

template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (transfer full).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Takes a widget or other initially floating object and keeps it alive on its own.
  static GObjectPtr sink(T* object) {
    return GObjectPtr(static_cast<T*>(g_object_ref_sink(object)));
  }
  // Adds a reference of its own (transfer none).
  static GObjectPtr ref(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() { reset(); }

  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// A GSource id (timeout, idle, fd watch) that is removed when the guard is reset or destroyed.
class SourceGuard {
 public:
  SourceGuard() = default;
  SourceGuard(const SourceGuard&) = delete;
  SourceGuard& operator=(const SourceGuard&) = delete;
  ~SourceGuard() { reset(); }

  void set(guint id) {
    reset();
    id_ = id;
  }
  // For a source that is about to finish by itself (its callback returned G_SOURCE_REMOVE).
  void forget() { id_ = 0; }
  void reset() {
    if (id_ != 0) g_source_remove(std::exchange(id_, 0));
  }
  bool active() const { return id_ != 0; }

 private:
  guint id_ = 0;
};

// A signal handler on an instance that outlives the receiver; disconnected on reset.
class SignalGuard {
 public:
  SignalGuard() = default;
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
  ~SignalGuard() { reset(); }

  void set(gpointer instance, gulong id) {
    reset();
    instance_ = instance;
    id_ = id;
  }
  void reset() {
    if (instance_ != nullptr && id_ != 0 && g_signal_handler_is_connected(instance_, id_)) {
      g_signal_handler_disconnect(instance_, id_);
    }
    instance_ = nullptr;
    id_ = 0;
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

}  // namespace wren

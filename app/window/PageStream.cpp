/*
 * Joins a writer to a GInputStream through one shared queue of text chunks. write() appends and
 * wakes the reader; a read sleeps until there is text, an end or a cancellation. Each side marks
 * its own departure in the shared state, which lives until both have let go of it, so neither
 * needs the other to exist.
 */
#include "app/window/PageStream.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace wren {

namespace {

struct StreamState {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> chunks;
  std::size_t offset = 0;  // into the first chunk
  bool closed = false;     // the writer has written everything
  bool broken = false;     // the writer went away without closing
  bool unread = false;     // the reader went away
};

class Writer final : public PageStreamWriter {
 public:
  explicit Writer(std::shared_ptr<StreamState> state) : state_(std::move(state)) {}
  ~Writer() override {
    {
      const std::lock_guard lock(state_->mutex);
      // Leaving without close() makes reads fail once the queue is empty, so a cut page does not
      // pass for a whole one.
      if (!state_->closed) state_->broken = true;
    }
    state_->changed.notify_all();
  }

  bool write(std::string text) override {
    // An empty chunk would make a read return 0, which means end of stream.
    if (text.empty()) return wanted();
    {
      const std::lock_guard lock(state_->mutex);
      if (state_->unread) return false;
      state_->chunks.push_back(std::move(text));
    }
    state_->changed.notify_all();
    return true;
  }

  void close() override {
    {
      const std::lock_guard lock(state_->mutex);
      state_->closed = true;
    }
    state_->changed.notify_all();
  }

  bool wanted() const override {
    const std::lock_guard lock(state_->mutex);
    return !state_->unread;
  }

 private:
  std::shared_ptr<StreamState> state_;
};

void stopReading(StreamState& state) {
  {
    const std::lock_guard lock(state.mutex);
    state.unread = true;
    // The offset needs no reset: with unread set, nothing is queued or copied again.
    state.chunks.clear();
  }
  state.changed.notify_all();
}

}  // namespace

}  // namespace wren

extern "C" {

struct WrenPageStream {
  GInputStream parent;
  // A pointer, because GObject hands out zeroed memory and runs no C++ constructors; init and
  // finalize create and delete it.
  std::shared_ptr<wren::StreamState>* state;
};

struct WrenPageStreamClass {
  GInputStreamClass parent;
};

G_DEFINE_TYPE(WrenPageStream, wren_page_stream, G_TYPE_INPUT_STREAM)

static gssize wren_page_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                                    GError** error) {
  wren::StreamState& s = **reinterpret_cast<WrenPageStream*>(stream)->state;
  // A cancelled read wakes the wait.
  const gulong handler = cancellable == nullptr ? 0 : g_cancellable_connect(cancellable, G_CALLBACK(+[](GCancellable*, gpointer data) {
    // Taking the lock, even for nothing, keeps the notify from falling between the reader's check
    // and its sleep, where it would be lost. If the read is already cancelled this runs during the
    // connect, which is why the connect comes before the read takes the mutex.
    auto& state = *static_cast<wren::StreamState*>(data);
    { const std::lock_guard lock(state.mutex); }
    state.changed.notify_all();
  }), &s, nullptr);
  // Stays 0, the end of the stream, when the writer has closed and no text is left.
  gssize result = 0;
  {
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] {
      return !s.chunks.empty() || s.closed || s.broken || s.unread || g_cancellable_is_cancelled(cancellable);
    });
    // Cancellation wins over queued text, and queued text over broken, so what was written arrives
    // before the error.
    if (g_cancellable_is_cancelled(cancellable) || s.unread) {
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CANCELLED, "The page is no longer read");
      result = -1;
    } else if (!s.chunks.empty()) {
      std::string& front = s.chunks.front();
      // At most one chunk per read: 10 bytes read 4 at a time give 4, 4 and 2, then the chunk
      // goes.
      const std::size_t n = std::min<std::size_t>(count, front.size() - s.offset);
      std::memcpy(buffer, front.data() + s.offset, n);
      s.offset += n;
      if (s.offset == front.size()) {
        s.chunks.pop_front();
        s.offset = 0;
      }
      result = static_cast<gssize>(n);
    } else if (s.broken) {
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "The page was not finished");
      result = -1;
    }
  }
  // Outside the lock: disconnecting waits for a handler that is running, and that handler needs
  // the mutex.
  if (handler != 0) g_cancellable_disconnect(cancellable, handler);
  return result;
}

static gboolean wren_page_stream_close(GInputStream* stream, GCancellable*, GError**) {
  wren::stopReading(**reinterpret_cast<WrenPageStream*>(stream)->state);
  return TRUE;
}

static void wren_page_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<WrenPageStream*>(object);
  wren::stopReading(**self->state);
  delete self->state;
  G_OBJECT_CLASS(wren_page_stream_parent_class)->finalize(object);
}

static void wren_page_stream_class_init(WrenPageStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = wren_page_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = wren_page_stream_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = wren_page_stream_close;
}

static void wren_page_stream_init(WrenPageStream* self) {
  self->state = new std::shared_ptr<wren::StreamState>(std::make_shared<wren::StreamState>());
}

}  // extern "C"

namespace wren {

GInputStream* newPageStream(std::shared_ptr<PageStreamWriter>& writer) {
  auto* stream = static_cast<WrenPageStream*>(g_object_new(wren_page_stream_get_type(), nullptr));
  // The state exists by now, as init runs inside g_object_new(); the writer takes its own share of
  // it.
  writer = std::make_shared<Writer>(*stream->state);
  return G_INPUT_STREAM(stream);
}

}  // namespace wren

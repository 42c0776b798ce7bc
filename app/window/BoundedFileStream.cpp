/*
 * Serves an open descriptor as a GInputStream that ends after a fixed number of bytes. The factory
 * at the bottom creates the GObject and fills its state; reads then advance the offset kept there
 * until the length is used up, the file ends or the shared flag turns true. Close gives up the
 * descriptor early, while finalize closes it if still held, hands the release callback on to the
 * main loop and frees the state.
 */
#include "app/window/BoundedFileStream.h"

#include <unistd.h>

#include <cerrno>

#include "app/core/BackgroundWork.h"

namespace wren {

namespace {

struct StreamState {
  // -1 means nothing is held; close and finalize both test for it, so the descriptor is closed
  // once.
  int fd = -1;
  std::uint64_t length = 0;
  std::uint64_t offset = 0;
  // May be null, in which case only the cancellable stops reads.
  std::shared_ptr<const std::atomic<bool>> ended;
  std::function<void()> released;
};

}  // namespace

}  // namespace wren

extern "C" {

struct WrenBoundedFileStream {
  GInputStream parent;
  // Held by pointer because GObject allocates instances as zeroed memory and runs no C++
  // constructors for the members.
  wren::StreamState* state;
};

struct WrenBoundedFileStreamClass {
  GInputStreamClass parent;
};

G_DEFINE_TYPE(WrenBoundedFileStream, wren_bounded_file_stream, G_TYPE_INPUT_STREAM)

static gssize wren_bounded_file_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                                            GError** error) {
  wren::StreamState& s = *reinterpret_cast<WrenBoundedFileStream*>(stream)->state;
  if ((s.ended && *s.ended) || g_cancellable_set_error_if_cancelled(cancellable, error)) {
    // A cancelled cancellable has already filled in the error; only the ended flag leaves it
    // empty.
    if (error != nullptr && *error == nullptr) g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CANCELLED, "Page ended");
    return -1;
  }
  // The offset never passes the length, so the subtraction cannot wrap. With length 10 and offset
  // 8, a request for 4096 becomes 2, and the next one returns 0, the end of the stream.
  const std::uint64_t want = std::min<std::uint64_t>(count, s.length - s.offset);
  if (want == 0) return 0;
  while (true) {
    const ssize_t n = pread(s.fd, buffer, want, static_cast<off_t>(s.offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(code), g_strerror(code));
      return -1;
    }
    // A file shorter than the length gives 0 here, which also reads as the end.
    s.offset += static_cast<std::uint64_t>(n);
    return n;
  }
}

static gboolean wren_bounded_file_stream_close(GInputStream* stream, GCancellable*, GError**) {
  wren::StreamState& s = *reinterpret_cast<WrenBoundedFileStream*>(stream)->state;
  if (s.fd >= 0) close(s.fd);
  s.fd = -1;
  return TRUE;
}

static void wren_bounded_file_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<WrenBoundedFileStream*>(object);
  if (self->state->fd >= 0) close(self->state->fd);
  if (self->state->released) wren::runOnMainLoop(std::move(self->state->released));
  delete self->state;
  G_OBJECT_CLASS(wren_bounded_file_stream_parent_class)->finalize(object);
}

static void wren_bounded_file_stream_class_init(WrenBoundedFileStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = wren_bounded_file_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = wren_bounded_file_stream_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = wren_bounded_file_stream_close;
}

static void wren_bounded_file_stream_init(WrenBoundedFileStream* self) { self->state = new wren::StreamState(); }

}  // extern "C"

namespace wren {

GInputStream* newBoundedFileStream(int fd, std::uint64_t length, std::shared_ptr<const std::atomic<bool>> ended,
                                   std::function<void()> released) {
  auto* stream = static_cast<WrenBoundedFileStream*>(g_object_new(wren_bounded_file_stream_get_type(), nullptr));
  stream->state->fd = fd;
  stream->state->length = length;
  stream->state->ended = std::move(ended);
  stream->state->released = std::move(released);
  return G_INPUT_STREAM(stream);
}

}  // namespace wren

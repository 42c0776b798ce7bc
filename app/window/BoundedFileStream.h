#pragma once
// A stream of the first bytes of an open file, so that the preview is handed a picture as
// it is read rather than held whole in memory. Reads run on whichever thread WebKit reads
// on (GLib's worker threads); the stream stops with an error once its page has ended.

#include <gio/gio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace wren {

// Takes `fd`, which it closes. At most `length` bytes are read, even from a file that grows.
// `released` runs on the main thread once the stream is gone.
GInputStream* newBoundedFileStream(int fd, std::uint64_t length, std::shared_ptr<const std::atomic<bool>> ended,
                                   std::function<void()> released);

}  // namespace wren

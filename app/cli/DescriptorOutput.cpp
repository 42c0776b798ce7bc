#include "app/cli/DescriptorOutput.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace wren {

void DescriptorOutput::write(std::span<const std::string_view> pieces) {
  std::vector<iovec> pending;
  pending.reserve(std::min<std::size_t>(pieces.size(), IOV_MAX));
  std::size_t next = 0;
  while (!failed_) {
    // Refill up to the system's limit of pieces per call.
    while (next < pieces.size() && pending.size() < IOV_MAX) {
      if (!pieces[next].empty())
        pending.push_back({const_cast<char*>(pieces[next].data()), pieces[next].size()});
      ++next;
    }
    if (pending.empty()) return;
    const ssize_t n = ::writev(fd_, pending.data(), static_cast<int>(pending.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready{fd_, POLLOUT, 0};  // an output set to non-blocking by whoever opened it
        ::poll(&ready, 1, -1);
        continue;
      }
      failed_ = true;
      errno_ = errno;
      return;
    }
    // Drop what was written, which may end inside a piece.
    auto written = static_cast<std::size_t>(n);
    std::size_t done = 0;
    while (done < pending.size() && written >= pending[done].iov_len) written -= pending[done++].iov_len;
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
    if (written > 0) {
      pending.front().iov_base = static_cast<char*>(pending.front().iov_base) + written;
      pending.front().iov_len -= written;
    }
  }
}

std::string DescriptorOutput::error() const { return std::strerror(errno_); }

}  // namespace wren

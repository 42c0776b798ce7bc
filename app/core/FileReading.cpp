#include "app/core/FileReading.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace wren {

namespace {

constexpr std::size_t kChunk = 1 << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void fail(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string tooLarge(std::uint64_t size, std::uint64_t limit) {
  return "The file is too large to open (" + describeSize(size) + "; the limit is " +
         describeSize(limit) + ").";
}

// Asks for the room of a large buffer not yet written to be backed by huge pages: a few
// hundred faults fewer per megabyte, which a large file read once otherwise spends. Only
// whole huge pages inside the buffer are asked for, so it takes no more memory.
void preferHugePages(char* data, std::size_t size) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Reads to the end or to one byte past the limit, in chunks, checking for cancellation.
std::optional<std::string> readAll(int fd, std::uint64_t expected, const ReadLimits& limits,
                                   std::string* error) {
  std::string bytes;
  // One byte more than expected: the read that finds the end (or a file grown meanwhile)
  // needs room too, and growing the buffer then would copy all of it.
  bytes.reserve(static_cast<std::size_t>(expected) + 1);
  if (expected >= 4 * kMegabyte) preferHugePages(bytes.data(), bytes.capacity());
  for (;;) {
    if (limits.cancelled != nullptr && limits.cancelled->load(std::memory_order_relaxed)) {
      fail(error, "The read was cancelled.");
      return std::nullopt;
    }
    // Never more than one byte past the limit, which is how a larger file shows.
    const std::size_t before = bytes.size();
    const std::uint64_t wanted = before < expected ? expected - before : before == expected && expected > 0 ? 1 : kChunk;
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>({kChunk, wanted, limits.maxBytes + 1 - before}));
    if (before + room > bytes.capacity()) {
      // A stream's buffer doubles, but never past the limit: the last step holds what was
      // read once more for a moment, not twice the limit (/dev/zero stops at the limit).
      // (The string doubles by itself when asked for less than twice its room.)
      const std::uint64_t doubled = std::max<std::uint64_t>(2 * std::uint64_t{bytes.capacity()}, before + room);
      bytes.reserve(static_cast<std::size_t>(doubled >= limits.maxBytes ? limits.maxBytes + 1 : doubled));
      if (bytes.capacity() - before >= 4 * kMegabyte) preferHugePages(bytes.data() + before, bytes.capacity() - before);
    }
    bytes.resize(before + room);
    const ssize_t n = read(fd, bytes.data() + before, room);
    if (n < 0) {
      bytes.resize(before);
      if (errno == EINTR) continue;
      fail(error, std::strerror(errno));
      return std::nullopt;
    }
    bytes.resize(before + static_cast<std::size_t>(n));
    if (n == 0) return bytes;
    if (bytes.size() > limits.maxBytes) {
      fail(error, "It is larger than the limit of " + describeSize(limits.maxBytes) + ".");
      return std::nullopt;
    }
  }
}

}  // namespace

std::string describeSize(std::uint64_t bytes) {
  char text[32];
  if (bytes < kMegabyte) {
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
  } else {
    const double megabytes = static_cast<double>(bytes) / static_cast<double>(kMegabyte);
    std::snprintf(text, sizeof text, megabytes < 10 ? "%.1f MB" : "%.0f MB", megabytes);
  }
  return text;
}

std::optional<std::string> readFileBounded(const std::string& path, const ReadLimits& limits,
                                           std::string* error) {
  // O_NONBLOCK: opening a named pipe must not wait for a writer. It changes nothing for
  // regular files.
  Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    fail(error, std::strerror(errno));
    return std::nullopt;
  }
  struct stat info {};
  if (fstat(file.get(), &info) != 0) {
    fail(error, std::strerror(errno));
    return std::nullopt;
  }
  if (S_ISREG(info.st_mode)) {
    if (static_cast<std::uint64_t>(info.st_size) > limits.maxBytes) {
      fail(error, tooLarge(static_cast<std::uint64_t>(info.st_size), limits.maxBytes));
      return std::nullopt;
    }
    return readAll(file.get(), static_cast<std::uint64_t>(info.st_size), limits, error);
  }
  if (limits.allowStreams && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    // A stream is read as it comes: back to blocking reads.
    fcntl(file.get(), F_SETFL, fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return readAll(file.get(), 0, limits, error);
  }
  fail(error, std::string("It is ") + kindOf(info.st_mode) + ", not a document.");
  return std::nullopt;
}

bool canReadFile(const std::string& path, std::uint64_t maxBytes) {
  Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat info {};
  return file.get() >= 0 && fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) &&
         static_cast<std::uint64_t>(info.st_size) <= maxBytes;
}

std::optional<std::string> readInputBounded(const std::string& path, std::uint64_t maxBytes,
                                            std::string* error) {
  const ReadLimits limits{maxBytes, true, nullptr};
  if (path == "-") return readAll(STDIN_FILENO, 0, limits, error);
  return readFileBounded(path, limits, error);
}

}  // namespace wren

#include "app/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wren {

namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A temporary file beside `path`, opened; -1 with errno set on failure.
int openTemporaryBeside(const std::string& path, std::string& temporary) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = name.find_last_of('.');
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  temporary = folderOf(path) + "/." + name + ".XXXXXX" + extension;
  const int fd = mkstemps(temporary.data(), static_cast<int>(extension.size()));
  if (fd >= 0 && fchmod(fd, newFileMode()) != 0) {
    const int saved = errno;
    close(fd);
    unlink(temporary.c_str());
    errno = saved;
    return -1;
  }
  return fd;
}

void syncFolder(const std::string& path) {
  if (const int dir = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

// Flushes and closes the written temporary file, then renames it over `path`; on any
// failure the temporary file goes and `path` stays as it was.
bool finish(int fd, bool written, const std::string& temporary, const std::string& path, std::string& error) {
  bool ok = written && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    error = std::strerror(saved);
    return false;
  }
  syncFolder(path);  // makes the rename itself durable
  return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  std::string temporary;
  const int fd = openTemporaryBeside(path, temporary);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  return finish(fd, writeAll(fd, bytes), temporary, path, error);
}

std::optional<std::string> makeTemporaryBeside(const std::string& path, std::string& error) {
  std::string temporary;
  const int fd = openTemporaryBeside(path, temporary);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  close(fd);
  return temporary;
}

bool replaceWithTemporary(const std::string& temporary, const std::string& path, std::string& error) {
  const int fd = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  return finish(fd, true, temporary, path, error);
}

}  // namespace wren

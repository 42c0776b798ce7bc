#include "app/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace wren {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows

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

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::string extensionOf(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 || name.size() - dot > 16 ? "" : name.substr(dot);
}

std::string absolute(const std::string& path) {
  if (path.starts_with('/')) return path;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + path : path;
}

// A new file `prefix` + random letters + `suffix`, created exclusively with `mode` (less the
// umask, which the kernel applies); -1 with errno set on failure.
int createUnique(const std::string& prefix, const std::string& suffix, mode_t mode, std::string& made) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    std::string letters;
    for (unsigned char r : random) letters += kLetters[r % (sizeof kLetters - 1)];
    made = prefix + letters + suffix;
    const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void syncFolder(const std::string& path) {
  if (const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "It is a folder.";
  if (S_ISSOCK(mode)) return "It is a socket, not a file.";
  if (S_ISBLK(mode)) return "It is a disk device, not a file.";
  return "It is not a regular file.";
}

// What a destination name comes to once its symbolic links are followed.
struct Destination {
  enum Kind { NewFile, ExistingFile, Stream } kind = NewFile;
  std::string path;  // the final name, or the name to open for a stream
  struct stat info {};
};

std::optional<Destination> resolve(const std::string& path, std::string& error) {
  if (path.empty() || path.ends_with('/')) {
    error = "It names a folder, not a file.";
    return std::nullopt;
  }
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    // /dev/stdout and /dev/fd/N lead here: an open file of this process, written as it is.
    if (current.starts_with("/proc/")) {
      Destination d{Destination::Stream, current};
      if (stat(current.c_str(), &d.info) == 0 && S_ISDIR(d.info.st_mode)) {
        error = kindOf(d.info.st_mode);
        return std::nullopt;
      }
      return d;
    }
    Destination d{Destination::NewFile, current};
    if (lstat(current.c_str(), &d.info) != 0) {
      if (errno != ENOENT) {
        error = std::strerror(errno);
        return std::nullopt;
      }
      // A new file, or the missing target of a link: its folder has to be there.
      const std::string folder = folderOf(current);
      struct stat folderInfo {};
      if (stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
        error = "The folder \u201C" + folder + "\u201D does not exist.";
        return std::nullopt;
      }
      return d;
    }
    if (S_ISLNK(d.info.st_mode)) {
      char link[PATH_MAX];
      const ssize_t n = readlink(current.c_str(), link, sizeof link - 1);
      if (n < 0) {
        error = std::strerror(errno);
        return std::nullopt;
      }
      const std::string target(link, static_cast<std::size_t>(n));
      current = target.starts_with('/') ? target : folderOf(current) + "/" + target;
      continue;
    }
    if (S_ISREG(d.info.st_mode)) {
      d.kind = Destination::ExistingFile;
      return d;
    }
    if (S_ISFIFO(d.info.st_mode) || S_ISCHR(d.info.st_mode)) {
      d.kind = Destination::Stream;
      return d;
    }
    error = kindOf(d.info.st_mode);
    return std::nullopt;
  }
  error = std::strerror(ELOOP);
  return std::nullopt;
}

// Another user's file keeps its owner where we may give it (as root), else at least its
// group; failing both it becomes ours, with the same permissions.
void keepOwner(int fd, std::optional<uid_t> owner, std::optional<gid_t> group) {
  if (!owner && !group) return;
  if (fchown(fd, owner.value_or(static_cast<uid_t>(-1)), group.value_or(static_cast<gid_t>(-1))) == 0 || !group) return;
  const int ignored = fchown(fd, static_cast<uid_t>(-1), *group);
  (void)ignored;
}

}  // namespace

std::optional<OutputFile> OutputFile::open(const std::string& path, std::string& error, OutputOptions options) {
  OutputFile output;
  if (path == "-" && options.allowStreams) {
    output.fd_ = STDOUT_FILENO;
    output.closeFd_ = false;
    output.stream_ = true;
    output.target_ = path;
    return output;
  }
  std::optional<Destination> destination = resolve(path, error);
  if (!destination) return std::nullopt;
  output.target_ = destination->path;

  if (destination->kind == Destination::Stream) {
    if (!options.allowStreams) {
      error = "It is not a regular file.";
      return std::nullopt;
    }
    // A regular file behind /dev/stdout is the shell's: added to, as ">" and ">>" expect.
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (options.waitForReader ? 0 : O_NONBLOCK) |
                      (S_ISREG(destination->info.st_mode) ? O_APPEND : 0);
    output.fd_ = ::open(destination->path.c_str(), flags);
    if (output.fd_ < 0) {
      error = errno == ENXIO ? "No program is reading from it." : std::strerror(errno);
      return std::nullopt;
    }
    // Once open, writes wait for the reader as usual.
    if (!options.waitForReader) fcntl(output.fd_, F_SETFL, fcntl(output.fd_, F_GETFL) & ~O_NONBLOCK);
    output.stream_ = true;
    return output;
  }

  mode_t mode = 0666;  // less the umask, for a new file
  if (destination->kind == Destination::ExistingFile) {
    // Replacing a file is changing it: not for a file the user may only read.
    if (faccessat(AT_FDCWD, destination->path.c_str(), W_OK, AT_EACCESS) != 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    output.mode_ = destination->info.st_mode & 0777;
    if (destination->info.st_uid != geteuid()) output.owner_ = destination->info.st_uid;
    if (destination->info.st_gid != getegid()) output.group_ = destination->info.st_gid;
    mode = *output.mode_;
  }
  // Hidden, beside the file, with its extension; a long name is shortened to fit.
  std::string name = nameOf(destination->path);
  const std::string extension = extensionOf(name);
  if (name.size() > 200) name = name.substr(0, 200 - extension.size()) + extension;
  output.fd_ = createUnique(folderOf(destination->path) + "/." + name + ".", extension, mode, output.temporary_);
  if (output.fd_ < 0) {
    error = std::strerror(errno);
    output.temporary_.clear();
    return std::nullopt;
  }
  return output;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      spool_(std::exchange(other.spool_, {})),
      fd_(std::exchange(other.fd_, -1)),
      closeFd_(other.closeFd_),
      stream_(other.stream_),
      handedOut_(other.handedOut_),
      mode_(other.mode_),
      owner_(other.owner_),
      group_(other.group_) {}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (fd_ >= 0 && closeFd_) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  if (!spool_.empty()) unlink(spool_.c_str());
  temporary_.clear();
  spool_.clear();
}

bool OutputFile::write(std::string_view bytes, std::string& error) {
  if (writeAll(fd_, bytes)) return true;
  error = std::strerror(errno);
  return false;
}

std::optional<std::string> OutputFile::fileName(std::string& error) {
  if (!stream_) {
    if (temporary_.empty()) {
      error = std::strerror(EBADF);
      return std::nullopt;
    }
    handedOut_ = true;
    return absolute(temporary_);
  }
  if (spool_.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    const int fd = createUnique(folder + "/wrenfold-markdown-", extensionOf(nameOf(target_)), 0600, spool_);
    if (fd < 0) {
      error = std::strerror(errno);
      spool_.clear();
      return std::nullopt;
    }
    close(fd);
  }
  return spool_;
}

bool OutputFile::commit(std::string& error) {
  if (fd_ < 0) {
    error = std::strerror(EBADF);
    return false;
  }
  int failure = 0;
  if (stream_) {
    // A printer's spool file goes into the stream.
    if (!spool_.empty()) {
      const int spool = ::open(spool_.c_str(), O_RDONLY | O_CLOEXEC);
      if (spool < 0) failure = errno;
      char buffer[1 << 16];
      for (ssize_t n = 0; spool >= 0 && failure == 0;) {
        n = read(spool, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failure = errno;
        if (n <= 0) break;
        if (!writeAll(fd_, std::string_view(buffer, static_cast<std::size_t>(n)))) failure = errno;
      }
      if (spool >= 0) close(spool);
    }
    if (closeFd_ && close(fd_) != 0 && failure == 0) failure = errno;
    fd_ = -1;
    discard();
    if (failure != 0) error = std::strerror(failure);
    return failure == 0;
  }

  // A printer may have replaced the temporary file under its name: what is renamed is
  // what the name holds now.
  if (handedOut_) {
    close(fd_);
    fd_ = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) failure = errno;
  }
  if (failure == 0) {
    keepOwner(fd_, owner_, group_);
    if (mode_ && fchmod(fd_, *mode_) != 0) failure = errno;
  }
  if (failure == 0 && fsync(fd_) != 0) failure = errno;
  if (fd_ >= 0 && close(fd_) != 0 && failure == 0) failure = errno;
  fd_ = -1;
  if (failure == 0 && std::rename(temporary_.c_str(), target_.c_str()) != 0) failure = errno;
  if (failure != 0) {
    discard();
    error = std::strerror(failure);
    return false;
  }
  temporary_.clear();
  syncFolder(target_);  // makes the rename itself durable
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error, OutputOptions options) {
  std::optional<OutputFile> output = OutputFile::open(path, error, options);
  if (!output) return false;
  // Not committed, the output is dropped, and with it the temporary file.
  return output->write(bytes, error) && output->commit(error);
}

}  // namespace wren

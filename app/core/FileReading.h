#pragma once
// Reading whole files whose names come from documents and users: never blocking on a named
// pipe or device, never reading without end (/dev/zero), and stopping early when the
// reader is no longer wanted.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace wren {

inline constexpr std::uint64_t kMegabyte = 1024 * 1024;

struct ReadLimits {
  std::uint64_t maxBytes = 0;
  // Pipes and character devices are read as streams up to maxBytes (the command line's
  // "<(command)" and /dev/stdin); otherwise only regular files are read.
  bool allowStreams = false;
  // Checked between chunks; once set, the read stops with no result.
  const std::atomic<bool>* cancelled = nullptr;
};

// The file's bytes; nothing, with a message for the user in `error`, when it is missing,
// unreadable, not a regular file, larger than the limit, or the read was cancelled.
std::optional<std::string> readFileBounded(const std::string& path, const ReadLimits& limits,
                                           std::string* error = nullptr);

// Whether `path` is a regular file this process may read, of at most `maxBytes`: what
// readFileBounded would open, told without reading it.
bool canReadFile(const std::string& path, std::uint64_t maxBytes);

// The command line converts what it is given, pipes included, up to this size.
inline constexpr std::uint64_t kCommandLineInputLimit = 1024 * kMegabyte;

// The command line's input: the file, or standard input for "-", read as streams are.
std::optional<std::string> readInputBounded(const std::string& path, std::uint64_t maxBytes,
                                            std::string* error);

// "12.5 MB" for messages.
std::string describeSize(std::uint64_t bytes);

}  // namespace wren

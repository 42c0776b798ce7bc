#pragma once
// Runs a piece of work in a forked child under limits of address space and time, and
// reports how it ended, how much memory it touched and asked for at its peak, and what it
// returned: a guard against runaway work in tests of hostile inputs. Memory asked for and
// never touched counts too: the program's allocator commits what it hands out. The child
// has none of the parent's threads, so the work must not rely on any (start servers
// inside the work).

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>

// AddressSanitizer reserves terabytes of address space for its shadow memory: under it a
// cap on address space stops the child before it starts, so only time is limited there
// (the release build's tests keep both limits).
#if defined(__SANITIZE_ADDRESS__)
#define WREN_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WREN_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace wren::test {

struct BoundedResult {
  bool finished = false;   // the work returned within the limits
  std::string output;      // what it returned
  long peakMegabytes = 0;  // the child's peak resident memory
  long askedMegabytes = 0;  // address space the work took at its peak, beyond what it started with
  double seconds = 0;
  std::string ending;  // how the child ended, for messages

  std::string describe() const {
    char text[200];
    std::snprintf(text, sizeof text, "%s after %.2f s, peak %ld MB resident, %ld MB asked for", ending.c_str(),
                  seconds, peakMegabytes, askedMegabytes);
    return text;
  }
};

// A "VmSize:" or "VmPeak:" figure of this process, in kilobytes.
inline long ownMemoryFigure(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
  return 0;
}

struct Limits {
  unsigned long long addressSpace = 6ull << 30;
  unsigned seconds = 20;
};

inline BoundedResult runBounded(const Limits& limits, const std::function<std::string()>& work) {
  BoundedResult result;
  int channel[2];
  if (pipe(channel) != 0) return result;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
#ifndef WREN_TEST_ADDRESS_SANITIZER
    const rlimit space{limits.addressSpace, limits.addressSpace};
    setrlimit(RLIMIT_AS, &space);
#endif
    alarm(limits.seconds);  // SIGALRM ends the child
    const long startSize = ownMemoryFigure("VmSize:");
    std::string output;
    int status = 0;
    try {
      output = work();
    } catch (const std::bad_alloc&) {
      output = "out of memory";
      status = 3;
    }
    // The figure goes last, after a line feed and a marker.
    output += "\n@asked " + std::to_string((ownMemoryFigure("VmPeak:") - startSize) / 1024);
    for (std::size_t sent = 0; sent < output.size();) {
      const ssize_t n = write(channel[1], output.data() + sent, output.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    _exit(status);
  }
  close(channel[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(channel[0]);
  if (const std::size_t marker = result.output.rfind("\n@asked "); marker != std::string::npos) {
    result.askedMegabytes = std::atol(result.output.c_str() + marker + 8);
    result.output.resize(marker);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    result.ending = "not started";
    return result;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peakMegabytes = usage.ru_maxrss / 1024;
  result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.ending = WIFSIGNALED(status) ? (WTERMSIG(status) == SIGALRM ? "out of time" : "killed by a signal")
                  : WEXITSTATUS(status) == 3 ? "out of memory"
                  : WEXITSTATUS(status) == 0 ? "finished"
                                             : "failed";
  return result;
}

}  // namespace wren::test

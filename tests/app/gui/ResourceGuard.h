#pragma once
// A limit of time and memory around one hostile case: the resident memory of this process
// and of every process it started (WebKit's web and network processes) is sampled while the
// main loop runs, and a wait ends early once the case has used more than it may.

#include <dirent.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wren::test {

// Resident kilobytes of this process and all its descendants.
inline long treeResidentKilobytes() {
  std::map<int, int> parentOf;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const int pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      const std::string stat = "/proc/" + std::string(entry->d_name) + "/stat";
      if (FILE* file = std::fopen(stat.c_str(), "r")) {
        char line[1024] = {};
        if (std::fgets(line, sizeof line, file) != nullptr) {
          // The command name may hold spaces; the parent is the second field after ')'.
          if (const char* close = std::strrchr(line, ')')) {
            char state = 0;
            int parent = 0;
            if (std::sscanf(close + 1, " %c %d", &state, &parent) == 2) parentOf[pid] = parent;
          }
        }
        std::fclose(file);
      }
    }
    closedir(proc);
  }
  std::vector<int> tree = {getpid()};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const auto& [pid, parent] : parentOf)
      if (parent == tree[i]) tree.push_back(pid);
  long total = 0;
  for (const int pid : tree) {
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    if (FILE* file = std::fopen(status.c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, file) != nullptr) {
        long kilobytes = 0;
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) total += kilobytes;
      }
      std::fclose(file);
    }
  }
  return total;
}

class ResourceGuard {
 public:
  ResourceGuard(long megabytes, int seconds)
      : limitKilobytes_(megabytes * 1024), deadline_(g_get_monotonic_time() + seconds * G_USEC_PER_SEC),
        started_(g_get_monotonic_time()), baseline_(treeResidentKilobytes()) {
    timer_ = g_timeout_add(50, [](gpointer self) -> gboolean {
      static_cast<ResourceGuard*>(self)->sample();
      return G_SOURCE_CONTINUE;
    }, this);
  }
  ~ResourceGuard() { g_source_remove(timer_); }
  ResourceGuard(const ResourceGuard&) = delete;
  ResourceGuard& operator=(const ResourceGuard&) = delete;

  // Runs the main loop until `done` holds or the case is over its limits; whether it held.
  bool runUntil(const std::function<bool()>& done) {
    while (!done() && !exceeded()) g_main_context_iteration(nullptr, TRUE);
    return done();
  }
  void runFor(int milliseconds) {
    const gint64 end = g_get_monotonic_time() + milliseconds * 1000L;
    runUntil([&] { return g_get_monotonic_time() >= end; });
  }

  bool exceeded() const { return peakGrowth() > limitKilobytes_ || g_get_monotonic_time() > deadline_; }
  long peakGrowthMegabytes() const { return peakGrowth() / 1024; }
  double seconds() const { return static_cast<double>(g_get_monotonic_time() - started_) / 1e6; }
  std::string report() const {
    return "peak growth " + std::to_string(peakGrowthMegabytes()) + " MB, " + std::to_string(seconds()) + " s";
  }

 private:
  void sample() { peak_ = std::max(peak_, treeResidentKilobytes()); }
  long peakGrowth() const { return std::max(0L, peak_ - baseline_); }

  long limitKilobytes_;
  gint64 deadline_;
  gint64 started_;
  long baseline_;
  long peak_ = 0;
  guint timer_ = 0;
};

}  // namespace wren::test

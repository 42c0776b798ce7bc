#pragma once
// Helpers shared by the reader's tests: a scratch folder and running the GLib main loop.

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

namespace wren::test {

// A fresh folder under the temporary directory, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    char* made = g_dir_make_tmp("wren-test-XXXXXX", nullptr);
    path_ = made;
    g_free(made);
  }
  ~ScratchFolder() { removeTree(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

  static void write(const std::string& path, std::string_view bytes) {
    g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  }
  // Writes in place (same inode), as an editor that truncates and rewrites does.
  static void overwrite(const std::string& path, std::string_view bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  static void append(const std::string& path, std::string_view bytes) {
    FILE* file = std::fopen(path.c_str(), "ab");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

 private:
  static void removeTree(const std::string& path) {
    // A link is removed, never followed: it may lead out of the folder.
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
      g_unlink(path.c_str());
    } else if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
      while (const char* name = g_dir_read_name(dir)) removeTree(path + "/" + name);
      g_dir_close(dir);
      g_rmdir(path.c_str());
    } else {
      g_unlink(path.c_str());
    }
  }
  std::string path_;
};

// Works as an ordinary user (nobody), tools included: root reads and writes files whatever
// their permissions say. The saved user stays root, so the test can become root again.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() : wasRoot_(geteuid() == 0) {
    if (wasRoot_) {
      EXPECT_EQ(setresuid(65534, 65534, 0), 0);
    }
  }
  ~AsOrdinaryUser() {
    if (wasRoot_) {
      EXPECT_EQ(setresuid(0, 0, 0), 0);
    }
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  bool wasRoot_;
};

// Runs the default main context until `done` holds or `timeoutMs` passed; whether it held.
inline bool runUntil(const std::function<bool()>& done, guint timeoutMs) {
  bool timedOut = false;
  guint timer = g_timeout_add(timeoutMs, [](gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &timedOut);
  while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(timer);
  return done();
}

// Runs the default main context for a while.
inline void runFor(guint milliseconds) {
  runUntil([] { return false; }, milliseconds);
}

}  // namespace wren::test

/*
 * Exercises FileWatcher against real files by counting its callbacks, with runFor and runUntil
 * giving events time to arrive. Most tests change the file and wait for the expected count, and
 * several then let extra time pass to catch a surplus callback or change the file again to show
 * that the path is still followed. The destruction test also compares the watch count of the
 * shared InotifyHub before and after. Callbacks write into the fixture or the test's own
 * variables, so the watchers are locals that end before the fixture does.
 */
#include "app/core/FileWatcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "TestSupport.h"

namespace wren {
namespace {

using test::runFor;
using test::runUntil;
using test::ScratchFolder;

// The listing's own descriptor is counted too; it adds the same to each call, so two counts can
// still be compared.
std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

class FileWatcherTest : public testing::Test {
 protected:
  FileWatcherTest() { ScratchFolder::write(path, "first\n"); }

  std::unique_ptr<FileWatcher> watch() {
    return std::make_unique<FileWatcher>(path, [this] { ++callbacks; });
  }
  // Accepts a count above expected, so a test that forbids extra callbacks compares callbacks
  // exactly afterwards.
  bool waitForCallbacks(int expected) {
    return runUntil([&] { return callbacks >= expected; }, 3000);
  }

  ScratchFolder folder;
  std::string path = folder.file("watched.md");
  int callbacks = 0;
};

// The ways editors save, each followed by a later write to show the watcher still follows the path.
struct SaveCase {
  const char* name;
  // A plain function pointer, so the lambdas cannot capture; what they need comes as arguments.
  void (*save)(const std::string& path, const ScratchFolder& folder);
};

class SavePatterns : public FileWatcherTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SavePatterns, ProduceOneCallbackAndWatchingGoesOn) {
  auto watcher = watch();
  ASSERT_TRUE(watcher->isWatching());
  GetParam().save(path, folder);
  ASSERT_TRUE(waitForCallbacks(1));
  // A second callback for the same save would have this time to arrive, and the exact count below
  // would show it.
  runFor(300);
  EXPECT_EQ(callbacks, 1);
  // A rename over the path puts another inode there, so the watch may have to be set up anew; a
  // write made before that might go unseen.
  ASSERT_TRUE(runUntil([&] { return watcher->isWatching(); }, 3000));
  ScratchFolder::overwrite(path, "later\n");
  EXPECT_TRUE(waitForCallbacks(2));
}

INSTANTIATE_TEST_SUITE_P(
    Editors, SavePatterns,
    testing::Values(
        SaveCase{"WriteInPlace", [](const std::string& p, const ScratchFolder&) { ScratchFolder::overwrite(p, "second\n"); }},
        SaveCase{"Append", [](const std::string& p, const ScratchFolder&) { ScratchFolder::append(p, "more\n"); }},
        SaveCase{"RenameNewFileOver",
                 [](const std::string& p, const ScratchFolder& f) {
                   std::string temporary = f.file(".watched.md.swp");
                   ScratchFolder::write(temporary, "replaced\n");
                   std::rename(temporary.c_str(), p.c_str());
                 }},
        SaveCase{"Chmod", [](const std::string& p, const ScratchFolder&) { chmod(p.c_str(), 0600); }}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// Deleted and written again later, as a build that cleans and regenerates does: the delete
// is one callback, the file coming back another, and the new file is followed from then on.
class DeleteThenRecreate : public FileWatcherTest, public testing::WithParamInterface<guint> {};

TEST_P(DeleteThenRecreate, ReportsTheNewFileAndFollowsIt) {
  auto watcher = watch();
  std::remove(path.c_str());
  // Waiting for the delete's callback first keeps it apart from the one for the new file;
  // otherwise the two could merge into one.
  ASSERT_TRUE(waitForCallbacks(1));
  runFor(GetParam());
  ScratchFolder::write(path, "back again\n");
  ASSERT_TRUE(waitForCallbacks(2));
  ASSERT_TRUE(runUntil([&] { return watcher->isWatching(); }, 2000));
  runFor(300);
  EXPECT_EQ(callbacks, 2);
  ScratchFolder::overwrite(path, "and edited\n");
  EXPECT_TRUE(waitForCallbacks(3));
}

INSTANTIATE_TEST_SUITE_P(AfterMilliseconds, DeleteThenRecreate, testing::Values(0u, 500u, 3000u));

TEST_F(FileWatcherTest, AFolderMovedAwayAndBackIsFollowed) {
  const std::string inner = folder.file("docs");
  g_mkdir(inner.c_str(), 0755);
  const std::string file = inner + "/notes.md";
  ScratchFolder::write(file, "one\n");
  auto watcher = std::make_unique<FileWatcher>(file, [this] { ++callbacks; });
  const std::string away = folder.file("docs-moved");
  std::rename(inner.c_str(), away.c_str());
  ASSERT_TRUE(waitForCallbacks(1));
  // The folder must be seen as gone before it returns. Neither rename touches the contents of
  // notes.md; only its path stops leading to it and then leads to it again.
  ASSERT_TRUE(runUntil([&] { return !watcher->isWatching(); }, 2000));
  std::rename(away.c_str(), inner.c_str());
  ASSERT_TRUE(waitForCallbacks(2));
  ASSERT_TRUE(runUntil([&] { return watcher->isWatching(); }, 2000));
  ScratchFolder::append(file, "two\n");
  EXPECT_TRUE(waitForCallbacks(3));
}

TEST_F(FileWatcherTest, ASymbolicLinkSwitchedToAnotherFileIsFollowed) {
  const std::string first = folder.file("first.md");
  const std::string second = folder.file("second.md");
  const std::string link = folder.file("current.md");
  ScratchFolder::write(first, "first\n");
  ScratchFolder::write(second, "second\n");
  ASSERT_EQ(symlink(first.c_str(), link.c_str()), 0);
  auto watcher = std::make_unique<FileWatcher>(link, [this] { ++callbacks; });
  // As ln -sfn does: a new link renamed over the old one.
  const std::string fresh = folder.file(".current.md.tmp");
  ASSERT_EQ(symlink(second.c_str(), fresh.c_str()), 0);
  std::rename(fresh.c_str(), link.c_str());
  ASSERT_TRUE(waitForCallbacks(1));
  runFor(300);
  // Now the second file is the one followed, and the first no longer matters.
  ScratchFolder::append(first, "x");
  runFor(400);
  EXPECT_EQ(callbacks, 1);
  ScratchFolder::append(second, "x");
  EXPECT_TRUE(waitForCallbacks(2));
}

TEST_F(FileWatcherTest, ManyWatchersInOneProcessAllWork) {
  // More than the kernel's default of 128 inotify instances per user.
  constexpr int kCount = 150;
  std::vector<std::unique_ptr<FileWatcher>> watchers;
  // One counter per watcher, sized in full beforehand. Each callback captures its own i, so a
  // watcher that misses its file's change leaves a zero behind.
  std::vector<int> seen(kCount, 0);
  for (int i = 0; i < kCount; ++i) {
    const std::string file = folder.file("doc" + std::to_string(i) + ".md");
    ScratchFolder::write(file, "x");
    watchers.push_back(std::make_unique<FileWatcher>(file, [&seen, i] { ++seen[i]; }));
    ASSERT_TRUE(watchers.back()->isWatching()) << i;
  }
  for (int i = 0; i < kCount; ++i) ScratchFolder::append(folder.file("doc" + std::to_string(i) + ".md"), "y");
  EXPECT_TRUE(runUntil([&] { return std::count(seen.begin(), seen.end(), 0) == 0; }, 3000));
}

TEST_F(FileWatcherTest, ABurstOfWritesGivesOneCallback) {
  auto watcher = watch();
  // The five writes span about 160 ms, and the 400 ms wait at the end would show a second
  // callback.
  for (int i = 0; i < 5; ++i) {
    ScratchFolder::append(path, "x");
    runFor(40);  // well inside the debounce delay
  }
  ASSERT_TRUE(waitForCallbacks(1));
  runFor(400);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(FileWatcherTest, SeparateWritesGiveOneCallbackEach) {
  auto watcher = watch();
  for (int i = 1; i <= 3; ++i) {
    ScratchFolder::append(path, "x");
    // The next write waits for this one's callback, so no two writes share one debounce delay.
    ASSERT_TRUE(waitForCallbacks(i));
    runFor(100);
  }
  EXPECT_EQ(callbacks, 3);
}

TEST_F(FileWatcherTest, DestructionDropsPendingWorkAndTheWatches) {
  struct Case {
    const char* name;
    void (*change)(const std::string& path);
  };
  const Case cases[] = {
      {"pending callback", [](const std::string& p) { ScratchFolder::append(p, "x"); }},
      {"pending reopen", [](const std::string& p) { std::remove(p.c_str()); }},
  };
  InotifyHub& hub = InotifyHub::instance();
  runFor(10);  // the main context opens its own wake-up descriptor on first use
  for (const Case& c : cases) {
    // Written before the watcher exists, so that this write is not what it reports; it also
    // restores the file for a case that follows a delete.
    ScratchFolder::write(path, "first\n");
    callbacks = 0;
    // Both baselines are taken before the watcher is made, so anything it leaves open shows up as
    // a difference.
    const std::size_t descriptors = openDescriptors();
    const std::size_t watches = hub.watchCount();
    auto watcher = watch();
    c.change(path);
    runFor(30);  // the event arrives; its callback and any reopen are still scheduled
    watcher.reset();
    // Longer than both delays together, so a timer that outlived the watcher would have fired by
    // now and shown up in the checks below.
    runFor(FileWatcher::kDebounceMs + FileWatcher::kRestartMs + 100);
    EXPECT_EQ(callbacks, 0) << c.name;
    EXPECT_EQ(openDescriptors(), descriptors) << c.name;
    EXPECT_EQ(hub.watchCount(), watches) << c.name;
  }
}

TEST_F(FileWatcherTest, AMissingFileIsReportedWhenItAppears) {
  std::string later = folder.file("later.md");
  auto watcher = std::make_unique<FileWatcher>(later, [this] { ++callbacks; });
  EXPECT_FALSE(watcher->isWatching());
  runFor(300);
  // A file missing from the start is no change in itself, so nothing is reported until it is
  // written.
  EXPECT_EQ(callbacks, 0);
  ScratchFolder::write(later, "here now\n");
  ASSERT_TRUE(waitForCallbacks(1));
  ASSERT_TRUE(runUntil([&] { return watcher->isWatching(); }, 2000));
  ScratchFolder::append(later, "x");
  EXPECT_TRUE(waitForCallbacks(2));
}

}  // namespace
}  // namespace wren

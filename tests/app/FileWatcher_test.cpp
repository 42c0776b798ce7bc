#include "app/core/FileWatcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"

namespace wren {
namespace {

using test::runFor;
using test::runUntil;
using test::ScratchFolder;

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
  void (*save)(const std::string& path, const ScratchFolder& folder);
};

class SavePatterns : public FileWatcherTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SavePatterns, ProduceOneCallbackAndWatchingGoesOn) {
  auto watcher = watch();
  ASSERT_TRUE(watcher->isWatching());
  GetParam().save(path, folder);
  ASSERT_TRUE(waitForCallbacks(1));
  runFor(300);
  EXPECT_EQ(callbacks, 1);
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

TEST_F(FileWatcherTest, DeleteThenRecreateOneSecondLaterIsFollowed) {
  auto watcher = watch();
  std::remove(path.c_str());
  ASSERT_TRUE(waitForCallbacks(1));
  runFor(1000 - FileWatcher::kDebounceMs);
  EXPECT_FALSE(watcher->isWatching());
  EXPECT_GT(watcher->reopenAttempts(), 0);
  ScratchFolder::write(path, "back again\n");
  ASSERT_TRUE(runUntil([&] { return watcher->isWatching(); }, 2000));
  EXPECT_EQ(watcher->reopenAttempts(), 0);
  EXPECT_EQ(callbacks, 1);
  ScratchFolder::overwrite(path, "and edited\n");
  EXPECT_TRUE(waitForCallbacks(2));
}

TEST_F(FileWatcherTest, DeleteForGoodGivesUpAfterTwentyRetries) {
  auto watcher = watch();
  std::remove(path.c_str());
  ASSERT_TRUE(waitForCallbacks(1));
  // 0.1 s to the first reopen, then 20 retries 0.25 s apart.
  ASSERT_TRUE(runUntil([&] { return watcher->reopenAttempts() == FileWatcher::kRetryLimit; }, 8000));
  runFor(600);
  EXPECT_EQ(watcher->reopenAttempts(), FileWatcher::kRetryLimit);
  EXPECT_FALSE(watcher->isWatching());
  ScratchFolder::write(path, "too late\n");
  runFor(600);
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(watcher->isWatching());
}

TEST_F(FileWatcherTest, ABurstOfWritesGivesOneCallback) {
  auto watcher = watch();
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
    ASSERT_TRUE(waitForCallbacks(i));
    runFor(100);
  }
  EXPECT_EQ(callbacks, 3);
}

TEST_F(FileWatcherTest, DestructionDropsPendingWorkAndTheDescriptor) {
  struct Case {
    const char* name;
    void (*change)(const std::string& path);
  };
  const Case cases[] = {
      {"pending callback", [](const std::string& p) { ScratchFolder::append(p, "x"); }},
      {"pending reopen", [](const std::string& p) { std::remove(p.c_str()); }},
  };
  for (const Case& c : cases) {
    ScratchFolder::write(path, "first\n");
    callbacks = 0;
    runFor(10);  // the main context opens its own wake-up descriptor on first use
    std::size_t before = openDescriptors();
    auto watcher = watch();
    c.change(path);
    runFor(30);  // the event arrives; its callback and any reopen are still scheduled
    watcher.reset();
    runFor(FileWatcher::kDebounceMs + FileWatcher::kRetryMs + 100);
    EXPECT_EQ(callbacks, 0) << c.name;
    EXPECT_EQ(openDescriptors(), before) << c.name;
  }
}

TEST_F(FileWatcherTest, AMissingFileIsTriedAgainUntilItAppears) {
  std::string later = folder.file("later.md");
  auto watcher = std::make_unique<FileWatcher>(later, [this] { ++callbacks; });
  EXPECT_FALSE(watcher->isWatching());
  EXPECT_EQ(watcher->reopenAttempts(), 1);
  ScratchFolder::write(later, "here now\n");
  ASSERT_TRUE(runUntil([&] { return watcher->isWatching(); }, 2000));
  ScratchFolder::append(later, "x");
  EXPECT_TRUE(waitForCallbacks(1));
}

}  // namespace
}  // namespace wren

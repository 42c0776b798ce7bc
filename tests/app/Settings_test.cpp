/*
 * Checks that what one Settings object saves is found by the next one built on the same path,
 * which plays the part of a restart, and that missing, damaged or hand-written values fall back to
 * a default. Most tests prepare the file by hand or through a setter and then read it with a fresh
 * object, so that a value held only in memory cannot pass. One test puts unusual things in the
 * file's place and reads and saves on another thread, because a named pipe could block it for
 * good. The last two tests check the arithmetic for the window and the source pane, which needs no
 * file.
 */
#include "app/core/Settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "TestSupport.h"
#include "app/core/WindowGeometry.h"

namespace wren {
namespace {

using test::ScratchFolder;

TEST(Settings, StoredZoomDefaultsToOneAndIsUsedAsStored) {
  ScratchFolder folder;
  struct Case {
    const char* file;
    double zoom;
  };
  // Finite values above zero are used as they stand, even outside the range that the zoom commands
  // keep to, such as 5 or 0.1. Zero, negative values, nan, inf, words and a file that cannot be
  // parsed all give 1.0.
  const Case cases[] = {
      {nullptr, 1.0},
      {"[Reader]\nTextZoom=1.5\n", 1.5},
      {"[Reader]\nTextZoom=0.5\n", 0.5},
      {"[Reader]\nTextZoom=3.0\n", 3.0},
      {"[Reader]\nTextZoom=5\n", 5.0},  // another program's value, until the next zoom command
      {"[Reader]\nTextZoom=0.1\n", 0.1},
      {"[Reader]\nTextZoom=0\n", 1.0},
      {"[Reader]\nTextZoom=-2\n", 1.0},
      {"[Reader]\nTextZoom=big\n", 1.0},
      {"[Reader]\nTextZoom=nan\n", 1.0},
      {"[Reader]\nTextZoom=inf\n", 1.0},
      {"not a key file \x01\x02", 1.0},
  };
  for (const Case& c : cases) {
    std::string path = folder.file("settings.ini");
    // Clearing the path first means that the case without a file really has none, wherever it
    // stands in the table.
    std::remove(path.c_str());
    if (c.file != nullptr) ScratchFolder::write(path, c.file);
    EXPECT_DOUBLE_EQ(Settings(path).storedZoom(), c.zoom) << (c.file ? c.file : "(no file)");
  }
}

TEST(Settings, ZoomCommandsStayWithinTheLimits) {
  ScratchFolder folder;
  Settings settings(folder.file("settings.ini"));
  struct Case {
    double from;
    double factor;
    double stored;
  };
  // With a step of 1.1, zooming out from 5.0 asks for about 4.55, which is still over the limit,
  // so both directions from 5.0 end at 3.0.
  const Case cases[] = {
      {2.9, Settings::kZoomStep, 3.0},        // not 3.19
      {0.52, 1 / Settings::kZoomStep, 0.5},   // not 0.47
      {1.0, Settings::kZoomStep, 1.1},
      {5.0, Settings::kZoomStep, 3.0},        // a stored 5 is limited by the next command
      {5.0, 1 / Settings::kZoomStep, 3.0},
  };
  for (const Case& c : cases) {
    // The value returned is the one after limiting, and the fresh object on the next line shows
    // that the same value reached the file.
    EXPECT_DOUBLE_EQ(settings.setZoom(c.from * c.factor), c.stored) << c.from;
    EXPECT_DOUBLE_EQ(Settings(settings.path()).storedZoom(), c.stored) << c.from;
  }
}

TEST(Settings, ToolbarItemsSurviveARestartAndCanBeForgotten) {
  ScratchFolder folder;
  const std::string path = folder.file("settings.ini");
  EXPECT_EQ(Settings(path).toolbarItems(), std::nullopt);
  // Each temporary Settings is gone at the end of its statement, so the next one can know the
  // items only from the file.
  Settings(path).setToolbarItems(std::vector<std::string>{"Print", "Find"});
  EXPECT_EQ(Settings(path).toolbarItems(), (std::vector<std::string>{"Print", "Find"}));
  // An empty list is a choice, a toolbar with nothing on it, and must not come back as nullopt,
  // which means that no choice is stored.
  Settings(path).setToolbarItems(std::vector<std::string>{});
  EXPECT_EQ(Settings(path).toolbarItems(), std::vector<std::string>{});
  Settings(path).setToolbarItems(std::nullopt);
  EXPECT_EQ(Settings(path).toolbarItems(), std::nullopt);
}

TEST(Settings, TheOutlinesStateSurvivesARestart) {
  ScratchFolder folder;
  const std::string path = folder.file("settings.ini");
  EXPECT_FALSE(Settings(path).outlineShown());
  EXPECT_EQ(Settings(path).outlineWidth(), std::nullopt);
  Settings(path).setOutlineShown(true);
  Settings(path).setOutlineWidth(260);
  EXPECT_TRUE(Settings(path).outlineShown());
  EXPECT_EQ(Settings(path).outlineWidth(), 260);
  Settings(path).setOutlineWidth(20);  // too narrow to be kept
  // The width of 260 saved before does not come back: after a width that is too narrow there is
  // none at all.
  EXPECT_EQ(Settings(path).outlineWidth(), std::nullopt);
}

TEST(Settings, TheStyleSurvivesARestartAndUnknownNamesFollowTheSystem) {
  ScratchFolder folder;
  const std::string path = folder.file("settings.ini");
  EXPECT_EQ(Settings(path).style(), StylePreference::FollowSystem);
  // FollowSystem comes last so that it has to replace a stored Light; on a new file it would pass
  // without having been saved.
  for (StylePreference style : {StylePreference::Dark, StylePreference::Light, StylePreference::FollowSystem}) {
    Settings(path).setStyle(style);
    EXPECT_EQ(Settings(path).style(), style);
  }
  // Another version's name, or a damaged value, is no choice.
  for (const char* file : {"[Reader]\nStyle=sepia\n", "[Reader]\nStyle=\n", "[Reader]\nStyle=Dark\n"}) {
    // "Dark" with a capital is refused as well, although StylePreference::Dark survives being
    // saved: the name in the file has to match exactly.
    ScratchFolder::overwrite(path, file);
    EXPECT_EQ(Settings(path).style(), StylePreference::FollowSystem) << file;
  }
  // The zoom and the style are kept side by side.
  Settings(path).setStyle(StylePreference::Dark);
  // Saving the zoom must carry over the other keys in the file, or the style chosen just before
  // would be lost.
  Settings(path).setZoom(1.5);
  EXPECT_EQ(Settings(path).style(), StylePreference::Dark);
  EXPECT_DOUBLE_EQ(Settings(path).storedZoom(), 1.5);
}

TEST(Settings, PageNumbersInPrintAreOnUntilTurnedOffAndStaySo) {
  ScratchFolder folder;
  const std::string path = folder.file("settings.ini");
  EXPECT_TRUE(Settings(path).pageNumbersInPrint());
  Settings(path).setZoom(1.5);  // a file written without the key: still on
  EXPECT_TRUE(Settings(path).pageNumbersInPrint());
  Settings(path).setPageNumbersInPrint(false);
  EXPECT_FALSE(Settings(path).pageNumbersInPrint());
  Settings(path).setZoom(2.0);  // kept when something else is saved
  EXPECT_FALSE(Settings(path).pageNumbersInPrint());
  // This replaces the whole file, so the stored "off" is gone, and a value that is neither true
  // nor false counts as on.
  ScratchFolder::write(path, "[Reader]\nPageNumbersInPrint=maybe\n");
  EXPECT_TRUE(Settings(path).pageNumbersInPrint());
}

TEST(Settings, RemotePicturesAndTheirFoldersSurviveARestart) {
  ScratchFolder folder;
  const std::string path = folder.file("settings.ini");
  struct Case {
    const char* file;
    RemotePicturesChoice choice;
  };
  // An unknown word and a missing key both mean Load; only the exact words turn loading off or
  // into a question.
  const Case cases[] = {
      {"[Reader]\nRemotePictures=ask\n", RemotePicturesChoice::Ask},
      {"[Reader]\nRemotePictures=never\n", RemotePicturesChoice::Never},
      {"[Reader]\nRemotePictures=sometimes\n", RemotePicturesChoice::Load},
      {"[Reader]\n", RemotePicturesChoice::Load},
  };
  for (const Case& c : cases) {
    ScratchFolder::write(path, c.file);
    EXPECT_EQ(Settings(path).remotePictures(), c.choice) << c.file;
  }
  {
    // The block ends this object before the file is read again below.
    Settings settings(path);
    settings.setRemotePictures(RemotePicturesChoice::Ask);
    // The slash at the end is dropped when the folder is kept, as the comparison below shows.
    settings.allowRemotePicturesIn("/home/reader/notes/");
    settings.allowRemotePicturesIn("relative/folder");  // not a place: ignored
  }
  Settings again(path);
  EXPECT_EQ(again.remotePictures(), RemotePicturesChoice::Ask);
  ASSERT_EQ(again.remotePictureFolders(), std::vector<std::string>{"/home/reader/notes"});
  struct Document {
    const char* path;
    bool loads;
  };
  // A document belongs to a folder only if a slash follows the folder's name:
  // "/home/reader/notes-old/c.md" begins with the same letters but lies elsewhere. Any depth below
  // counts, but the folder's own path does not.
  const Document documents[] = {
      {"/home/reader/notes/a.md", true},
      {"/home/reader/notes/deep/below/b.md", true},
      {"/home/reader/notes-old/c.md", false},  // a longer name is another folder
      {"/home/reader/d.md", false},
      {"/home/reader/notes", false},
  };
  for (const Document& d : documents) EXPECT_EQ(again.loadsRemotePictures(d.path), d.loads) << d.path;
  // The folder list matters only under Ask. Never refuses even a document in an allowed folder,
  // and Load accepts one that is in none.
  again.setRemotePictures(RemotePicturesChoice::Never);
  EXPECT_FALSE(again.loadsRemotePictures("/home/reader/notes/a.md"));
  again.setRemotePictures(RemotePicturesChoice::Load);
  EXPECT_TRUE(again.loadsRemotePictures("/anywhere/e.md"));
  // A folder list written by hand with relative entries keeps only the absolute ones.
  ScratchFolder::write(path, "[Reader]\nRemotePictures=ask\nRemotePictureFolders=relative;/abs;\n");
  // The semicolon at the end closes the last entry and does not add an empty one.
  EXPECT_EQ(Settings(path).remotePictureFolders(), std::vector<std::string>{"/abs"});
}

TEST(Settings, ScrollingSourceAndPageTogetherIsOnUntilTurnedOffAndStaysSo) {
  ScratchFolder folder;
  const std::string path = folder.file("settings.ini");
  EXPECT_TRUE(Settings(path).scrollTogether());
  Settings(path).setZoom(1.5);  // a file written without the key: still on
  EXPECT_TRUE(Settings(path).scrollTogether());
  Settings(path).setScrollTogether(false);
  EXPECT_FALSE(Settings(path).scrollTogether());
  Settings(path).setZoom(2.0);  // kept when something else is saved
  EXPECT_FALSE(Settings(path).scrollTogether());
  // With the stored "off" replaced, a word that is no yes or no counts as on, the same as a
  // missing key.
  ScratchFolder::write(path, "[Reader]\nScrollSourceWithPage=perhaps\n");
  EXPECT_TRUE(Settings(path).scrollTogether());
}

TEST(Settings, WindowSizeAndZoomSurviveARestart) {
  ScratchFolder folder;
  std::string path = folder.file("wrenfold-markdown/settings.ini");  // the folder is made on save
  {
    Settings settings(path);
    // With no file yet there is no remembered size, and nullopt leaves the choice of a first size
    // to the caller.
    EXPECT_EQ(settings.windowSize(), std::nullopt);
    settings.setWindowSize({900, 700});
    settings.setZoom(1.25);
  }
  Settings again(path);
  EXPECT_EQ(again.windowSize(), (WindowSize{900, 700}));
  EXPECT_DOUBLE_EQ(again.storedZoom(), 1.25);
}

TEST(Settings, TooSmallRememberedSizeIsIgnored) {
  ScratchFolder folder;
  std::string path = folder.file("settings.ini");
  // The window's size has a group of its own, apart from [Reader]. A size that is too small is
  // dropped and not enlarged.
  ScratchFolder::write(path, "[WrenMarkdownReader]\nWidth=100\nHeight=50\n");
  EXPECT_EQ(Settings(path).windowSize(), std::nullopt);
}

TEST(Settings, DefaultPathFollowsXdgConfigHome) {
  const char* saved = g_getenv("XDG_CONFIG_HOME");
  // The text is copied before g_setenv, which may make the pointer from g_getenv invalid. After
  // that, saved is only compared with null, to tell whether the variable was set.
  std::string restore = saved != nullptr ? saved : "";
  g_setenv("XDG_CONFIG_HOME", "/tmp/wren-config-test", TRUE);
  EXPECT_EQ(Settings::defaultPath(), "/tmp/wren-config-test/wrenfold-markdown/settings.ini");
  if (saved != nullptr) {
    g_setenv("XDG_CONFIG_HOME", restore.c_str(), TRUE);
  } else {
    // A variable that was not set is removed again and not left behind as an empty string, which
    // other code could tell apart.
    g_unsetenv("XDG_CONFIG_HOME");
  }
}

// Waits for `work` on the settings file `path`; work blocked for five seconds fails the
// test and is then let go on, by opening the named pipe `path` it waits for.
template <typename Work>
auto finishWithin(Work& work, const std::string& path, const char* what) {
  if (work.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << what << " blocked";
    // Recording the failure is not enough: a future from std::async waits for its task when it is
    // destroyed, so a blocked task would hang the whole run. The loop repeats because the work may
    // open the pipe more than once.
    while (work.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
      // Opening a pipe blocks until the other end is opened, so a stuck reader needs a writer and
      // a stuck writer needs a reader. O_NONBLOCK keeps this thread from getting stuck too: with
      // no reader there, the opening for writing fails at once, hence the check of fd.
      for (int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
        const int fd = open(path.c_str(), flags);
        if (fd >= 0) close(fd);
      }
    }
  }
  // This also passes on an exception thrown by the work.
  return work.get();
}

// The settings file as users keep it (linked from a dotfiles folder, private) and as it
// should not be (a named pipe, a folder): the reader starts at once with what it can read,
// and saving never replaces a link, widens the permissions or blocks.
TEST(Settings, TheFileIsReadWithoutBlockingAndWrittenThroughLinks) {
  struct Case {
    const char* name;
    std::function<void(const std::string& folder, const std::string& path)> make;
    double zoomRead;   // what the start finds
    bool saved;        // whether a zoom command is kept for the next start
    std::function<void(const std::string& folder, const std::string& path)> check = [](auto&, auto&) {};
  };
  // Returns the mode of what is at the path itself. lstat does not follow a link, so a link
  // replaced by a plain file would show.
  const auto kind = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
  };
  // The pipe, the folder and the oversized file cannot be used as settings: the zoom read is the
  // default 1.0, and each must still be in place after a save. The link and the private file are
  // read and written as usual.
  const Case cases[] = {
      {"a named pipe", [](auto&, const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, 1.0, false,
       [&](auto&, const std::string& path) { EXPECT_TRUE(S_ISFIFO(kind(path))); }},
      {"a link into a dotfiles folder",
       [](const std::string& folder, const std::string& path) {
         g_mkdir(std::string(folder + "/dotfiles").c_str(), 0700);
         ScratchFolder::write(folder + "/dotfiles/settings.ini", "# mine\n[Reader]\nTextZoom=1.5\n");
         // The target is taken from the folder of the link, "config", so "../dotfiles" is the
         // folder made beside it.
         ASSERT_EQ(symlink("../dotfiles/settings.ini", path.c_str()), 0);
       },
       1.5, true,
       [&](const std::string& folder, const std::string& path) {
         EXPECT_TRUE(S_ISLNK(kind(path)));
         char* text = nullptr;
         ASSERT_TRUE(g_file_get_contents((folder + "/dotfiles/settings.ini").c_str(), &text, nullptr, nullptr));
         // The new zoom has to arrive in the file behind the link, and the user's own comment line
         // has to survive the save.
         EXPECT_NE(std::string(text).find("TextZoom=2"), std::string::npos) << text;
         EXPECT_NE(std::string(text).find("# mine"), std::string::npos) << text;
         g_free(text);
       }},
      {"a private file",
       [](auto&, const std::string& path) {
         ScratchFolder::write(path, "[Reader]\nTextZoom=1.5\n");
         // The permissions are set after writing, since the write makes the file with ordinary
         // ones. A save that builds a new file has to carry 0600 over.
         chmod(path.c_str(), 0600);
       },
       1.5, true, [&](auto&, const std::string& path) { EXPECT_EQ(kind(path) & 0777, 0600u); }},
      {"a folder", [](auto&, const std::string& path) { g_mkdir(path.c_str(), 0700); }, 1.0, false,
       [&](auto&, const std::string& path) { EXPECT_TRUE(S_ISDIR(kind(path))); }},
      {"larger than any settings file",
       [](auto&, const std::string& path) {
         // 2 << 20 is 2097152 bytes of filler in a comment line. The zoom of 1.5 before it is
         // valid, so reading 1.0 shows that the size alone rules the file out.
         ScratchFolder::write(path, "[Reader]\nTextZoom=1.5\n#" + std::string(2 << 20, 'x') + "\n");
       },
       1.0, false,
       [&](auto&, const std::string& path) {
         struct stat info {};
         EXPECT_EQ(stat(path.c_str(), &info), 0);
         // The lines around the filler put the file above 2 << 20 bytes, so a save that replaced
         // it with a short one would fail here.
         EXPECT_GT(info.st_size, 2 << 20);  // left as it was
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    g_mkdir(folder.file("config").c_str(), 0700);
    const std::string path = folder.file("config/settings.ini");
    // "config" must exist by now, since each case puts its object there. An ASSERT that fails
    // inside make leaves only that lambda, and the rest of the loop body still runs.
    c.make(folder.path(), path);
    // launch::async forces a thread of its own. A deferred task would run only inside get(), where
    // the time limit could not catch it.
    auto start = std::async(std::launch::async, [&] { return Settings(path).storedZoom(); });
    EXPECT_DOUBLE_EQ(finishWithin(start, path, "reading the settings"), c.zoomRead);
    auto save = std::async(std::launch::async, [&] { return Settings(path).setZoom(2.0); });
    // The returned zoom is not looked at: what counts is that the save comes back, and the lines
    // below check what it left on the disk.
    finishWithin(save, path, "saving the settings");
    c.check(folder.path(), path);
    if (c.saved) {
      EXPECT_DOUBLE_EQ(Settings(path).storedZoom(), 2.0);
    }
  }
}

TEST(WindowGeometry, InitialSizeFromTheWorkArea) {
  struct Case {
    std::optional<WindowSize> workArea;
    WindowSize size;
  };
  // Both large screens give the same width of 880 while the height grows from 780 to 940. An
  // unknown work area is treated like 1440 by 900. The smallest one gets a window larger than
  // itself, because the minimum of 480 by 360 wins.
  const Case cases[] = {
      {WindowSize{1440, 900}, {880, 780}},
      {WindowSize{2560, 1415}, {880, 940}},
      {std::nullopt, {880, 780}},
      {WindowSize{800, 600}, {720, 480}},
      {WindowSize{400, 300}, {480, 360}},  // never below the minimum size
  };
  for (const Case& c : cases) EXPECT_EQ(initialWindowSize(c.workArea), c.size);
}

TEST(WindowGeometry, SourcePaneTakesFortyTwoPercent) {
  // Cutting off the fraction would give 369 and 367 for the widths 880 and 875 below, so these two
  // cases pin down the rounding.
  EXPECT_EQ(sourcePanePosition(1000), 420);
  EXPECT_EQ(sourcePanePosition(880), 370);   // 369.6
  EXPECT_EQ(sourcePanePosition(875), 368);   // 367.5 rounds away from zero
  EXPECT_EQ(sourcePanePosition(0), 0);
}

}  // namespace
}  // namespace wren

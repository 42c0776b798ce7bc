/*
 * Drives the document controller without a window system and checks what it opens, closes, reloads
 * and reports. A fake host hands out fake views, and both write down the calls they receive; the
 * tests act on real files in a scratch folder and then compare those records. Reloads finish
 * later, so tests that depend on one run the event loop until it is done or a time limit passes.
 * The last tests check the path and recent-list rules on their own, with plain values and no
 * files.
 */
#include "app/core/DocumentController.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "TestSupport.h"
#include "app/core/DocumentRules.h"

namespace wren {
namespace {

using test::ScratchFolder;

// Records what the controller asks of the toolkit.
class FakeView final : public DocumentView {
 public:
  // Keeps a reference to the host's log, so the host has to outlive the view; the tests declare
  // the host before the controller for that reason.
  explicit FakeView(std::map<std::string, int>& log, std::string name) : log_(log), name_(std::move(name)) {}
  // Builds keys such as "load notes.md" for the first showing and "reload notes.md" for later
  // ones, which lets a test count them apart.
  void reload(bool initial) override { ++log_[(initial ? "load " : "reload ") + name_]; }
  void present() override { ++log_["present " + name_]; }
  void showReadProblem(const std::optional<std::string>& message) override {
    ++log_[(message ? "problem " : "no problem ") + name_];
  }

 private:
  std::map<std::string, int>& log_;
  std::string name_;
};

// Stands in for the application. Every view it makes writes into the one log, so calls are told
// apart by the document's display name and two files of the same name would share a count.
class FakeHost final : public DocumentHost {
 public:
  std::unique_ptr<DocumentView> makeView(ReaderDocument& document) override {
    return std::make_unique<FakeView>(log, document.displayName());
  }
  void noteRecent(const std::string& path) override { recent.push_back(path); }
  // The two lists grow together: the reason at an index belongs to the path at the same index.
  void reportOpenFailure(const std::string& path, const std::string& reason) override {
    failures.push_back(path);
    reasons.push_back(reason);
  }

  // Looking up a key that was never logged gives 0, so a test can compare with 0 to show that a
  // call did not happen.
  std::map<std::string, int> log;
  std::vector<std::string> recent;
  std::vector<std::string> failures;
  std::vector<std::string> reasons;
};

class DocumentControllerTest : public testing::Test {
 protected:
  // The paths are already set when this body runs, so it only has to create the folder and the
  // three files they name.
  DocumentControllerTest() {
    g_mkdir_with_parents(resources.c_str(), 0755);
    ScratchFolder::write(resources + "/" + kWelcomeFileName, "# Welcome\n");
    ScratchFolder::write(notes, "# Notes\n");
    ScratchFolder::write(other, "# Other\n");
  }

  // The paths in the controller's own order, for tests in which the order counts.
  std::vector<std::string> openPaths(const DocumentController& controller) const {
    std::vector<std::string> paths;
    for (const auto& document : controller.documents()) paths.push_back(document->path());
    return paths;
  }

  // Must stay ahead of the paths below: members are initialized in the order of their declaration,
  // and the paths are built from the folder.
  ScratchFolder folder;
  std::string resources = folder.file("App/resources");
  std::string notes = folder.file("notes.md");
  std::string other = folder.file("other.markdown");
  FakeHost host;
};

TEST_F(DocumentControllerTest, WelcomeIsNeitherWatchedNorRecent) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  ReaderDocument* welcome = controller.openWelcome();
  ASSERT_NE(welcome, nullptr);
  EXPECT_TRUE(welcome->isResourceDocument());
  EXPECT_FALSE(welcome->isWatching());
  EXPECT_TRUE(host.recent.empty());
  EXPECT_EQ(host.log["load " + std::string(kWelcomeFileName)], 1);
}

TEST_F(DocumentControllerTest, RealFilesAreWatchedAndRecent) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  ReaderDocument* document = controller.open(notes, OpenOrigin::User);
  ASSERT_NE(document, nullptr);
  EXPECT_FALSE(document->isResourceDocument());
  EXPECT_TRUE(document->isWatching());
  // The recent list gets the standardized path, not the spelling given to open().
  EXPECT_EQ(host.recent, std::vector<std::string>{standardizePath(notes)});
}

TEST_F(DocumentControllerTest, UiSelfTestRunAddsNothingToRecent) {
  // The third argument is the command line; the self-test flag in it is what keeps both documents
  // out of the recent list.
  DocumentController controller(host, resources, {"wrenfold-markdown", "--ui-self-test", "/tmp/x"});
  controller.open(notes, OpenOrigin::User);
  controller.openWelcome();
  EXPECT_TRUE(host.recent.empty());
}

TEST_F(DocumentControllerTest, WhichOpenPathsCloseTheWelcomeDocument) {
  struct Case {
    const char* name;
    OpenOrigin origin;
    bool welcomeStays;
  };
  for (const Case& c : {Case{"user open", OpenOrigin::User, false}, Case{"drop or link", OpenOrigin::Document, true}}) {
    // A host of its own for each round, so nothing recorded in the first can affect the second.
    FakeHost fresh;
    DocumentController controller(fresh, resources, {"wrenfold-markdown"});
    ASSERT_NE(controller.openWelcome(), nullptr);
    controller.open(notes, c.origin);
    // Looked up by path because the pointer openWelcome() returned may belong to a closed document
    // by now.
    bool welcomeOpen = controller.find(resources + "/" + kWelcomeFileName) != nullptr;
    EXPECT_EQ(welcomeOpen, c.welcomeStays) << c.name;
    EXPECT_NE(controller.find(notes), nullptr) << c.name;
  }
}

TEST_F(DocumentControllerTest, OpeningTheWelcomeAgainOrAFailedFileClosesNothing) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  controller.openWelcome();
  // A user's open normally closes the welcome document; here the file opened is the welcome
  // document itself, which must survive.
  controller.open(resources + "/" + kWelcomeFileName, OpenOrigin::User);
  EXPECT_EQ(controller.documents().size(), 1u);
  // The failed open comes back as null, leaves the welcome document in place and is reported to
  // the host once.
  EXPECT_EQ(controller.open(folder.file("missing.md"), OpenOrigin::User), nullptr);
  EXPECT_EQ(controller.documents().size(), 1u);
  EXPECT_EQ(host.failures.size(), 1u);
}

TEST_F(DocumentControllerTest, ReopeningAFileBringsItsWindowForward) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  ReaderDocument* first = controller.open(notes, OpenOrigin::User);
  // The folder "sub" does not exist, so the path can match only if "sub/.." is removed as text;
  // asking the file system to resolve it would fail.
  ReaderDocument* again = controller.open(folder.path() + "/./sub/../notes.md", OpenOrigin::Document);
  EXPECT_EQ(first, again);
  EXPECT_EQ(controller.documents().size(), 1u);
  EXPECT_EQ(host.log["load notes.md"], 1);
  // One load but two presents: the first open shows the window, the second only brings the same
  // window forward.
  EXPECT_EQ(host.log["present notes.md"], 2);
}

TEST_F(DocumentControllerTest, OpenDocumentsOpensEachInOrderAndKeepsTheWelcome) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  controller.openWelcome();
  controller.openDocuments({notes, other});
  EXPECT_EQ(openPaths(controller),
            (std::vector<std::string>{standardizePath(resources + "/" + kWelcomeFileName),
                                      standardizePath(notes), standardizePath(other)}));
}

TEST_F(DocumentControllerTest, MissingWelcomeResourceOpensNothing) {
  DocumentController controller(host, folder.file("nowhere"), {"wrenfold-markdown"});
  EXPECT_EQ(controller.openWelcome(), nullptr);
  EXPECT_TRUE(controller.documents().empty());
  // A missing welcome file is passed over silently, unlike a missing file the user asked for.
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(DocumentControllerTest, ReloadFromDiskOnlyWhenTheTextChanged) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  ReaderDocument* document = controller.open(notes, OpenOrigin::User);
  // A reload runs in the background, so each step waits for it to end before looking at the log.
  // The assertion inside leaves only the lambda, not the test.
  const auto reload = [&] {
    document->reloadFromDisk();
    ASSERT_TRUE(test::runUntil([&] { return !document->isReloading(); }, 3000));
  };
  ScratchFolder::write(notes, "\xEF\xBB\xBF# Notes\n");  // same text behind a byte order mark
  reload();
  // The mark is dropped before the texts are compared, so the bytes on disk differ and the view is
  // still left alone.
  EXPECT_EQ(host.log["reload notes.md"], 0);
  ScratchFolder::write(notes, "# Changed\n");
  reload();
  EXPECT_EQ(host.log["reload notes.md"], 1);
  EXPECT_EQ(document->text(), "# Changed\n");
  g_unlink(notes.c_str());
  reload();  // unreadable: keeps its content, and says so only after a while
  EXPECT_EQ(document->text(), "# Changed\n");
  EXPECT_EQ(host.log["reload notes.md"], 1);
  // Right after the failed reload nothing is reported yet, so a file that is briefly away while
  // being saved does not raise a notice.
  EXPECT_EQ(host.log["problem notes.md"], 0);
}

TEST_F(DocumentControllerTest, ANewerReloadMakesOlderOnesVoid) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  ReaderDocument* document = controller.open(notes, OpenOrigin::User);
  ScratchFolder::write(notes, "# First\n");
  document->reloadFromDisk();
  ScratchFolder::write(notes, "# Second\n");
  // Started without waiting for the first reload. Whichever finishes first, only the newer result
  // may be shown: the text is the second one and the view is told once, not twice.
  document->reloadFromDisk();
  ASSERT_TRUE(test::runUntil([&] { return !document->isReloading(); }, 3000));
  EXPECT_EQ(document->text(), "# Second\n");
  EXPECT_EQ(host.log["reload notes.md"], 1);
}

TEST_F(DocumentControllerTest, AChangeOnDiskReachesTheWindow) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  controller.open(notes, OpenOrigin::User);
  ScratchFolder::overwrite(notes, "# Notes, edited\n");
  // Nobody calls reloadFromDisk() here, so the count can reach 1 only through the watcher.
  EXPECT_TRUE(test::runUntil([&] { return host.log["reload notes.md"] == 1; }, 3000));
}

TEST_F(DocumentControllerTest, ClosedDocumentsStopWatching) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  controller.close(controller.open(notes, OpenOrigin::User));
  ScratchFolder::overwrite(notes, "# After close\n");
  // Something that must not happen cannot be waited for, so the loop runs for a fixed 400 ms in
  // which a watcher left behind could still report the change.
  test::runFor(400);
  EXPECT_EQ(host.log["reload notes.md"], 0);
  EXPECT_TRUE(controller.documents().empty());
}

TEST_F(DocumentControllerTest, WhatIsNotARegularFileOrTooLargeIsRefusedWithAReason) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  const std::string pipe = folder.file("pipe.md");
  // The pipe has no writer, so a controller that simply opened it for reading would hang the test.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string huge = folder.file("huge.md");
  ScratchFolder::write(huge, "");
  // One byte over the limit. Extending an empty file this way takes almost no disk space, so the
  // size can be tested without writing the data.
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(ReaderDocument::kSizeLimit + 1)), 0);  // sparse
  const std::pair<std::string, const char*> cases[] = {
      {pipe, "named pipe"}, {"/dev/zero", "device"}, {folder.path(), "folder"}, {huge, "too large"}};
  for (const auto& [path, reason] : cases) {
    EXPECT_EQ(controller.open(path, OpenOrigin::User), nullptr) << path;
    // An assertion, since taking the last element of an empty list on the next line would be
    // undefined.
    ASSERT_FALSE(host.reasons.empty());
    EXPECT_NE(host.reasons.back().find(reason), std::string::npos) << host.reasons.back();
  }
  EXPECT_EQ(host.failures.size(), 4u);
  EXPECT_TRUE(controller.documents().empty());
}

TEST_F(DocumentControllerTest, AnyFileOpensAsMarkdownAndAnEmptyOneHasNoBlocks) {
  DocumentController controller(host, resources, {"wrenfold-markdown"});
  std::string page = folder.file("page.html");
  std::string empty = folder.file("empty");
  ScratchFolder::write(page, "# Not really HTML\n");
  ScratchFolder::write(empty, "");
  ReaderDocument* html = controller.open(page, OpenOrigin::User);
  ASSERT_NE(html, nullptr);
  // The file's extension plays no part: the heading in page.html is parsed as one Markdown block.
  EXPECT_EQ(html->markdown().blocks().size(), 1u);
  ReaderDocument* nothing = controller.open(empty, OpenOrigin::User);
  ASSERT_NE(nothing, nullptr);
  EXPECT_EQ(nothing->text(), "");
  EXPECT_TRUE(nothing->markdown().blocks().empty());
}

TEST(DocumentRules, PathsAndResourceFolder) {
  // Works on the text alone: "." goes, "b/.." cancels out, the double slash shrinks to one and the
  // trailing slash is dropped, which leaves /a/c/d.
  EXPECT_EQ(standardizePath("/a/./b/../c//d/"), "/a/c/d");
  // Going up from the root stays at the root.
  EXPECT_EQ(standardizePath("/../.."), "/");
  struct Case {
    const char* path;
    std::optional<std::string> folder;
    bool inside;
  };
  // Both sides are normalized first, so the first row compares /app/res/Welcome.md with /app/res.
  // The match must then end at a slash, or /app/res-notes would count as inside. Without a folder
  // nothing is inside.
  const Case cases[] = {
      {"/app/res/../res/Welcome.md", "/app/./res", true},
      {"/app/res/sub/deeper.md", "/app/res/", true},
      {"/app/other/Welcome.md", "/app/res", false},
      {"/app/res-notes/todo.md", "/app/res", false},  // a sibling that shares the prefix
      {"/app/resources.md", "/app/res", false},
      {"/anything.md", "/", true},
      {"/app/res/Welcome.md", std::nullopt, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isInsideFolder(c.path, c.folder), c.inside) << c.path;
}

TEST(DocumentRules, RecentMenuShowsOurExistingFilesNewestFirst) {
  std::vector<RecentItem> items = {
      {"/docs/old.md", true, true, 100},     {"/docs/new.md", true, true, 300},
      {"/docs/gone.md", true, false, 400},   {"/docs/theirs.md", false, true, 500},
      {"/app/res/Welcome to Wrenfold Markdown.md", true, true, 600},
      {"/docs/mid.md", true, true, 200},
  };
  // The three newest entries drop out: 600 lies in the resource folder, 500 is not ours and 400 no
  // longer exists. That leaves 300, 200 and 100, and the limit of 2 cuts off the oldest.
  std::vector<RecentItem> shown = recentMenuItems(items, std::string("/app/res"), 2);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].path, "/docs/new.md");
  EXPECT_EQ(shown[1].path, "/docs/mid.md");
}

TEST(DocumentRules, RecentMenuShowsOnlyDocumentsTheReaderCanShow) {
  struct Case {
    const char* path;
    const char* mimeType;  // as the list records it
    bool shown;
  };
  // Neither the name nor the type decides alone: README has no extension and is shown under both
  // text types, while notes.docx stays hidden even under a type that says nothing about its
  // contents.
  const Case cases[] = {
      {"/docs/notes.md", "text/markdown", true},
      {"/docs/README", "text/markdown", true},   // opened by the reader, which records it so
      {"/docs/README", "text/plain", true},      // or as a file dialog recorded it
      {"/docs/notes.txt", "text/plain", true},
      {"/docs/empty.md", "application/x-zerosize", true},
      // Exports, listed by the save dialog under this application's name.
      {"/docs/notes.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", false},
      {"/docs/notes.rtf", "application/rtf", false},
      {"/docs/notes.pdf", "application/pdf", false},
      {"/docs/notes.docx", "application/octet-stream", false},
  };
  for (const Case& c : cases) {
    // Each list holds a single item that is ours and exists, with no resource folder and room for
    // ten, so only its path and type can keep it out.
    const std::vector<RecentItem> shown = recentMenuItems({{c.path, true, true, 1, c.mimeType}}, std::nullopt, 10);
    EXPECT_EQ(shown.size(), c.shown ? 1u : 0u) << c.path << " " << c.mimeType;
  }
}

}  // namespace
}  // namespace wren

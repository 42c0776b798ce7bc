// Every way tools replace a file, against the real document: after each, once the tool is
// done, the document holds the file's new text (or, when the file cannot be read, its last
// text and a notice for the user).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "app/core/ReaderDocument.h"

namespace wren {
namespace {

using test::runFor;
using test::runUntil;
using test::AsOrdinaryUser;
using test::ScratchFolder;

// Counts reloads and keeps the latest notice, where nullopt means the notice was taken away.
class RecordingView final : public DocumentView {
 public:
  void reload(bool) override { ++reloads; }
  void present() override {}
  void showReadProblem(const std::optional<std::string>& message) override { problem = message; }

  int reloads = 0;
  std::optional<std::string> problem;
};

// Runs a shell command of the tools under test (mv, cp, sed, ln) on quoted paths.
void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
// Single quotes keep spaces and dollar signs literal; the path must not hold a single quote
// itself.
std::string shellQuoted(const std::string& path) { return "'" + path + "'"; }

// Members are initialised in the order declared, so docs can build on folder and path on docs. For
// docs and path only the names are made here; the test creates the folder and the file later.
struct Setting {
  ScratchFolder folder;
  std::string docs = folder.file("docs");
  std::string path = docs + "/notes.md";
};

// One way of replacing the file. A case with noticeExpected must also give restore, since the test
// calls it without a check and an empty std::function throws.
struct ReplaceCase {
  const char* name;
  std::function<void(Setting&)> replace;
  std::string expected;     // the document's text once the tool is done
  bool noticeExpected = false;
  std::function<void(Setting&)> restore = nullptr;  // then the notice goes away
};

// With 0 the delete and the write follow each other directly; otherwise the path stays missing for
// that long, so the document can notice the gap.
void recreateAfter(Setting& s, guint milliseconds) {
  g_unlink(s.path.c_str());
  if (milliseconds > 0) runFor(milliseconds);
  ScratchFolder::write(s.path, "# New\n");
}

const ReplaceCase kCases[] = {
    {"WriteInPlace", [](Setting& s) { ScratchFolder::overwrite(s.path, "# New\n"); }, "# New\n"},
    {"TruncateThenSlowChunks",
     [](Setting& s) {
       // Opening with "wb" empties the file, and each chunk is flushed and left for 250 ms, so the
       // document may load a partial text on the way. Only the five chunks joined count as the
       // end.
       FILE* file = std::fopen(s.path.c_str(), "wb");
       for (const char* chunk : {"# New\n", "\nSecond ", "paragraph, ", "written ", "slowly.\n"}) {
         std::fputs(chunk, file);
         std::fflush(file);
         runFor(250);
       }
       std::fclose(file);
     },
     "# New\n\nSecond paragraph, written slowly.\n"},
    {"RenameOver",
     [](Setting& s) {
       // The temporary file lies in the same folder, so mv is a plain rename and the path gets a
       // new inode.
       ScratchFolder::write(s.docs + "/notes.tmp", "# New\n");
       shell("mv " + shellQuoted(s.docs + "/notes.tmp") + " " + shellQuoted(s.path));
     },
     "# New\n"},
    {"SedInPlace", [](Setting& s) { shell("sed -i s/Old/New/ " + shellQuoted(s.path)); }, "# New\n"},
    {"CopyOver",
     [](Setting& s) {
       // cp writes into the existing file, which keeps its inode, unlike mv above.
       ScratchFolder::write(s.folder.file("source.md"), "# New\n");
       shell("cp " + shellQuoted(s.folder.file("source.md")) + " " + shellQuoted(s.path));
     },
     "# New\n"},
    {"UnlinkAndCreateAtOnce", [](Setting& s) { recreateAfter(s, 0); }, "# New\n"},
    {"UnlinkAndCreateAfter50ms", [](Setting& s) { recreateAfter(s, 50); }, "# New\n"},
    {"UnlinkAndCreateAfter500ms", [](Setting& s) { recreateAfter(s, 500); }, "# New\n"},
    {"UnlinkAndCreateAfter3s", [](Setting& s) { recreateAfter(s, 3000); }, "# New\n"},
    {"SymbolicLinkSwitched",
     [](Setting& s) {
       ScratchFolder::write(s.docs + "/v2.md", "# New\n");
       shell("ln -sfn v2.md " + shellQuoted(s.path));
     },
     "# New\n"},
    {"GrowsTo50MB",
     [](Setting& s) {
       // With the newline each line is 1024 bytes, so 50 * 1024 lines add 50 MB. The pause comes
       // every 4096 lines, or 4 MB, so the document can meet the file while it is still growing.
       const std::string line(1023, 'x');
       FILE* file = std::fopen(s.path.c_str(), "ab");
       for (int i = 0; i < 50 * 1024; ++i) {
         std::fputs(line.c_str(), file);
         std::fputc('\n', file);
         if (i % 4096 == 0) runFor(20);
       }
       std::fclose(file);
     },
     "# Old\n" + [] {
       std::string grown;
       for (int i = 0; i < 50 * 1024; ++i) grown += std::string(1023, 'x') + "\n";
       return grown;
     }()},
    {"PermissionRemoved", [](Setting& s) { chmod(s.path.c_str(), 0); }, "# Old\n", true,
     [](Setting& s) { chmod(s.path.c_str(), 0644); }},
    {"FolderRenamed", [](Setting& s) { std::rename(s.docs.c_str(), (s.docs + "-old").c_str()); }, "# Old\n", true,
     [](Setting& s) { std::rename((s.docs + "-old").c_str(), s.docs.c_str()); }},
    {"FolderDeleted", [](Setting& s) { shell("rm -r " + shellQuoted(s.docs)); }, "# Old\n", true,
     [](Setting& s) {
       g_mkdir(s.docs.c_str(), 0755);
       ScratchFolder::write(s.path, "# Old\n");
     }},
};

class FileReplacement : public testing::TestWithParam<ReplaceCase> {};

TEST_P(FileReplacement, TheDocumentEndsWithTheNewText) {
  const ReplaceCase& c = GetParam();
  Setting s;
  // Opened to everyone before AsOrdinaryUser takes effect, so that docs can be created in it by
  // another user. Root could still read a file of mode 0, and PermissionRemoved would then wait
  // for a notice in vain.
  chmod(s.folder.path().c_str(), 0777);
  AsOrdinaryUser user;
  g_mkdir(s.docs.c_str(), 0755);
  // Here the path has to be a link from the start, so that ln replaces a link and not a regular
  // file.
  if (std::string(c.name) == "SymbolicLinkSwitched") {
    ScratchFolder::write(s.docs + "/v1.md", "# Old\n");
    ASSERT_EQ(symlink("v1.md", s.path.c_str()), 0);
  } else {
    ScratchFolder::write(s.path, "# Old\n");
  }
  std::string error;
  std::unique_ptr<ReaderDocument> document = ReaderDocument::open(s.path, std::nullopt, &error);
  ASSERT_NE(document, nullptr) << error;
  // Ownership passes to the document on the next line; this raw pointer is kept for reading the
  // counts and stays valid only while the document holds the view.
  auto* view = new RecordingView;
  document->setView(std::unique_ptr<DocumentView>(view));

  c.replace(s);
  if (c.noticeExpected) {
    ASSERT_TRUE(runUntil([&] { return view->problem.has_value(); }, 5000)) << c.name;
    EXPECT_EQ(document->text(), c.expected);
    c.restore(s);
    EXPECT_TRUE(runUntil([&] { return !view->problem.has_value(); }, 5000)) << c.name;
  } else {
    // Matching text alone is not enough, as a reload still under way could change it afterwards.
    EXPECT_TRUE(runUntil([&] { return document->text() == c.expected && !document->isReloading(); }, 8000))
        << c.name << ": " << document->text().substr(0, 80);
    runFor(400);  // and it stays there
    EXPECT_EQ(document->text(), c.expected);
    EXPECT_GE(view->reloads, 1);
    EXPECT_FALSE(view->problem.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, FileReplacement, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wren

// The documents of a project as the files panel and the folder search see them: the project
// root, the order, what is left out, and the file systems that try to trap a reader.

#include "app/core/ProjectFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "TestSupport.h"
#include "app/core/LocalFileRules.h"

namespace wren {
namespace {

using test::ScratchFolder;

// Puts a listing into one list of strings in the listing's own order, with a slash after each
// folder, so that a single comparison checks names, kinds and order. It drops listing.problem, so
// tests that care about it look at it themselves.
std::vector<std::string> names(const FolderListing& listing) {
  std::vector<std::string> shown;
  for (const ProjectEntry& entry : listing.entries) shown.push_back(entry.name + (entry.isFolder ? "/" : ""));
  return shown;
}

// Missing parents are made too: "deep/a/b/c" gives four folders.
void makeFolders(const ScratchFolder& scratch, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) g_mkdir_with_parents(scratch.file(folder).c_str(), 0755);
}

// Call this after makeFolders: writing a file does not make its folder, and a failed write is not
// reported here.
void makeFiles(const ScratchFolder& scratch, const std::vector<std::string>& files) {
  for (const std::string& file : files) ScratchFolder::write(scratch.file(file), "# x\n");
}

TEST(ProjectFiles, ReadmeAndIndexFirstThenNaturalOrderIgnoringCase) {
  std::vector<ProjectEntry> entries;
  for (const char* name : {"b.md", "10-setup.md", "2-intro.md", "Zeta", "alpha", "index.md", "README.md",
                           "apple.md", "Banana.md"}) {
    // Names without a dot stand for folders here, so "Zeta" and "alpha" are the two folders among
    // the files.
    const bool folder = std::string_view(name).find('.') == std::string_view::npos;
    entries.push_back({name, std::string("/p/") + name, folder});
  }
  sortEntries(entries);
  std::vector<std::string> order;
  for (const ProjectEntry& entry : entries) order.push_back(entry.name);
  // Folders take their place among the files by name. Numbers compare by value, 2 before 10, where
  // a comparison of characters would put "10-setup.md" first because '1' is less than '2'.
  EXPECT_EQ(order, (std::vector<std::string>{"index.md", "README.md", "2-intro.md", "10-setup.md", "alpha",
                                              "apple.md", "b.md", "Banana.md", "Zeta"}));
  // After sorting, entry 0 is index.md, entry 2 is 2-intro.md and entry 3 is 10-setup.md.
  EXPECT_TRUE(comesBefore(entries[0], entries[2]));
  EXPECT_FALSE(comesBefore(entries[3], entries[2]));
}

TEST(ProjectFiles, LeavesOutFoldersWithoutDocumentsHiddenOnesAndOtherFiles) {
  ScratchFolder scratch;
  // Each folder is here for its own reason: node_modules and .hidden do hold documents and must
  // still be left out, empty and pictures hold none, and deep has its only document three folders
  // further down.
  makeFolders(scratch, {".git", "node_modules/pkg", ".hidden", "empty", "pictures", "deep/a/b/c", "docs"});
  makeFiles(scratch, {"node_modules/pkg/README.md", ".hidden/notes.md", "pictures/a.png", "deep/a/b/c/leaf.markdown",
                      "docs/guide.md", "notes.json", "top.md", ".secret.md"});
  const FolderListing listing = listFolder(scratch.path());
  EXPECT_FALSE(listing.problem);
  // "deep/" is shown on the strength of leaf.markdown alone, so the search for a document goes
  // below the first level and accepts that ending as well as .md.
  EXPECT_EQ(names(listing), (std::vector<std::string>{"deep/", "docs/", "top.md"}));
  EXPECT_EQ(names(listFolder(scratch.file("deep/a/b"))), (std::vector<std::string>{"c/"}));
}

TEST(ProjectFiles, ProjectRootIsTheNearestRepositoryElseTheDocumentsFolder) {
  ScratchFolder scratch;
  // The .git folder is empty: its presence is enough to make "repo" a repository. "loose" lies
  // beside it, not inside.
  makeFolders(scratch, {"repo/.git", "repo/docs/deep", "loose"});
  makeFiles(scratch, {"repo/docs/deep/a.md", "loose/b.md"});
  const ProjectRoot inRepository = projectRootFor(scratch.file("repo/docs/deep/a.md"));
  // The expected folder is resolved with realPathOf because the temporary directory may itself be
  // reached through a link, and the plain scratch path would then differ from the root found.
  EXPECT_EQ(inRepository.folder, *realPathOf(scratch.file("repo")));
  EXPECT_TRUE(inRepository.isRepository);
  const ProjectRoot loose = projectRootFor(scratch.file("loose/b.md"));
  EXPECT_EQ(loose.folder, *realPathOf(scratch.file("loose")));
  EXPECT_FALSE(loose.isRepository);
}

TEST(ProjectFiles, SymbolicLinksToFoldersAreFollowedOnceAndLoopsCut) {
  ScratchFolder scratch;
  makeFolders(scratch, {"a/b", "shared"});
  makeFiles(scratch, {"a/b/doc.md", "shared/s.md"});
  // A link's relative target is taken from the folder the link is in, so "up" in a/b leads to a.
  ASSERT_EQ(symlink("..", scratch.file("a/b/up").c_str()), 0);             // a loop
  ASSERT_EQ(symlink(scratch.path().c_str(), scratch.file("a/root").c_str()), 0);  // another
  ASSERT_EQ(symlink("../shared", scratch.file("a/linked").c_str()), 0);     // a plain link
  ASSERT_EQ(symlink("nowhere", scratch.file("a/dangling.md").c_str()), 0);
  // "root" is missing because it leads back to a folder that contains a, and dangling.md because
  // nothing is behind it, although its name ends like a document's. "linked" leads elsewhere and
  // is shown under its own name.
  EXPECT_EQ(names(listFolder(scratch.file("a"))), (std::vector<std::string>{"b/", "linked/"}));
  EXPECT_EQ(names(listFolder(scratch.file("a/b"))), (std::vector<std::string>{"doc.md"}));

  std::vector<std::string> walked;
  walkDocuments(scratch.path(), [&](const std::string& path) {
    // Relative paths keep the scratch folder's random name out of the comparison.
    walked.push_back(shownRelativePath(scratch.path(), path));
    return true;
  });
  // "shared" is reached twice (as itself and through a/linked) but read once.
  EXPECT_EQ(walked, (std::vector<std::string>{"a/b/doc.md", "shared/s.md"}));
}

TEST(ProjectFiles, FifosAndDevicesAreNeverOpened) {
  ScratchFolder scratch;
  makeFiles(scratch, {"real.md"});
  // Opening a FIFO for reading blocks until a writer comes: a hang would show here.
  ASSERT_EQ(mkfifo(scratch.file("pipe.md").c_str(), 0644), 0);
  // Reading /dev/zero never comes to an end, so the link has to be judged by what it leads to and
  // not by its .md name.
  ASSERT_EQ(symlink("/dev/zero", scratch.file("zero.md").c_str()), 0);
  EXPECT_EQ(names(listFolder(scratch.path())), (std::vector<std::string>{"real.md"}));
  std::vector<std::string> walked;
  walkDocuments(scratch.path(), [&](const std::string& path) {
    walked.push_back(path);
    return true;
  });
  // The walk hands out paths that begin with the folder it was given, so they compare equal to
  // scratch.file() without resolving links.
  EXPECT_EQ(walked, (std::vector<std::string>{scratch.file("real.md")}));
}

TEST(ProjectFiles, NamesThatAreNotUtf8AreShownReplacedAndKeptAsBytes) {
  ScratchFolder scratch;
  // The byte e9 followed by a dot is not valid UTF-8. The dot also ends the hex escape, which
  // would otherwise take in further hex digits.
  const std::string bytes = scratch.file("caf\xe9.md");
  ScratchFolder::write(bytes, "# x\n");
  const FolderListing listing = listFolder(scratch.path());
  ASSERT_EQ(listing.entries.size(), 1u);
  // The path must keep the exact bytes, since a path with a replaced character would name no file
  // on the disk. Only the name for display is changed.
  EXPECT_EQ(listing.entries[0].path, bytes);
  EXPECT_TRUE(g_utf8_validate(listing.entries[0].name.c_str(), -1, nullptr));
  // Only the readable start is compared, which leaves open what stands in for the bad byte.
  EXPECT_EQ(listing.entries[0].name.substr(0, 3), "caf");
}

TEST(ProjectFiles, FoldersThatCannotBeReadAreReportedNotFatal) {
  ScratchFolder scratch;
  makeFolders(scratch, {"open", "closed"});
  makeFiles(scratch, {"open/a.md", "closed/b.md"});
  // The scratch folder is made for its owner alone. When the test is started by root, the ordinary
  // user below could not even enter it without this.
  chmod(scratch.path().c_str(), 0755);
  // The permissions go last, after b.md has been written into the folder.
  chmod(scratch.file("closed").c_str(), 0);
  {
    // The block ends this object's life before the permissions are put back, so that chmod runs
    // again as the user who owns the folder.
    test::AsOrdinaryUser user;
    const FolderListing listing = listFolder(scratch.path());
    EXPECT_EQ(names(listing), (std::vector<std::string>{"open/"}));
    ASSERT_TRUE(listing.problem);
    EXPECT_NE(listing.problem->find("closed"), std::string::npos) << *listing.problem;
    std::vector<std::string> problems;
    std::vector<std::string> walked;
    walkDocuments(scratch.path(), [&](const std::string& path) {
      walked.push_back(shownRelativePath(scratch.path(), path));
      return true;
    }, [&](const std::string& problem) { problems.push_back(problem); });
    // The closed folder costs only its own documents: the walk reports it once and still reads
    // "open".
    EXPECT_EQ(walked, (std::vector<std::string>{"open/a.md"}));
    EXPECT_EQ(problems.size(), 1u);
  }
  // Without this, a scratch folder owned by an ordinary user could not be removed, because its
  // cleanup has to open "closed" to empty it.
  chmod(scratch.file("closed").c_str(), 0755);

  // A folder that vanished before it was read.
  const FolderListing gone = listFolder(scratch.file("vanished"));
  EXPECT_TRUE(gone.entries.empty());
  ASSERT_TRUE(gone.problem);
  EXPECT_NE(gone.problem->find("vanished"), std::string::npos);
}

TEST(ProjectFiles, CancellingStopsTheWalk) {
  ScratchFolder scratch;
  makeFolders(scratch, {"a", "b"});
  makeFiles(scratch, {"a/1.md", "a/2.md", "b/3.md"});
  Cancel cancel{false};
  std::vector<std::string> walked;
  walkDocuments(scratch.path(), [&](const std::string& path) {
    walked.push_back(path);
    // The flag is set at the first document while the callback goes on returning true, so it is
    // the flag alone that ends the walk. The two paths counted below are a/1.md and a/2.md; b/3.md
    // is not reached.
    cancel = true;
    return true;
  }, {}, &cancel);
  // The folder being read finishes; no further folder is.
  EXPECT_EQ(walked.size(), 2u);
  // Here the flag is set before the start, and the listing comes back empty although both folders
  // hold documents.
  cancel = true;
  EXPECT_TRUE(listFolder(scratch.path(), &cancel).entries.empty());
}

}  // namespace
}  // namespace wren

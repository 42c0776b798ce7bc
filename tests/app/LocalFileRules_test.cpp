// Which local files a page and its exports may read: the project of a document, the
// address forms that try to leave it, and the fuzzer's findings replayed.

#include "app/core/LocalFileRules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "TestSupport.h"
#include "app/core/Navigation.h"
#include "tests/fuzz/LocalFileProperties.h"
#include "tests/fuzz/SavedInputs.h"

namespace wren {
namespace {

// Works on the text of the path alone. Climbing above the root is a failure and does not stop
// quietly at "/": "/a/../.." reaches "/" with the first pair of dots and fails at the second.
// Relative paths, the empty path and paths with a zero byte fail too.
TEST(NormalizedPath, ResolvesDotsAndSlashesWithoutTheFileSystem) {
  // Only "." and ".." are special as whole components; "..." and "..b" are ordinary names.
  const std::map<std::string, std::optional<std::string>> cases = {
      {"/a/b/c.png", "/a/b/c.png"},   {"/a/./b//c.png", "/a/b/c.png"}, {"/a/b/../../c", "/c"},
      {"/a/b/..", "/a"},              {"/", "/"},                      {"//", "/"},
      {"/..", std::nullopt},          {"/a/../..", std::nullopt},      {"a/b", std::nullopt},
      {"", std::nullopt},             {std::string("/a\0b", 4), std::nullopt},
      {"/a/.../b", "/a/.../b"},       {"/a/..b/c", "/a/..b/c"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(normalizedPath(path), expected) << path;
}

// A plain comparison of prefixes would take /p/doc2 for a part of /p/doc. The folder itself counts
// as inside, the root holds every absolute path, and an empty folder name holds nothing, so an
// unset folder opens nothing.
TEST(IsInsideFolder, CountsWholeComponents) {
  EXPECT_TRUE(isInsideFolder("/p/doc/a.png", "/p/doc"));
  EXPECT_TRUE(isInsideFolder("/p/doc", "/p/doc"));
  EXPECT_FALSE(isInsideFolder("/p/doc2/a.png", "/p/doc"));
  EXPECT_FALSE(isInsideFolder("/p/a.png", "/p/doc"));
  EXPECT_TRUE(isInsideFolder("/anything", "/"));
  EXPECT_FALSE(isInsideFolder("/p/doc/a.png", ""));
}

TEST(ProjectFolder, IsTheNearestRepositoryElseTheDocumentsFolderButNeverHomeOrRoot) {
  // Makes the test for a repository from a set of folders, so no real .git is needed. The set is
  // captured by value because the returned function outlives the parameter.
  const auto withGitIn = [](std::set<std::string> folders) {
    return [folders](const std::string& folder) { return folders.count(folder) > 0; };
  };
  // The walk goes up from docs/guide through docs to the folder that has the repository.
  EXPECT_EQ(projectFolderOf("/home/u/src/repo/docs/guide/a.md", "/home/u", withGitIn({"/home/u/src/repo"})),
            "/home/u/src/repo");
  EXPECT_EQ(projectFolderOf("/home/u/Downloads/a.md", "/home/u", withGitIn({})), "/home/u/Downloads");
  // A repository of settings files in the home folder does not open the whole of it.
  EXPECT_EQ(projectFolderOf("/home/u/Downloads/a.md", "/home/u", withGitIn({"/home/u"})), "/home/u/Downloads");
  // A repository at the root is passed over like one in the home folder; otherwise every file of
  // the system would belong to the project.
  EXPECT_EQ(projectFolderOf("/srv/x/a.md", "/home/u", withGitIn({"/"})), "/srv/x");
  // Home is the answer here only because it is the document's own folder.
  EXPECT_EQ(projectFolderOf("/home/u/a.md", "/home/u", withGitIn({})), "/home/u");
}

// Addresses a stranger's document may use to reach outside its folder; each is refused.
TEST(DecideFileAccess, AddressesThatLeaveTheProjectAreRefused) {
  // The single folder the page may read; each address below is judged against it after links are
  // resolved.
  const std::vector<std::string> folders = {"/p/doc"};
  // A made-up file system: /p/doc/link points to /home/u/Pictures; /p/doc/inner to /p/doc/img.
  const RealPath realPath = [](const std::string& path) -> std::optional<std::string> {
    std::string real = path;
    // 11 is the length of "/p/doc/link", so /p/doc/link/me.jpg becomes /home/u/Pictures/me.jpg.
    // The 12 in the next line is the length of "/p/doc/inner" in the same way.
    if (isInsideFolder(real, "/p/doc/link")) real = "/home/u/Pictures" + real.substr(11);
    if (isInsideFolder(real, "/p/doc/inner")) real = "/p/doc/img" + real.substr(12);
    // Nullopt stands for a path that does not exist, which has to come out as Missing.
    if (real.find("missing") != std::string::npos) return std::nullopt;
    return real;
  };
  struct Case {
    const char* url;
    FileAccess access;
    const char* real;
  };
  // Escapes are decoded before the dots are resolved: img/..%2f..%2f..%2fetc/passwd climbs from
  // /p/doc/img to the root and ends at /etc/passwd. A refused file outside still reports its real
  // path, while a missing file or a bad address reports an empty one. A link is judged by where it
  // leads, so inner is allowed and link is not.
  const Case cases[] = {
      {"wren-file:///p/doc/a.png", FileAccess::Allowed, "/p/doc/a.png"},
      {"wren-file:///p/doc/img/a.png?v=2#x", FileAccess::Allowed, "/p/doc/img/a.png"},
      {"wren-file:///p/doc/inner/a.png", FileAccess::Allowed, "/p/doc/img/a.png"},
      {"wren-file:///p/doc/../secret.png", FileAccess::Outside, "/p/secret.png"},
      {"wren-file:///p/doc/%2e%2e/secret.png", FileAccess::Outside, "/p/secret.png"},
      {"wren-file:///p/doc/%2E%2E%2Fsecret.png", FileAccess::Outside, "/p/secret.png"},
      {"wren-file:///p/doc/img/..%2f..%2f..%2fetc/passwd", FileAccess::Outside, "/etc/passwd"},
      {"wren-file:///home/u/Pictures/me.jpg", FileAccess::Outside, "/home/u/Pictures/me.jpg"},
      {"wren-file:///p/doc/link/me.jpg", FileAccess::Outside, "/home/u/Pictures/me.jpg"},
      {"wren-file:///p/docs/a.png", FileAccess::Outside, "/p/docs/a.png"},
      {"wren-file:///p/doc/missing.png", FileAccess::Missing, ""},
      {"wren-file:///p/doc/%00.png", FileAccess::BadAddress, ""},
      {"wren-file:///..", FileAccess::Outside, "/"},  // the parser itself takes the dots away
      {"wren-file://", FileAccess::BadAddress, ""},
      {"file:///p/doc/a.png", FileAccess::BadAddress, ""},
  };
  for (const Case& c : cases) {
    const FileAccessDecision decision = decideFileAccess(c.url, folders, realPath);
    EXPECT_EQ(decision.access, c.access) << c.url;
    EXPECT_EQ(decision.real, c.real) << c.url;
  }
}

// The same rules on a real file system, with one link to a file and one to a folder.
TEST(MayReadFile, FollowsRealLinksOutOfTheFolder) {
  test::ScratchFolder outside;
  test::ScratchFolder project;
  test::ScratchFolder::write(outside.file("private.png"), "picture");
  test::ScratchFolder::write(project.file("own.png"), "picture");
  ASSERT_EQ(symlink(outside.file("private.png").c_str(), project.file("link.png").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), project.file("away").c_str()), 0);
  // Doc.md is not written: the readable folders are found from its path.
  const std::vector<std::string> folders = readableFoldersFor(project.file("Doc.md"));
  EXPECT_TRUE(mayReadFile(project.file("own.png"), folders));
  EXPECT_FALSE(mayReadFile(project.file("link.png"), folders));
  EXPECT_FALSE(mayReadFile(project.file("away/private.png"), folders));
  // Goes up from the project and down into the other scratch folder by its last component, so the
  // path holds ".." and no link.
  EXPECT_FALSE(mayReadFile(project.file("../") + outside.path().substr(outside.path().rfind('/') + 1) +
                               "/private.png",
                           folders));
  // A file that does not exist is refused even though its path lies inside the project.
  EXPECT_FALSE(mayReadFile(project.file("missing.png"), folders));
  // What the user allowed for the project is readable too.
  EXPECT_TRUE(mayReadFile(outside.file("private.png"), readableFoldersFor(project.file("Doc.md"), {outside.path()})));
}

// The .git folder makes the whole scratch folder the project of docs/guide/a.md, so assets is
// within reach. Without it only docs/guide would be readable and the logo refused.
TEST(MayReadFile, AProjectWithARepositoryReachesItsOtherFolders) {
  test::ScratchFolder repo;
  g_mkdir_with_parents(repo.file(".git").c_str(), 0755);
  g_mkdir_with_parents(repo.file("docs/guide").c_str(), 0755);
  g_mkdir_with_parents(repo.file("assets").c_str(), 0755);
  test::ScratchFolder::write(repo.file("assets/logo.png"), "picture");
  EXPECT_TRUE(mayReadFile(repo.file("docs/guide/../../assets/logo.png"), readableFoldersFor(repo.file("docs/guide/a.md"))));
}

// An input has the address on its first line, a folder on the second, and then links as "link from
// to". The inputs cover a link that leads out of the folder, two links that point to each other,
// dots that climb past the root, an address without a path, and empty lines. Nullopt means that no
// rule was broken.
TEST(LocalFileProperties, HoldForHandMadeInputs) {
  for (const char* input : {"wren-file:///p/doc/a.png\n/p/doc",
                            "wren-file:///p/doc/l/x\n/p/doc\nlink /p/doc/l /etc",
                            "wren-file:///p/doc/l/x\n/p/doc\nlink /p/doc/l /p/doc/m\nlink /p/doc/m /p/doc/l",
                            "wren-file:///a/%2e%2e/%2e%2e/b\n/a", "wren-file://\n/", "\n\n\n"}) {
    EXPECT_EQ(fuzz::localFileProblem(input), std::nullopt) << input;
  }
}

// Runs the same property check as the fuzzer on each saved input, so a finding stays covered in an
// ordinary test run.
TEST(LocalFileFuzzRegressions, AllSavedInputsKeepTheRules) {
  const char* root = std::getenv("WREN_SOURCE_DIR");
  // Has to stop the test, since a path cannot be built from a null pointer.
  ASSERT_NE(root, nullptr);
  const auto inputs = fuzz::savedInputs(std::filesystem::path(root) / "tests/fuzz/regressions/local_files");
  // An empty folder is reported as skipped, so that it does not look like a pass in which inputs
  // were checked.
  if (inputs.empty()) GTEST_SKIP() << "no saved inputs";
  for (const auto& input : inputs) EXPECT_EQ(fuzz::localFileProblem(input.bytes), std::nullopt) << input.path;
}

}  // namespace
}  // namespace wren

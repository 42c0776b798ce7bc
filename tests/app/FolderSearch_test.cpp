// Finding a text across a project's documents: matching rules, the files skipped, and a
// search cancelled on the way.

#include "app/core/FolderSearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "TestSupport.h"

namespace wren {
namespace {

using test::ScratchFolder;
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// Each expected match gives a line number counted from 1 and pairs of offset and length. Offsets
// start at 0 in that line and count bytes, not characters: "Ärger" takes 6 bytes, so the second
// word in "Ärger und ärger" begins at 11.
TEST(FolderSearch, MatchesByLineWithTheirPlaces) {
  struct Case {
    const char* name;
    std::string text;
    std::string query;
    FolderSearchOptions options;
    std::vector<LineMatch> expected;
  };
  // In the whole-word case the underscore belongs to a word, so cat_x is passed over while "cat."
  // matches at 17. The İ case holds a line of 3 bytes against a query of 4, so no range in the
  // original text fits and the line comes back with an empty list of places.
  const std::vector<Case> cases = {
      {"any case by default", "Alpha\nbeta ALPHA alpha\n", "alpha", {},
       {{1, "Alpha", {{0, 5}}}, {2, "beta ALPHA alpha", {{5, 5}, {11, 5}}}}},
      {"match case", "Alpha\nbeta ALPHA alpha\n", "alpha", {.matchCase = true}, {{2, "beta ALPHA alpha", {{11, 5}}}}},
      {"whole words", "cat concat cat_x cat.\n", "cat", {.wholeWords = true}, {{1, "cat concat cat_x cat.", {{0, 3}, {17, 3}}}}},
      {"line breaks of every kind, last line without one", "a\r\nb x\r\nx", "x", {},
       {{2, "b x", {{2, 1}}}, {3, "x", {{0, 1}}}}},
      {"letters beyond ASCII fold", "Ärger und ärger\nSTRASSE\n", "ärger", {}, {{1, "Ärger und ärger", {{0, 6}, {11, 6}}}}},
      {"an ASCII query leaves ß alone", "Straße\n", "STRASSE", {}, {}},
      {"a folded match of the same length", "Straße\n", "straße", {}, {{1, "Straße", {{0, 7}}}}},
      {"a folded match of another length is shown unmarked", "İx\n", "i̇x", {}, {{1, "İx", {}}}},
      {"nothing to find", "text\n", "", {}, {}},
      {"overlapping is not counted twice", "aaaa\n", "aa", {}, {{1, "aaaa", {{0, 2}, {2, 2}}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(searchText(c.text, c.query, c.options), c.expected) << c.name;
}

// A skipped file gives nullopt. Each skipped file that can hold text has the word at its start, so
// a search that did read it would find something and fail here.
TEST(FolderSearch, SkipsLargeFilesFilesThatAreNotTextAndSpecialFiles) {
  ScratchFolder scratch;
  ScratchFolder::write(scratch.file("text.md"), "needle\n");
  // The length is passed because a string built from the bare literal would end at the first zero
  // byte.
  ScratchFolder::write(scratch.file("binary.md"), std::string("needle\0\x01\x02", 9));
  ScratchFolder::write(scratch.file("big.md"), "needle\n" + std::string(kFolderSearchSizeLimit, 'x'));
  // Little-endian UTF-16 with its byte order mark: 2 bytes plus 6 letters of 2 bytes each. Its
  // zero bytes must not count as a sign of a binary file.
  ScratchFolder::write(scratch.file("utf16.md"), std::string("\xff\xfen\0e\0e\0d\0l\0e\0", 14));
  // Opening a FIFO for reading normally waits for a writer, and none comes here.
  ASSERT_EQ(mkfifo(scratch.file("pipe.md").c_str(), 0644), 0);
  EXPECT_TRUE(searchFile(scratch.file("text.md"), "needle", {}).has_value());
  EXPECT_EQ(searchFile(scratch.file("binary.md"), "needle", {}), std::nullopt);
  EXPECT_EQ(searchFile(scratch.file("big.md"), "needle", {}), std::nullopt);
  EXPECT_EQ(searchFile(scratch.file("pipe.md"), "needle", {}), std::nullopt);  // and returns
  EXPECT_EQ(searchFile(scratch.file("utf16.md"), "NEEDLE", {})->size(), 1u);

  std::vector<std::string> found;
  searchProject(scratch.path(), "needle", {}, 2, [&](FileMatches matches) { found.push_back(matches.path); });
  // Sorted so that the test does not depend on the order in which files are reported.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{scratch.file("text.md"), scratch.file("utf16.md")}));
}

TEST(FolderSearch, SearchesEveryDocumentOnceLeavingOutWhatThePanelLeavesOut) {
  ScratchFolder scratch;
  for (const char* folder : {"a/b", "node_modules", ".git", "c"}) g_mkdir_with_parents(scratch.file(folder).c_str(), 0755);
  for (const char* file : {"a/one.md", "a/b/two.md", "node_modules/x.md", ".git/y.md", "c/three.markdown", "c/note.json"}) {
    ScratchFolder::write(scratch.file(file), "word\n");
  }
  ASSERT_EQ(symlink("..", scratch.file("a/b/loop").c_str()), 0);
  std::vector<std::string> found;
  searchProject(scratch.path(), "WORD", {}, 3, [&](FileMatches matches) {
    found.push_back(shownRelativePath(scratch.path(), matches.path));
  });
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"a/b/two.md", "a/one.md", "c/three.markdown"}));
}

TEST(FolderSearch, ACancelledSearchStops) {
  ScratchFolder scratch;
  for (int i = 0; i < 50; ++i) ScratchFolder::write(scratch.file("f" + std::to_string(i) + ".md"), "word\n");
  Cancel cancel{false};
  int calls = 0;
  searchProject(scratch.path(), "word", {}, 1, [&](FileMatches) {
    ++calls;
    // Set from inside the first report, so the search has to look at the flag again before it
    // reports another of the 50 files.
    cancel = true;
  }, {}, &cancel);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace wren

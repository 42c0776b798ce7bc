#include "app/core/ReadingPlaces.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"

namespace wren {
namespace {

using test::ScratchFolder;

std::string contents(const std::string& path) {
  char* bytes = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &bytes, &length, nullptr)) return "(unreadable)";
  std::string text(bytes, length);
  g_free(bytes);
  return text;
}

TEST(ReadingPlaces, PlacesComeBackInTheNextRunWhateverTheNames) {
  ScratchFolder folder;
  const std::string file = folder.file("state/wrenfold-markdown/places");  // folders made on the first write
  const struct {
    std::string document;
    ReadingPlace place;
  } cases[] = {
      {"/docs/guide.md", {"installing", 120.5, 4000}},
      {"/docs/no heading above.md", {"", 0, 333.25}},
      {"/odd/tab\there\nnewline\\back\rslash.md", {"a\theading\\with\nall", 1e-3, 1e12 + 3e7 + 12}},
      {"/bytes/\xff\xfe.md", {"caf\xC3\xA9", 7, 0}},
  };
  {
    ReadingPlaces places(file);
    EXPECT_EQ(places.size(), 0u);
    for (const auto& c : cases) {
      std::string error;
      EXPECT_TRUE(places.remember(c.document, c.place, &error)) << error;
    }
  }
  ReadingPlaces again(file);
  EXPECT_EQ(again.size(), std::size(cases));
  for (const auto& c : cases) EXPECT_EQ(again.find(c.document), c.place) << c.document;
  EXPECT_FALSE(again.find("/never/read.md"));

  // A document read again keeps only its newest place.
  again.remember("/docs/guide.md", {"usage", 3, 9000});
  EXPECT_EQ(ReadingPlaces(file).find("/docs/guide.md"), (ReadingPlace{"usage", 3, 9000}));
  EXPECT_EQ(ReadingPlaces(file).size(), std::size(cases));
}

TEST(ReadingPlaces, TheDocumentReadLongestAgoGoesBeyondTheLimit) {
  ScratchFolder folder;
  const std::string file = folder.file("places");
  ReadingPlaces places(file);
  const auto name = [](std::size_t i) { return "/docs/" + std::to_string(i) + ".md"; };
  for (std::size_t i = 0; i < ReadingPlaces::kLimit; ++i) places.remember(name(i), {"", 0, double(i)});
  // The first one read again is the newest now: the second goes when one more comes.
  places.remember(name(0), {"", 0, 0});
  places.remember(name(ReadingPlaces::kLimit), {"", 0, 1});
  ReadingPlaces read(file);
  EXPECT_EQ(read.size(), ReadingPlaces::kLimit);
  EXPECT_TRUE(read.find(name(0)));
  EXPECT_FALSE(read.find(name(1)));
  EXPECT_TRUE(read.find(name(2)));
  EXPECT_TRUE(read.find(name(ReadingPlaces::kLimit)));
}

TEST(ReadingPlaces, AForeignOrDamagedFileIsIgnoredAndReplaced) {
  const std::string good = "wrenfold-markdown reading places 1\n/a.md\t1\t2\th\n";
  const char* bad[] = {
      "",
      "[Reader]\nTextZoom=1.5\n",                               // some other file
      "wrenfold-markdown reading places 2\n/a.md\t1\t2\th\n",  // a later version's
      "wrenfold-markdown reading places 1\n/a.md\t1\t2\n",      // a field missing
      "wrenfold-markdown reading places 1\n/a.md\tone\t2\th\n",  // not a number
      "wrenfold-markdown reading places 1\n/a.md\tnan\t2\th\n",
      "wrenfold-markdown reading places 1\n/a.md\t1\tinf\th\n",
      "wrenfold-markdown reading places 1\n/a.md\t1\t2\th\\q\n",  // an unknown escape
      "wrenfold-markdown reading places 1\n\t1\t2\th\n",          // no document
      "wrenfold-markdown reading places 1\n/a.md\t1\t2\th\n\n/b.md\t1\t2\th\n",  // a blank line
      "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR",
  };
  ScratchFolder folder;
  const std::string file = folder.file("places");
  ScratchFolder::write(file, good);
  EXPECT_EQ(ReadingPlaces(file).find("/a.md"), (ReadingPlace{"h", 1, 2}));
  for (const char* text : bad) {
    ScratchFolder::write(file, text);
    ReadingPlaces places(file);
    EXPECT_EQ(places.size(), 0u) << text;
    EXPECT_TRUE(places.remember("/b.md", {"", 0, 5})) << text;
    EXPECT_EQ(contents(file), "wrenfold-markdown reading places 1\n/b.md\t0\t5\t\n") << text;
  }
  // A folder or a named pipe where the file goes: no places, nothing blocks, no write.
  g_unlink(file.c_str());
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  ReadingPlaces beside(file);
  EXPECT_EQ(beside.size(), 0u);
  std::string error;
  EXPECT_FALSE(beside.remember("/b.md", {"", 0, 5}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(beside.find("/b.md"));  // kept for this run all the same
}

TEST(ReadingPlaces, TheFileIsReplacedWholeNeverRewrittenInPlace) {
  ScratchFolder folder;
  const std::string file = folder.file("places");
  ReadingPlaces places(file);
  places.remember("/a.md", {"one", 1, 1});
  const std::string before = contents(file);
  // A link to the old file still sees it whole: the new one took its place by a rename.
  ASSERT_EQ(link(file.c_str(), folder.file("old").c_str()), 0);
  places.remember("/b.md", {"two", 2, 2});
  EXPECT_EQ(contents(folder.file("old")), before);
  EXPECT_NE(contents(file), before);
  // No temporary file is left beside it.
  GDir* dir = g_dir_open(folder.path().c_str(), 0, nullptr);
  ASSERT_NE(dir, nullptr);
  int entries = 0;
  while (g_dir_read_name(dir) != nullptr) ++entries;
  g_dir_close(dir);
  EXPECT_EQ(entries, 2);

  // A folder that cannot be written: the old file stays as it was.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(folder.path().c_str(), 0500), 0);
    std::string error;
    EXPECT_FALSE(places.remember("/c.md", {"", 0, 3}, &error));
    EXPECT_FALSE(error.empty());
    chmod(folder.path().c_str(), 0700);
    EXPECT_FALSE(ReadingPlaces(file).find("/c.md"));
    EXPECT_TRUE(ReadingPlaces(file).find("/b.md"));
  }
}

}  // namespace
}  // namespace wren

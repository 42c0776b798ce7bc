// Files with nothing to read: empty ones and binary ones, and the notices about them.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/core/DocumentContent.h"
#include "app/core/ReaderDocument.h"

namespace wren {
namespace {

TEST(DocumentContent, TellsEmptyAndBinaryFilesFromText) {
  struct Case {
    std::string text;
    ContentKind kind;
  };
  const Case cases[] = {
      {"", ContentKind::Empty},
      {" \n\t\r\n", ContentKind::Empty},
      {"# Title\n", ContentKind::Text},
      {"x", ContentKind::Text},
      {std::string("PK\x03\x04\0\0", 6), ContentKind::Binary},
      {std::string("\0", 1), ContentKind::Binary},
      // A NUL far into a long text file is a stray character, not binary data.
      {std::string(kBinaryProbeBytes, 'a') + std::string("\0", 1), ContentKind::Text},
      {std::string(kBinaryProbeBytes - 1, 'a') + std::string("\0", 1), ContentKind::Binary},
  };
  for (const Case& c : cases) EXPECT_EQ(contentKindOf(c.text), c.kind) << c.text.size();
  EXPECT_EQ(contentNotice(ContentKind::Text, "a.md"), std::nullopt);
  EXPECT_EQ(contentNotice(ContentKind::Empty, "a.md"), "\u201Ca.md\u201D is empty.");
  EXPECT_EQ(contentNotice(ContentKind::Binary, "a.md"),
            "\u201Ca.md\u201D is not a text file: it holds binary data, which is not shown.");
}

TEST(DocumentContent, ABinaryFileIsNotParsed) {
  test::ScratchFolder folder;
  const std::string path = folder.file("photo.md");
  static constexpr char kPicture[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n# Heading\n\n- item\n";
  test::ScratchFolder::write(path, std::string(kPicture, sizeof kPicture - 1));
  std::string error;
  std::unique_ptr<ReaderDocument> document = ReaderDocument::open(path, std::nullopt, &error);
  ASSERT_NE(document, nullptr) << error;
  EXPECT_EQ(document->contentKind(), ContentKind::Binary);
  EXPECT_TRUE(document->markdown().blocks().empty());
  EXPECT_FALSE(document->text().empty());  // kept, to tell when the file changes

  // Text written over it is read as text.
  test::ScratchFolder::write(path, "# Heading\n");
  document->reloadFromDisk();
  ASSERT_TRUE(test::runUntil([&] { return !document->isReloading(); }, 5000));
  EXPECT_EQ(document->contentKind(), ContentKind::Text);
  EXPECT_EQ(document->markdown().blocks().size(), 1u);
}

}  // namespace
}  // namespace wren

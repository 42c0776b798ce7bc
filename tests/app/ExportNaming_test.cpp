/*
 * Checks the file name and folder suggested for an export, both derived from the document's path;
 * only the last extension is dropped, so archive.tar.md gives archive.tar.
 */
#include "app/core/ExportNaming.h"

#include <gtest/gtest.h>

namespace wren {
namespace {

TEST(ExportNaming, SuggestsTheDocumentsNameAndFolder) {
  struct Case {
    const char* path;
    bool resource;
    const char* baseName;
    // Empty when resource is true, so that no folder is suggested.
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"/home/u/notes.md", false, "notes", "/home/u"},
      {"/home/u/archive.tar.md", false, "archive.tar", "/home/u"},
      {"/home/u/README", false, "README", "/home/u"},
      {"/home/u/.hidden", false, ".hidden", "/home/u"},  // a leading dot is no extension
      {"/notes.md", false, "notes", "/"},
      {"/usr/share/wrenfold-markdown/Welcome to Wrenfold Markdown.md", true, "Welcome to Wrenfold Markdown",
       std::nullopt},
      {"/home/u/.md", false, ".md", "/home/u"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exportBaseName(c.path), c.baseName) << c.path;
    EXPECT_EQ(exportDirectory(c.path, c.resource), c.folder) << c.path;
  }
  // A path ending in a slash has no file name, so a fixed name stands in.
  EXPECT_EQ(exportBaseName("/home/u/"), "Document");
}

}  // namespace
}  // namespace wren

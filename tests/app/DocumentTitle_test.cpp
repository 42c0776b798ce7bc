// Documents of the same name told apart by their folder, the home folder as "~".

#include <gtest/gtest.h>
#include <glib.h>

#include "app/core/DocumentTitle.h"

namespace wren {
namespace {

TEST(DocumentTitle, NamesTheFolderWithTheHomeFolderAsATilde) {
  const std::string home = g_get_home_dir();
  EXPECT_EQ(nameWithFolder(home + "/src/app/README.md"), "README.md \u2014 ~/src/app");
  EXPECT_EQ(nameWithFolder(home + "/notes.md"), "notes.md \u2014 ~");
  EXPECT_EQ(nameWithFolder("/usr/share/doc/git/README.md"), "README.md \u2014 /usr/share/doc/git");
  EXPECT_EQ(nameWithFolder("/README.md"), "README.md \u2014 /");
  // Only a whole folder name is the home folder.
  EXPECT_EQ(folderLabel(home + "2/a.md"), home + "2");
}

TEST(DocumentTitle, TheFolderIsStandardisedWithOnlyAWholeHomeFolderAsATilde) {
  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  };
  const Case cases[] = {
      {"/home/ann/notes/README.md", "/home/ann", "~/notes"},
      {"/home/ann/README.md", "/home/ann", "~"},
      {"/home/ann/README.md", "/home/ann/", "~"},
      {"/home/anna/README.md", "/home/ann", "/home/anna"},  // a neighbour, not inside
      {"/srv/docs/a/../b/README.md", "/home/ann", "/srv/docs/b"},
      {"/srv//docs/./README.md", "/home/ann", "/srv/docs"},
      {"/README.md", "/home/ann", "/"},
      {"/home/ann/x.md", "", "/home/ann"},
      {"/home/ann/x.md", "/", "/home/ann"},  // a home of "/" would turn every folder into ~
  };
  for (const Case& c : cases) EXPECT_EQ(folderLabel(c.path, c.home), c.shown) << c.path << " with home " << c.home;
}

TEST(DocumentTitle, DocumentsOfOneNameAreToldApartAndOneFileIsNamedOneWay) {
  struct Case {
    const char* path;
    const char* shown;
  };
  const Case cases[] = {
      {"/home/ann/a/README.md", "README.md \u2014 ~/a"},
      {"/srv/README.md", "README.md \u2014 /srv"},
      // Names that differ by case are different files, both shown as they are.
      {"/home/ann/readme.md", "readme.md \u2014 ~"},
      // Same-named folders at different depths; one file reached two ways.
      {"/home/ann/a/docs/README.md", "README.md \u2014 ~/a/docs"},
      {"/home/ann/b/docs/README.md", "README.md \u2014 ~/b/docs"},
      {"/home/ann/a/docs/x/../README.md", "README.md \u2014 ~/a/docs"},
  };
  for (const Case& c : cases) EXPECT_EQ(nameWithFolder(c.path, "/home/ann"), c.shown) << c.path;
}

TEST(DocumentTitle, ALongFolderKeepsItsFirstAndLastFolders) {
  const std::string folder = "/srv/projects/customer-portal/services/authentication/internal/handlers";
  const std::string label = folderLabel(folder + "/README.md");
  EXPECT_LE(label.size(), 52u) << label;
  EXPECT_TRUE(label.starts_with("/srv/\u2026/")) << label;
  EXPECT_TRUE(label.ends_with("/internal/handlers")) << label;
  // Too few folders to shorten: kept whole.
  const std::string two = "/" + std::string(40, 'a') + "/" + std::string(40, 'b');
  EXPECT_EQ(folderLabel(two + "/x.md"), two);
}

}  // namespace
}  // namespace wren

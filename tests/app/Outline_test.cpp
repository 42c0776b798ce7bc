/*
 * Checks the outline built from a parsed document: its headings in order with plain titles and
 * anchors, the parent found for each entry, and the filter for typed text.
 */
#include "app/core/Outline.h"

#include <gtest/gtest.h>

namespace wren {
namespace {

// Headings inside quotes and lists count as well, while a "#" line in a code block does not.
TEST(Outline, HeadingsInOrderWithTheirAnchorsAndPlainText) {
  const md::Markdown document = md::Markdown::parse(
      "# Intro *here*\n\ntext\n\n> ## Quoted `code`\n\n- item\n\n  ### In a list\n\n## Intro here\n\n"
      "Setext\n------\n\n```\n# not a heading\n```\n");
  const std::vector<OutlineEntry> entries = outlineOf(document);
  ASSERT_EQ(entries.size(), 5u);
  const std::pair<int, std::string> expected[] = {
      {1, "Intro here"}, {2, "Quoted code"}, {3, "In a list"}, {2, "Intro here"}, {2, "Setext"}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].level, expected[i].first) << i;
    EXPECT_EQ(entries[i].title, expected[i].second) << i;
  }
  // The same ids the page's headings get, duplicates numbered.
  EXPECT_EQ(entries[0].anchor, "intro-here");
  EXPECT_EQ(entries[3].anchor, "intro-here-1");
}

// The parent is the closest earlier entry with a smaller level, not the one exactly a level above.
TEST(Outline, SkippedLevelsNestUnderTheNearestHigherHeading) {
  std::vector<OutlineEntry> entries;
  for (int level : {2, 4, 3, 1, 3, 6, 2, 1}) entries.push_back({level, "", "", std::nullopt});
  // Parents are given as indexes. The 3 at index 2 passes over the 4 before it and goes under the
  // 2 at index 0; the 2 at index 6 goes under the 1 at index 3.
  const std::vector<std::optional<std::size_t>> expected = {std::nullopt, 0, 0, std::nullopt, 3, 4, 3, std::nullopt};
  EXPECT_EQ(outlineParents(entries), expected);
}

TEST(Outline, MatchingWhatTheUserTypes) {
  struct Case {
    const char* title;
    const char* typed;
    bool matches;
  };
  // Letters may be spread out but must keep their order: "gtst" is found in "Getting Started",
  // "llatsni" not in "Install". Empty input matches everything.
  const Case cases[] = {
      {"Getting Started", "start", true},    {"Getting Started", "GETTING", true},
      {"Getting Started", "gtst", true},     {"Getting Started", "xyz", false},
      {"Überblick", "über", true},           {"Install", "", true},
      {"Install", "llatsni", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matchHeading(c.title, c.typed).has_value(), c.matches) << c.typed;
  // A substring ranks before letters spread out.
  EXPECT_LT(*matchHeading("Release notes", "notes"), *matchHeading("No tests here", "notes"));
}

}  // namespace
}  // namespace wren

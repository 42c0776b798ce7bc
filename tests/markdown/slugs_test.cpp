// Plain text, heading ids and the document title.

#include <gtest/gtest.h>

#include "markdown/ModelBuilder.h"
#include "markdown/Slugs.h"

namespace wren::md {
namespace {

TEST(HeadingSlugger, BaseIds) {
  struct Case {
    std::string text;
    std::string id;
  };
  // Punctuation is dropped and each space becomes its own hyphen, with no merging or trimming: in
  // "A++ & B#" the two spaces around the dropped "&" leave "a--b". A text with nothing left falls
  // back to "section".
  const std::vector<Case> cases = {
      {"Hello, World!", "hello-world"},
      {"foo_bar-baz", "foo_bar-baz"},
      {"A++ & B#", "a--b"},
      {"\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 2", "\xD0\xB3\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0-2"},  // Глава 2
      {"\xC3\x9C" "ber uns", "\xC3\xBC" "ber-uns"},
      {" two  spaces ", "-two--spaces-"},
      {"tab\there", "tabhere"},
      {"e\xCC\x81t\xC3\xA9", "e\xCC\x81t\xC3\xA9"},  // a combining mark stays
      {"!!!", "section"},
      {"", "section"},
  };
  // A new slugger for each case keeps ids from earlier cases out, otherwise the second "section"
  // would get a suffix.
  for (const auto& c : cases) EXPECT_EQ(HeadingSlugger().slug(c.text), c.id) << c.text;
}

TEST(HeadingSlugger, DuplicatesGetSuffixesThatAreRecordedToo) {
  HeadingSlugger s;
  EXPECT_EQ(s.slug("Hello, World!"), "hello-world");
  EXPECT_EQ(s.slug("Hello, World!"), "hello-world-1");
  EXPECT_EQ(s.slug("Hello, World!"), "hello-world-2");
  // The suffixed id given out above counts as taken, so a heading with that very text gets a
  // suffix of its own.
  EXPECT_EQ(s.slug("hello-world-1"), "hello-world-1-1");
  EXPECT_EQ(s.slug("?"), "section");
  EXPECT_EQ(s.slug("."), "section-1");
}

TEST(PlainText, FlattensEveryCase) {
  ModelBuilder m;
  const Block paragraph = m.paragraph({
      m.text("a"),
      m.container(Inline::Kind::strong, {m.code("b")}),
      m.link("/dest", "", {m.text("c")}),
      m.image("x.png", "", {m.text("d")}),
      m.html("<b>"),
      ModelBuilder::footnoteReference(12),
      ModelBuilder::softBreak(),
      ModelBuilder::hardBreak(),
  });
  // Containers, links and images give their inner text, raw HTML gives nothing, and the soft and
  // hard breaks become a space and a newline.
  EXPECT_EQ(plainText(paragraph.inlines()), "abcd[12] \n");
}

TEST(DocumentTitle, FirstTopLevelHeadingWithText) {
  ModelBuilder m;
  // The quoted heading is not top-level and the second has only raw HTML, so the level 2 heading
  // wins, trimmed of its em space too.
  const Markdown doc = m.document({m.blockQuote({m.heading(1, {m.text("Quoted")})}), m.heading(1, {m.html("<br>")}),
                                   m.heading(2, {m.text(" \n Intro\xE2\x80\x83")})});
  EXPECT_EQ(documentTitle(doc), "Intro");
  EXPECT_EQ(documentTitle(Markdown{}), std::nullopt);
}

}  // namespace
}  // namespace wren::md

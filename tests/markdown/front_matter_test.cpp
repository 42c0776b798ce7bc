/*
 * Checks which sources open with a YAML front matter block and what is read from it. The first
 * half lists inputs that must be refused, including small ones that would expand or nest
 * enormously. The second half reads accepted blocks and checks keys, nested values, and the bytes
 * and lines the block takes up.
 */
#include "markdown/FrontMatter.h"

#include <gtest/gtest.h>

#include <string>

namespace wren::md {
namespace {

// The name goes to GoogleTest unchanged as part of the test's name, so it must be unique and hold
// no spaces or punctuation.
struct NotFrontMatterCase {
  const char* name;
  std::string source;
};

class NotFrontMatter : public ::testing::TestWithParam<NotFrontMatterCase> {};

TEST_P(NotFrontMatter, StaysMarkdown) { EXPECT_FALSE(readFrontMatter(GetParam().source)); }

// Builds ten levels, each a list of ten aliases to the level before: b is [*a, *a, ...] and stands
// for 100 values, and j would stand for 10 to the power of 10.
std::string billionLaughs() {
  std::string yaml = "---\na: &a [x, x, x, x, x, x, x, x, x, x]\n";
  for (char c = 'b'; c <= 'j'; ++c) {
    yaml += std::string(1, c) + ": &" + c + " [";
    // c - 1 is an int; the cast turns it back into the letter of the previous level.
    for (int i = 0; i < 10; ++i) yaml += std::string(i ? ", *" : "*") + static_cast<char>(c - 1);
    yaml += "]\n";
  }
  return yaml + "---\n";
}

// A list that repeats an anchored text: few values, many bytes.
std::string aliasesOfText(std::size_t textBytes, int aliases) {
  // Each extra alias costs five bytes of source but adds textBytes to the expanded result.
  std::string yaml = "---\nbig: &a \"" + std::string(textBytes, 'x') + "\"\nlist:\n";
  for (int i = 0; i < aliases; ++i) yaml += "- *a\n";
  return yaml + "---\n";
}

// The block must open on the very first line with exactly three dashes, be closed, and hold a
// non-empty mapping with plain keys. AliasesOfALongText has about 146 KB of source but would
// expand to 972,800,000 bytes. The key variant repeats 300,000 bytes through aliases used as keys,
// so keys need the same limit as values. The two Deep cases open 100,000 levels and must end in a
// refusal, not in exhausted stack.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotFrontMatter,
    ::testing::Values(
        NotFrontMatterCase{"ThematicBreakThenText", "---\nFoo\n---\nBar\n"},
        NotFrontMatterCase{"Unclosed", "---\ntitle: x\n\nSome text\n"},
        NotFrontMatterCase{"Empty", "---\n---\n"},
        NotFrontMatterCase{"OnlyComment", "---\n# nothing\n---\n"},
        NotFrontMatterCase{"List", "---\n- a\n- b\n---\n"},
        NotFrontMatterCase{"YamlError", "---\ntitle: [unclosed\n---\n"},
        NotFrontMatterCase{"TabIndentError", "---\na:\n\t- b\n---\n"},
        NotFrontMatterCase{"NotOnFirstLine", "\n---\ntitle: x\n---\n"},
        NotFrontMatterCase{"FourDashes", "----\ntitle: x\n----\n"},
        NotFrontMatterCase{"IndentedOpening", " ---\ntitle: x\n---\n"},
        NotFrontMatterCase{"OnlyOpening", "---"},
        NotFrontMatterCase{"BillionLaughs", billionLaughs()},
        NotFrontMatterCase{"AliasesOfALongText", aliasesOfText(50 * 1024, 19'000)},
        NotFrontMatterCase{"AliasesOfALongTextInAKey", "---\nk: &k " + std::string(300'000, 'k') + "\n*k : 1\n*k : 2\n*k : 3\n---\n"},
        NotFrontMatterCase{"DeepBrackets", "---\na: " + std::string(100'000, '[') + "\n---\n"},
        NotFrontMatterCase{"DeepMappings", "---\na: " + std::string(100'000, '{') + "\n---\n"},
        NotFrontMatterCase{"UnknownAlias", "---\na: *nowhere\n---\n"},
        NotFrontMatterCase{"MappingKey", "---\n? {a: b}\n: c\n---\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrontMatter, ReadsTopLevelKeysInOrder) {
  auto matter = readFrontMatter("---\ntitle: Getting started\nlayout: post\ndraft: false\n---\n# Body\n");
  ASSERT_TRUE(matter);
  ASSERT_EQ(matter->entries.size(), 3u);
  EXPECT_EQ(matter->entries[0].key, "title");
  EXPECT_EQ(matter->entries[1].key, "layout");
  // Scalars keep their written text; false does not become a boolean.
  EXPECT_EQ(matter->entries[2].value.text, "false");
  EXPECT_EQ(matter->title(), "Getting started");
  // Both totals include the opening and closing lines, and byteLength also the last line break, so
  // the body starts exactly at that offset.
  EXPECT_EQ(matter->lineCount, 5u);
  EXPECT_EQ(matter->byteLength, std::string("---\ntitle: Getting started\nlayout: post\ndraft: false\n---\n").size());
}

TEST(FrontMatter, ClosingLineMayBeDotsAndLinesMayEndInCrLf) {
  auto matter = readFrontMatter("---  \r\ntitle: x\r\n...\r\nText");
  ASSERT_TRUE(matter);
  // 7 bytes for the opening line with its two spaces, 10 for the title line and 5 for the dots,
  // each with its CR LF.
  EXPECT_EQ(matter->byteLength, 22u);
  EXPECT_EQ(matter->lineCount, 3u);
}

TEST(FrontMatter, NestedListsAndMappings) {
  auto matter = readFrontMatter(
      "---\ntags: [markdown, reader]\nauthor:\n  name: Ada\n  links:\n    - a\n    - b\nempty:\n---\n");
  ASSERT_TRUE(matter);
  ASSERT_EQ(matter->entries.size(), 3u);
  const auto& tags = matter->entries[0].value;
  ASSERT_EQ(tags.kind, FrontMatterValue::Kind::List);
  ASSERT_EQ(tags.items.size(), 2u);
  EXPECT_EQ(tags.items[1].text, "reader");
  const auto& author = matter->entries[1].value;
  ASSERT_EQ(author.kind, FrontMatterValue::Kind::Mapping);
  EXPECT_EQ(author.entries[0].value.text, "Ada");
  EXPECT_EQ(author.entries[1].value.items.size(), 2u);
  // A key without a value is kept, with empty text.
  EXPECT_EQ(matter->entries[2].value.text, "");
  EXPECT_FALSE(matter->title());
}

// The accepted side of the limit: nine aliases and the anchored text make ten copies of 102,400
// bytes, 1,024,000 in all.
TEST(FrontMatter, AliasesAreExpandedUpToAMegabyteOfText) {
  const auto matter = readFrontMatter(aliasesOfText(100 * 1024, 9));
  ASSERT_TRUE(matter);
  ASSERT_EQ(matter->entries[1].value.items.size(), 9u);
  EXPECT_EQ(matter->entries[1].value.items[8].text.size(), 100u * 1024);
}

// An alias to a mapping becomes a full copy of its entries. The tag on the last value is dropped
// and only its text, "echo", remains.
TEST(FrontMatter, SmallAliasesAreExpandedAndTagsAreOnlyText) {
  auto matter = readFrontMatter("---\nbase: &b {x: 1}\ncopy: *b\nodd: !!python/object:os.system echo\n---\n");
  ASSERT_TRUE(matter);
  EXPECT_EQ(matter->entries[1].value.entries[0].value.text, "1");
  EXPECT_EQ(matter->entries[2].value.text, "echo");
}

}  // namespace
}  // namespace wren::md

// Large documents are converted and rendered partly on another thread; the result must be
// what a single pass gives, footnote numbers, heading ids and reference ids included.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "markdown/HTMLRenderer.h"
#include "markdown/MarkdownParse.h"

namespace wren::md {
namespace {

constexpr std::size_t kNever = SIZE_MAX;

void expectSameBothWays(const std::string& text) {
  const Markdown single = parseMarkdown(text, kNever);
  const Markdown split = parseMarkdown(text, 0);
  EXPECT_TRUE(single.blocks() == split.blocks()) << text;
  EXPECT_TRUE(single.footnotes() == split.footnotes()) << text;
  EXPECT_EQ(HTMLRenderer().render(single), HTMLRenderer().render(split)) << text;
}

// Documents whose footnotes are first referenced in either half, from paragraphs, items,
// quotes, table cells and other footnotes, with references defined before or after use.
const std::vector<std::string> kPieces = {
      "Plain text with a note.[^a]\n",  "Second[^b] and first[^a] again.\n", "- item[^c]\n- other\n",
      "> quoted[^d]\n",                 "| h | i |\n|---|---|\n| [^e] | x |\n", "[link][r1] and [other][r2]\n",
      "[r1]: /one \"One\"\n",           "[r2]: /two\n",                         "[^a]: note a cites[^f]\n",
      "[^b]: note b\n",                 "[^c]: note c\n    more of c[^a]\n",    "[^e]: note e\n",
      "[^f]: note f[^b]\n",             "*em* **strong** ~~del~~ `code`\n",     "```\nfenced[^a]\n```\n",
      "# Heading[^d]\n",                "1. one\n2. two[^f]\n",                  "www.example.com and a@b.co\n",
      "[^missing] stays text\n",        "- [ ] task[^e]\n- [x] done\n",         "<div>\nhtml[^a]\n</div>\n",
      "## Usage\n",                     "> # Usage\n> quoted[^g]\n",           "- ## Usage\n  item\n",
      "[^g]: # Note heading\n    body[^a]\n", "Usage\n-----\n",              "# Usage-1\n",
      // Blocks that stay open over a blank line: a second block parser must not start
      // inside the first two, and may after the others.
      "```\nfenced\n\nText in the fence\n```\n", "<!--\n\nText in a comment\n-->\n",
      "- loose\n\n  item\n\nAfter the list\n", "> quote\n\nAfter the quote\n", "    indented\n\nAfter the code\n",
};

std::string randomDocument(std::mt19937& random, int pieceCount) {
  std::string text;
  for (int k = 0; k < pieceCount; ++k) text += kPieces[random() % kPieces.size()] + "\n";
  return text;
}

TEST(ParallelParse, GivesTheSingleThreadedValue) {
  std::mt19937 random(7);
  for (int doc = 0; doc < 300; ++doc) {
    expectSameBothWays(randomDocument(random, 2 + static_cast<int>(random() % 40)));
  }
}

// Leaves are parsed as their blocks close, before later definitions are known, and again
// when a label they missed turns out to be defined: a document renders as it would with
// every definition moved to its start. (Where a definition was, both texts hold an HTML
// comment, so that the blocks around it stay apart as they were.)
TEST(ParallelParse, LaterDefinitionsResolveAsEarlierOnes) {
  const std::string mark = "<!-- -->\n\n";
  std::mt19937 random(3);
  for (int doc = 0; doc < 200; ++doc) {
    std::string text, definitionsFirst, rest;
    const int count = 2 + static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k) {
      const std::string& piece = kPieces[random() % kPieces.size()];
      if (piece.starts_with(' ')) continue;  // indented code would join a footnote or item before it
      const bool definition = piece.starts_with("[r") || (piece.starts_with("[^") && piece.find("]:") != std::string::npos);
      text += piece + "\n" + (definition ? mark : "");
      if (definition) definitionsFirst += piece + "\n";
      rest += definition ? mark : piece + "\n";
    }
    for (const std::size_t from : {kNever, std::size_t{0}}) {
      EXPECT_EQ(HTMLRenderer().render(parseMarkdown(text, from)),
                HTMLRenderer().render(parseMarkdown(definitionsFirst + rest, from)))
          << text;
    }
  }
}

// Rendering splits documents of thousands of top-level blocks; a picture callback keeps it
// on one thread. Handed on as it is made, the page is the same.
TEST(ParallelRender, GivesTheSingleThreadedPage) {
  const HTMLRenderer oneThread([](const std::string& source) { return source; });
  std::mt19937 random(11);
  for (int doc = 0; doc < 12; ++doc) {
    const Markdown document = Markdown::parse(randomDocument(random, 8000 + static_cast<int>(random() % 4000)));
    ASSERT_GT(document.blocks().size(), 3000u);
    const std::string expected = HTMLRenderer(oneThread).render(document);
    ASSERT_EQ(HTMLRenderer().render(document), expected) << "document " << doc;
    std::string handedOn;
    HTMLRenderer().render(document, [&](std::span<const std::string_view> pieces) {
      for (const std::string_view piece : pieces) handedOn += piece;
    });
    ASSERT_EQ(handedOn, expected) << "document " << doc;
  }
}

// Runs are read with lines cut at "\n" alone: a CR or NUL byte anywhere, even only in a
// late run, sends the text back to one parser.
TEST(ParallelParse, TextsWithCarriageReturnsOrNulBytes) {
  std::mt19937 random(5);
  for (int doc = 0; doc < 40; ++doc) {
    const std::string text = randomDocument(random, 20 + static_cast<int>(random() % 40));
    std::string crlf;
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    expectSameBothWays(crlf);
    for (const char odd : {'\r', '\0'}) {
      std::string late = text;
      late.insert(late.size() - late.size() / 10, 1, odd);
      expectSameBothWays(late);
    }
  }
}

TEST(ParallelParse, HandlesDocumentsThatDoNotSplit) {
  for (const std::string& text : std::vector<std::string>{"", "one paragraph[^a]\n\n[^a]: n\n", "> a\n> b[^x]\n>\n> c\n\n[^x]: y\n", "- a\n- b\n- c\n"})
    expectSameBothWays(text);
}

TEST(ParallelParse, WelcomeDocument) {
  const char* source = std::getenv("WREN_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream file(std::string(source) + "/resources/Welcome to Wrenfold Markdown.md", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  expectSameBothWays(text);
}

}  // namespace
}  // namespace wren::md

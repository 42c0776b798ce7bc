// A long page in parts: where it is cut, how raw HTML is followed, and that the parts hold
// exactly the page of one piece.

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "markdown/HTMLRenderer.h"
#include "markdown/HelperThread.h"
#include "markdown/Model.h"
#include "markdown/PageParts.h"

namespace wren::md {
namespace {

// `sections` sections of a heading and two paragraphs, with `between` after the first
// paragraph of section `where`.
std::string sections(int count, int where = -1, const std::string& between = "") {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "## Section " + std::to_string(i) + "\n\nOne.\n\n";
    if (i == where) text += between;
    text += "Two.\n\n";
  }
  return text;
}

// The page without its part tags: each part ends right where the next begins, the last
// before the footnotes or the end of the article (raw HTML's own </div> stays).
std::string withoutParts(std::string page) {
  const std::string opening = "<div class=\"page-part\"";
  const std::string closing(kPagePartClosing);
  bool first = true;
  for (std::size_t at; (at = page.find(opening)) != std::string::npos; first = false) {
    const std::size_t end = page.find('>', at) + 2;
    if (!first) {
      EXPECT_EQ(page.substr(at - closing.size(), closing.size()), closing);
      at -= closing.size();
    }
    page.erase(at, end - at);
  }
  if (!first) {
    std::size_t last = page.find("<section class=\"footnotes\">");
    if (last == std::string::npos) last = page.rfind("\n</article>");
    EXPECT_EQ(page.substr(last - closing.size(), closing.size()), closing);
    page.erase(last - closing.size(), closing.size());
  }
  return page;
}

TEST(RawElementDepth, FollowsStartAndEndTags) {
  struct Case {
    const char* html;
    std::size_t before;
    std::size_t after;
  };
  const std::vector<Case> cases = {
      {"<details>\n<summary>More</summary>", 0, 1},
      {"</details>", 1, 0},
      {"</div></div>", 1, 0},  // never below zero
      {"<div><p>a</p></div>", 0, 0},
      {"<br><img src=\"a.png\"><hr/><input type=checkbox>", 0, 0},
      {"<x-widget data-a='>' />", 0, 0},
      {"<!-- <div> -->", 0, 0},
      {"<!DOCTYPE html><?php x ?>", 0, 0},
      {"<div title=\"a > b\">", 0, 1},
      {"<script>if (a<b && c<d) {}</script>", 0, 0},
      {"<STYLE>p { x: '<div>' }</Style><Div>", 0, 1},
      {"a < b", 0, 0},
      {"<table><tr><td>", 2, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(rawElementDepth(c.html, c.before), c.after) << c.html;
}

TEST(PagePartStarts, ShortDocumentsAreOnePart) {
  EXPECT_EQ(pagePartStarts(Markdown::parse(sections(10)).blocks()), std::vector<std::size_t>{0});
  EXPECT_EQ(pagePartStarts(Markdown().blocks()), std::vector<std::size_t>{0});
  // Long, but with nowhere to cut: no headings.
  std::string paragraphs;
  for (int i = 0; i < 1000; ++i) paragraphs += "Paragraph.\n\n";
  EXPECT_EQ(pagePartStarts(Markdown::parse(paragraphs).blocks()).size(), 1u);
}

TEST(PagePartStarts, PartsBeginWithHeadingsAfterEnoughBlocks) {
  const Markdown document = Markdown::parse(sections(400));
  const Blocks blocks = document.blocks();
  const std::vector<std::size_t> starts = pagePartStarts(blocks);
  ASSERT_GT(starts.size(), 10u);
  EXPECT_EQ(starts.front(), 0u);
  for (std::size_t k = 1; k < starts.size(); ++k) {
    EXPECT_EQ(blocks[starts[k]].kind, Block::Kind::heading) << starts[k];
    EXPECT_GE(starts[k] - starts[k - 1], 64u);
  }
}

// No part begins after a thematic break or raw HTML (their bottom margins may be larger
// than a heading's top margin), nor inside an element raw HTML opened around Markdown.
TEST(PagePartStarts, NeverCutsWhereSpacingOrOpenElementsWouldChange) {
  std::string text;
  for (int i = 0; i < 600; ++i) {
    text += "## Section " + std::to_string(i) + "\n\nOne.\n\n";
    if (i % 3 == 1) text += "***\n\n";
    if (i % 3 == 2) text += "<p>raw</p>\n\n";
    if (i == 100) text += "<details>\n<summary>More</summary>\n\n";
    if (i == 300) text += "</details>\n\n";
  }
  const Markdown document = Markdown::parse(text);
  const Blocks blocks = document.blocks();
  const std::vector<std::size_t> starts = pagePartStarts(blocks);
  ASSERT_GT(starts.size(), 3u);
  for (std::size_t k = 1; k < starts.size(); ++k) {
    const Block& before = blocks[starts[k] - 1];
    EXPECT_NE(before.kind, Block::Kind::thematicBreak) << starts[k];
    EXPECT_NE(before.kind, Block::Kind::html) << starts[k];
    const std::string heading(blocks[starts[k]].inlines()[0].text());
    const int section = std::stoi(heading.substr(heading.find(' ') + 1));
    EXPECT_TRUE(section <= 100 || section > 300) << "a part begins inside <details>, at " << heading;
  }
}

// The parts hold the page of one piece, whichever way it is rendered: on one thread or
// two, as one string or handed on.
TEST(RenderPage, PartsHoldThePageOfOnePiece) {
  std::mt19937 random(9);
  const std::vector<std::string> pieces = {"## Heading\n", "Text with *emphasis* and a footnote.[^n]\n",
                                           "- a\n- b\n", "> quote\n", "```\ncode\n```\n", "<div>\nraw\n</div>\n",
                                           "| a |\n|---|\n| b |\n", "***\n", "# Title\n", "[^n]: The note.\n"};
  for (int round = 0; round < 6; ++round) {
    std::string text;
    for (int k = 0; k < 3000; ++k) text += pieces[random() % pieces.size()] + "\n";
    const Markdown document = Markdown::parse(text);
    const std::string expected = HTMLRenderer::page(HTMLRenderer().render(document), "T", "css");
    for (const bool twoThreads : {true, false}) {
      HelperThread::setAllowed(twoThreads);
      const std::string page = HTMLRenderer().renderPage(document, "T", "css");
      std::string handedOn;
      HTMLRenderer().renderPage(document, "T", "css", [&](std::span<const std::string_view> pieces) {
        for (const std::string_view piece : pieces) handedOn += piece;
      });
      HelperThread::setAllowed(true);
      EXPECT_GT(page.size(), expected.size() + 10 * 64);  // several parts
      EXPECT_EQ(withoutParts(page), expected) << "round " << round;
      EXPECT_EQ(handedOn, page) << "round " << round;
    }
  }
}

// Pictures are mapped on both threads; the page is the one a single thread makes.
TEST(RenderPage, PicturesMappedOnTwoThreadsGiveThePageOfOne) {
  std::string text;
  for (int k = 0; k < 3000; ++k) text += "![p" + std::to_string(k) + "](p" + std::to_string(k) + ".png)\n\n";
  const Markdown pictures = Markdown::parse(text);
  const HTMLRenderer mapping([](const std::string& source) { return "mapped:" + source; });
  HelperThread::setAllowed(false);
  const std::string oneThread = HTMLRenderer(mapping).renderPage(pictures, "T", "css");
  HelperThread::setAllowed(true);
  EXPECT_EQ(HTMLRenderer(mapping).renderPage(pictures, "T", "css"), oneThread);
  EXPECT_NE(oneThread.find("src=\"mapped:p2999.png\""), std::string::npos);
}

}  // namespace
}  // namespace wren::md

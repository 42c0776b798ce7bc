// A page written a part at a time: the parts joined are the page of one piece, each part
// rendered again on its own is the same text with the same ids, and the cuts fall where
// the spacing and open raw elements allow.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "markdown/HTMLRenderer.h"
#include "markdown/Model.h"
#include "markdown/PageParts.h"

namespace wren::md {
namespace {

std::vector<PagePartWriter::Written> allParts(const HTMLRenderer& renderer, const Markdown& document,
                                              std::size_t partBytes) {
  std::vector<PagePartWriter::Written> parts;
  PagePartWriter writer(renderer, document, partBytes);
  while (auto part = writer.next()) parts.push_back(std::move(*part));
  return parts;
}

// Repeated heading texts and footnote references: ids that depend on all that came before.
std::string mixedText(std::mt19937& random, int blocks) {
  const std::vector<std::string> pieces = {"## Heading\n", "Text with *emphasis* and a note.[^n]\n",
                                           "Another note[^m] and the first again.[^n]\n", "- a\n- b\n",
                                           "> quote\n", "```\ncode <b>\n```\n", "<div>\nraw\n</div>\n",
                                           "| a |\n|---|\n| b |\n", "***\n", "# Title\n", "## Heading 1\n"};
  std::string text = "---\ntitle: Mixed\n---\n\n";
  for (int k = 0; k < blocks; ++k) text += pieces[random() % pieces.size()] + "\n";
  return text + "[^n]: The note, citing [^m].\n\n[^m]: The other note.\n";
}

TEST(PagePartWriter, PartsJoinedAreThePageOfOnePiece) {
  std::mt19937 random(5);
  for (int round = 0; round < 4; ++round) {
    const Markdown document = Markdown::parse(mixedText(random, 2000));
    const HTMLRenderer renderer;
    const std::vector<PagePartWriter::Written> parts = allParts(renderer, document, 1500);
    ASSERT_GT(parts.size(), 10u);
    std::string joined;
    for (const auto& written : parts) joined += written.html;
    EXPECT_EQ(joined, HTMLRenderer(renderer).render(document)) << "round " << round;
    EXPECT_TRUE(parts.front().part.frontMatter);
    EXPECT_TRUE(parts.back().part.holdsFootnotes());
  }
}

TEST(PagePartWriter, EachPartAloneIsWrittenAsBefore) {
  std::mt19937 random(11);
  const Markdown document = Markdown::parse(mixedText(random, 1500));
  const HTMLRenderer renderer([](const std::string& source) { return "mapped:" + source; });
  for (const auto& written : allParts(renderer, document, 800)) {
    EXPECT_EQ(renderPagePart(renderer, document, written.part), written.html)
        << "blocks " << written.part.firstBlock << " to " << written.part.endBlock;
    EXPECT_EQ(written.part.bytes, written.html.size());
  }
}

TEST(PagePartWriter, CutsBeforeHeadingsOnceLargeEnough) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "## Section " + std::to_string(i) + "\n\nOne.\n\n***\n\n## After a rule\n\nTwo.\n\n";
  const Markdown document = Markdown::parse(text);
  const std::vector<PagePartWriter::Written> parts = allParts(HTMLRenderer(), document, 400);
  ASSERT_GT(parts.size(), 20u);
  for (std::size_t k = 1; k < parts.size(); ++k) {
    const PagePart& part = parts[k].part;
    EXPECT_EQ(document.blocks()[part.firstBlock].kind, Block::Kind::heading);
    // Never right after a thematic break, whose margin is larger than a heading's.
    EXPECT_NE(document.blocks()[part.firstBlock - 1].kind, Block::Kind::thematicBreak);
    EXPECT_GE(parts[k - 1].html.size(), 400u);
  }
}

TEST(PagePartWriter, LargeBlocksStayWholeAndOpenRawElementsUncut) {
  // One paragraph far larger than a part, a long run without headings, and raw HTML that
  // leaves a <details> open across many blocks.
  std::string text = "# Start\n\n" + std::string(50000, 'x') + "\n\n";
  for (int i = 0; i < 300; ++i) text += "Paragraph " + std::to_string(i) + " without a heading.\n\n";
  text += "<details>\n\n";
  for (int i = 0; i < 300; ++i) text += "Inside " + std::to_string(i) + ".\n\n";
  text += "</details>\n\nAfter.\n";
  const Markdown document = Markdown::parse(text);
  const std::vector<PagePartWriter::Written> parts = allParts(HTMLRenderer(), document, 1000);
  std::string joined;
  bool paragraphWhole = false;
  for (const auto& written : parts) {
    joined += written.html;
    if (written.html.find(std::string(50000, 'x')) != std::string::npos) paragraphWhole = true;
    // A part that opens the <details> closes it too.
    if (written.html.find("<details>") != std::string::npos) {
      EXPECT_NE(written.html.find("</details>"), std::string::npos);
    }
    // Without headings, parts are still cut, at four times the size or a little more (but
    // for a block larger than that, and inside the open element).
    const bool special = written.html.find("xxx") != std::string::npos || written.html.find("Inside") != std::string::npos;
    if (!special) {
      EXPECT_LT(written.html.size(), 4 * 1000 + 200);
    }
  }
  EXPECT_TRUE(paragraphWhole);
  EXPECT_GE(parts.size(), 5u);
  EXPECT_EQ(joined, HTMLRenderer().render(document));
}

TEST(PagePartWriter, ALongTableComesInRunsOfRowsEachATable) {
  std::string text = "# Before\n\nA paragraph.\n\n| n | name |\n|--:|:--|\n";
  for (int i = 0; i < 3000; ++i) text += "| " + std::to_string(i) + " | row[^n] |\n";
  text += "\n# After\n\nThe end.\n\n[^n]: A note.\n";
  const Markdown document = Markdown::parse(text);
  const HTMLRenderer renderer;
  const std::vector<PagePartWriter::Written> parts = allParts(renderer, document, 4000);
  std::string rows;
  std::size_t runs = 0;
  for (const auto& written : parts) {
    EXPECT_EQ(renderPagePart(renderer, document, written.part), written.html);
    if (!written.part.holdsTableRows()) {
      EXPECT_EQ(written.html.find("<tr>"), std::string::npos) << "a table's rows outside its runs";
      continue;
    }
    // The first run has the header; each later one goes on from the one before it.
    const bool first = runs++ == 0;
    EXPECT_EQ(written.html.find("<thead>") != std::string::npos, first);
    EXPECT_EQ(written.html.find("table-continued") != std::string::npos, !first);
    EXPECT_EQ(written.part.endBlock, written.part.firstBlock + 1);
    EXPECT_LT(written.html.size(), 2 * 4000u);
    const std::string cell = "<td style=\"text-align: right\">";
    for (std::size_t at = 0; (at = written.html.find(cell, at)) != std::string::npos;) {
      at += cell.size();
      rows += written.html.substr(at, written.html.find('<', at) - at) + ",";
    }
  }
  EXPECT_GT(runs, 10u);
  // Every row once, in order.
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += std::to_string(i) + ",";
  EXPECT_TRUE(rows == expected) << "rows missing, repeated or out of order";
  EXPECT_NE(parts.back().html.find("A note."), std::string::npos);
}

TEST(PagePartWriter, ManyFootnotesComeInParts) {
  std::string text;
  for (int i = 1; i <= 400; ++i) text += "Note " + std::to_string(i) + ".[^" + std::to_string(i) + "]\n\n";
  for (int i = 1; i <= 400; ++i) text += "[^" + std::to_string(i) + "]: Footnote number " + std::to_string(i) + ".\n\n";
  const Markdown document = Markdown::parse(text);
  const std::vector<PagePartWriter::Written> parts = allParts(HTMLRenderer(), document, 2000);
  std::size_t footnoteParts = 0;
  int nextNote = 1;
  for (const auto& written : parts) {
    if (!written.part.holdsFootnotes()) continue;
    const bool first = footnoteParts++ == 0;
    EXPECT_EQ(written.html.starts_with("<section class=\"footnotes\">\n<ol>\n"), first);
    if (!first) {
      EXPECT_TRUE(written.html.starts_with("<section class=\"footnotes footnotes-continued\">\n<ol start=\"" +
                                           std::to_string(nextNote) + "\">"))
          << written.html.substr(0, 80);
    }
    for (; nextNote <= 400; ++nextNote) {
      if (written.html.find("<li id=\"fn-" + std::to_string(nextNote) + "\">") == std::string::npos) break;
    }
  }
  EXPECT_GT(footnoteParts, 3u);
  EXPECT_EQ(nextNote, 401) << "every footnote is in a part, in order";
}

TEST(PagePartWriter, AnEmptyDocumentIsOneEmptyPart) {
  const std::vector<PagePartWriter::Written> parts = allParts(HTMLRenderer(), Markdown::parse(""), 1000);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].html, "");
}

}  // namespace
}  // namespace wren::md

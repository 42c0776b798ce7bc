// Blocks to WordprocessingML: paragraphs, headings, lists, code, HTML blocks, tables.

#include <gtest/gtest.h>

#include "ExportTestSupport.h"

namespace wren {
namespace {

using namespace testing_support;

// Indentation adds 360 for each quote level and 720 for each list level, so one of each gives
// 1080. Inside both, the Quote style wins over ListParagraph. At depth 0 no properties are written
// at all.
TEST(DocxBody, ParagraphPropertiesFollowQuoteDepthAndListLevel) {
  EXPECT_EQ(blockXML(para("Hi")), "<w:p><w:r><w:t xml:space=\"preserve\">Hi</w:t></w:r></w:p>");
  EXPECT_EQ(blockXML(para(std::vector<Inline>{})), "<w:p></w:p>");
  const std::string nested = blockXML(para("x"), 1, 1);
  // Cuts the XML before the first run, so that the comparison covers the paragraph properties
  // exactly.
  EXPECT_EQ(nested.substr(0, nested.find("<w:r>")),
            "<w:p><w:pPr><w:pStyle w:val=\"Quote\"/><w:ind w:left=\"1080\"/></w:pPr>");
  const std::string quoted = blockXML(model().blockQuote({model().blockQuote({para("deep")})}));
  EXPECT_NE(quoted.find("<w:pStyle w:val=\"Quote\"/><w:ind w:left=\"720\"/>"), std::string::npos);
  EXPECT_NE(blockXML(para("x"), 0, 2).find("<w:pStyle w:val=\"ListParagraph\"/><w:ind w:left=\"1440\"/>"),
            std::string::npos);
}

// A bookmark name is an underscore and the lowercased heading, with the comma and space together
// turned into one underscore and the closing exclamation mark dropped. The second equal heading
// gets the suffix _1, as names must be unique in a document.
TEST(DocxBody, HeadingsGetUniqueBookmarksWithoutIndentation) {
  // The literal is split after \x9C because the letters b and e are hex digits and would be read
  // as part of the escape.
  const auto doc = documentOf({model().heading(1, {T("Hello, World!")}), model().heading(2, {T("Hello, World!")}),
                               model().blockQuote({model().heading(3, {T("\xC3\x9C" "ber uns")})}),
                               model().heading(6, {T(std::string(50, 'a'))})});
  const std::string body = buildPackage(doc).body();
  EXPECT_NE(body.find("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:bookmarkStart w:id=\"1\" "
                      "w:name=\"_hello_world\"/><w:r><w:t xml:space=\"preserve\">Hello, World!</w:t></w:r>"
                      "<w:bookmarkEnd w:id=\"1\"/></w:p>"),
            std::string::npos);
  EXPECT_NE(body.find("w:id=\"2\" w:name=\"_hello_world_1\""), std::string::npos);
  // The two bytes of the umlaut become one underscore after the leading one. The heading sits in a
  // quote, yet it keeps its own style and gets no indent.
  EXPECT_NE(body.find("<w:pPr><w:pStyle w:val=\"Heading3\"/></w:pPr><w:bookmarkStart w:id=\"3\" w:name=\"__ber_uns\"/>"),
            std::string::npos);
  // Fifty letters are cut to 39, which with the underscore makes 40, the longest bookmark name
  // Word takes.
  EXPECT_NE(body.find("w:name=\"_" + std::string(39, 'a') + "\""), std::string::npos);
}

// The outer list takes its number before its items are rendered, so it is instance 1 and the
// nested bullets are instance 2. Ordered lists point to abstract numbering 2 and bullets to 1. The
// left indent is 720 for each level, counting from one: 720 outside, 1440 inside.
TEST(DocxBody, OrderedListWithNestedBulletsGetsTwoNumberingInstances) {
  DocxBuilder builder({}, {});
  std::string out;
  builder.appendBlock(list({item({para("First")}), item({para("Second"), list({item({para("inner")})})})}, true, 1), 0,
                      0, out);
  // An assertion rather than an expectation, since the lines below index both entries.
  ASSERT_EQ(builder.numInstances().size(), 2u);
  EXPECT_EQ(builder.numInstances()[0],
            "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"2\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride "
            "w:val=\"1\"/></w:lvlOverride></w:num>");
  EXPECT_EQ(builder.numInstances()[1], "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>");
  EXPECT_NE(out.find("<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
                     "w:val=\"1\"/></w:numPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:r><w:t "
                     "xml:space=\"preserve\">First</w:t>"),
            std::string::npos);
  EXPECT_NE(out.find("<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"2\"/></w:numPr><w:ind w:left=\"1440\" "
                     "w:hanging=\"360\"/>"),
            std::string::npos);
}

// Both lists go through one builder, so their instances collect in the order of the calls: the
// ordered list at index 0, the bullets at 1. Without its own override the first list would not
// begin at 7.
TEST(DocxBody, StartOverridesOnlyForOrderedLists) {
  DocxBuilder builder({}, {});
  std::string out;
  builder.appendBlock(list({item({para("seven")})}, true, 7), 0, 0, out);
  builder.appendBlock(list({item({para("dot")})}, false), 0, 0, out);
  EXPECT_NE(builder.numInstances()[0].find("<w:startOverride w:val=\"7\"/>"), std::string::npos);
  EXPECT_EQ(builder.numInstances()[1].find("lvlOverride"), std::string::npos);
}

// In a bullet list the box takes the place of the bullet, so a list of tasks alone needs no
// numbering instance. The box is a run of its own before the text, crossed when checked and empty
// when not.
TEST(DocxBody, TaskItemsGetBoxesInsteadOfNumbers) {
  DocxBuilder onlyTasks({}, {});
  std::string out;
  onlyTasks.appendBlock(list({item({para("done")}, true), item({para("to do")}, false)}), 0, 0, out);
  EXPECT_TRUE(onlyTasks.numInstances().empty());
  EXPECT_EQ(out.find("w:numPr"), std::string::npos);
  EXPECT_NE(out.find("<w:r><w:t xml:space=\"preserve\">\u2612 </w:t></w:r><w:r><w:t xml:space=\"preserve\">done"),
            std::string::npos);
  EXPECT_NE(out.find("\u2610 </w:t></w:r>"), std::string::npos);

  DocxBuilder mixed({}, {});
  std::string mixedOut;
  mixed.appendBlock(list({item({para("task")}, true), item({para("plain")})}), 0, 0, mixedOut);
  EXPECT_EQ(mixed.numInstances().size(), 1u);
  EXPECT_EQ(countOf(mixedOut, "<w:numPr>"), 1u);
  // The only numbering comes after the crossed box, which shows that it belongs to the plain item
  // and not to the task.
  EXPECT_LT(mixedOut.find("\u2612"), mixedOut.find("<w:numPr>"));

  // An ordered task list keeps its numbers, the box after the number.
  DocxBuilder ordered({}, {});
  std::string orderedOut;
  ordered.appendBlock(list({item({para("first")}, true), item({para("second")}, false)}, true, 3), 0, 0, orderedOut);
  ASSERT_EQ(ordered.numInstances().size(), 1u);
  EXPECT_NE(ordered.numInstances()[0].find("<w:startOverride w:val=\"3\"/>"), std::string::npos);
  EXPECT_EQ(countOf(orderedOut, "<w:numPr>"), 2u);
  EXPECT_LT(orderedOut.find("<w:numPr>"), orderedOut.find("\u2612 </w:t></w:r><w:r><w:t xml:space=\"preserve\">first"));
  EXPECT_NE(orderedOut.find("\u2610 </w:t></w:r>"), std::string::npos);
}

// Each item gets 120 of space after it. The explicit contextualSpacing of 0 is needed as well:
// when that property is on, Word drops the space between neighbours of the same style.
TEST(DocxBody, LooseListsSpaceTheirItems) {
  const std::string out = blockXML(list({item({para("a")}), item({para("b")})}, false, 1, false));
  EXPECT_NE(out.find("<w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
                     "w:val=\"1\"/></w:numPr><w:spacing w:after=\"120\"/><w:ind w:left=\"720\" w:hanging=\"360\"/>"
                     "<w:contextualSpacing w:val=\"0\"/></w:pPr>"),
            std::string::npos);
}

// The list stands in one quote level, so its items are indented by 360 + 720 = 1080. A code block
// adds 120 on both sides, which makes its left indent 1200.
TEST(DocxBody, ItemsThatDoNotStartWithAParagraph) {
  const std::string out =
      blockXML(list({item({}), item({model().codeBlock("", "x\n"), para("after")}, true)}), 1, 0);
  // An empty item: the bullet on an empty line with the plain indent.
  EXPECT_NE(out.find("<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
                     "w:val=\"1\"/></w:numPr><w:ind w:left=\"1080\"/></w:pPr></w:p>"),
            std::string::npos);
  // A code block first: an empty numbered paragraph, then the block at the next level.
  EXPECT_NE(out.find("<w:ind w:left=\"1080\" w:hanging=\"360\"/></w:pPr></w:p><w:p><w:pPr><w:pStyle "
                     "w:val=\"SourceCode\"/><w:ind w:left=\"1200\" w:right=\"120\"/>"),
            std::string::npos);
  // The second item is checked, but the box belongs to a leading paragraph. As the item starts
  // with code, it gets the bullet and no box.
  EXPECT_EQ(countOf(out, "\u2612"), 0u);
  // A paragraph later in the item lines up with the item's text: the same indent of 1080, without
  // numbering or a hanging first line.
  EXPECT_NE(out.find("<w:pStyle w:val=\"Quote\"/><w:ind w:left=\"1080\"/></w:pPr><w:r><w:t "
                     "xml:space=\"preserve\">after"),
            std::string::npos);
}

// Ten wrappings around the first list make eleven lists. The innermost is therefore instance 11,
// at level 10 counted from zero. WordprocessingML has levels 0 to 8 only, so the level stops at 8
// while the indent goes on to 11 * 720 = 7920.
TEST(DocxBody, DeepListsCapTheLevelButKeepIndenting) {
  Block inner = list({item({para("deep")})});
  for (int i = 0; i < 10; ++i) inner = list({item({para("level"), inner})});
  const std::string out = blockXML(inner);
  EXPECT_NE(out.find("<w:ilvl w:val=\"8\"/><w:numId w:val=\"11\"/></w:numPr><w:ind w:left=\"7920\""),
            std::string::npos);
  EXPECT_EQ(out.find("<w:ilvl w:val=\"9\"/>"), std::string::npos);
}

// At this depth a renderer that called itself for each level would run out of stack. Quotes, lists
// and inlines are nested separately, so that each kind of nesting is put to the test.
TEST(DocxBody, DeepNestingNeedsNoDeepCallStack) {
  constexpr int depth = 100000;
  Block quote = para("deep quote");
  Block lists = para("deep item");
  Inline emphasis = T("deep emphasis");
  for (int i = 0; i < depth; ++i) {
    quote = model().blockQuote({quote});
    lists = list({item({lists})});
    // A link without a destination keeps its text and adds no hyperlink.
    emphasis = i % 2 ? model().container(Inline::Kind::emphasis, {emphasis}) : model().link("", "", {emphasis});
  }
  const std::string body = buildPackage(documentOf({quote, lists, para({emphasis})})).body();
  // The indent is not capped either: 100000 quote levels of 360 give 36000000.
  EXPECT_NE(body.find("<w:ind w:left=\"" + std::to_string(depth * 360) + "\"/></w:pPr><w:r><w:t "
                      "xml:space=\"preserve\">deep quote"),
            std::string::npos);
  EXPECT_NE(body.find("deep item"), std::string::npos);
  EXPECT_NE(body.find("<w:i/><w:iCs/></w:rPr><w:t xml:space=\"preserve\">deep emphasis"), std::string::npos);
}

// One code text and the runs expected for it, which is what stands between the paragraph
// properties and the paragraph's end. The name becomes part of the test's name, so it has to be
// unique and made of characters GoogleTest accepts there.
struct CodeCase {
  const char* name;
  std::string text;
  std::string runs;
};

class DocxCodeBlock : public testing::TestWithParam<CodeCase> {};

// The comparison is exact, so it also shows that the language given with the block leaves no trace
// in the XML.
TEST_P(DocxCodeBlock, IsOneParagraphWithBreaksAndTabs) {
  const std::string out = blockXML(model().codeBlock("swift", GetParam().text));
  EXPECT_EQ(out, "<w:p><w:pPr><w:pStyle w:val=\"SourceCode\"/><w:ind w:left=\"120\" w:right=\"120\"/></w:pPr>" +
                     GetParam().runs + "</w:p>");
}

// One final line feed ends the last line and makes no break: the first case has three line feeds
// but two breaks. An empty text and a lone line feed both leave a paragraph without runs. A tab
// becomes an element of its own, outside the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocxCodeBlock,
    testing::Values(
        CodeCase{"blankLineInside", "a\n\nb\n",
                 "<w:r><w:t xml:space=\"preserve\">a</w:t></w:r><w:r><w:br/></w:r><w:r><w:br/></w:r>"
                 "<w:r><w:t xml:space=\"preserve\">b</w:t></w:r>"},
        CodeCase{"tabAndEscapes", "\tx & <y>\n",
                 "<w:r><w:tab/><w:t xml:space=\"preserve\">x &amp; &lt;y&gt;</w:t></w:r>"},
        CodeCase{"empty", "", ""}, CodeCase{"onlyLineFeed", "\n", ""},
        CodeCase{"noFinalLineFeed", "a\nb", "<w:r><w:t xml:space=\"preserve\">a</w:t></w:r><w:r><w:br/></w:r>"
                                            "<w:r><w:t xml:space=\"preserve\">b</w:t></w:r>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Word and LibreOffice join paragraphs of the same borders and shading into one box.
TEST(DocxBody, CodeBlocksThatFollowEachOtherAreKeptApart) {
  // Goes through the parser and a whole package, because the spacer depends on a block's
  // neighbours and not on the block alone.
  const auto body = [](const std::string& markdown) {
    return buildPackage(md::Markdown::parse(markdown)).body();
  };
  const std::string spacer = "<w:p><w:pPr><w:pStyle w:val=\"TableSpacer\"/></w:pPr></w:p>";
  const std::string twoBlocks = body("```\nfirst\n```\n```\nsecond\n```\n\n    third\n");
  EXPECT_EQ(countOf(twoBlocks, "<w:pStyle w:val=\"SourceCode\"/>"), 3u);
  // Three blocks in a row have two gaps, so two spacers. The search string includes the
  // paragraphs' ends, which pins each spacer directly before a code block.
  EXPECT_EQ(countOf(twoBlocks, "</w:p>" + spacer + "<w:p><w:pPr><w:pStyle w:val=\"SourceCode\"/>"), 2u);
  // Anything between them already keeps them apart; so does a list item boundary's paragraph.
  EXPECT_EQ(countOf(body("```\nfirst\n```\n\nText.\n\n```\nsecond\n```\n"), spacer), 0u);
  EXPECT_EQ(countOf(body("- ```\n  a\n  ```\n  ```\n  b\n  ```\n"), spacer), 1u);
}

// Blocks without visible text or pictures give no output, not even an empty paragraph. Otherwise
// tags are dropped, a line break becomes w:br inside the same run, and an escaped ampersand comes
// out escaped once, not twice.
TEST(DocxBody, HTMLBlocks) {
  EXPECT_EQ(blockXML(model().htmlBlock("\n\n  <!-- a comment -->")), "");
  EXPECT_EQ(blockXML(model().htmlBlock("<div>\n</div>")), "");
  EXPECT_EQ(blockXML(model().htmlBlock("<p>Hello <b>there</b><br>and&amp;more</p>")),
            "<w:p><w:r><w:t xml:space=\"preserve\">Hello there</w:t><w:br/><w:t xml:space=\"preserve\">"
            "and&amp;more</w:t></w:r></w:p>");
  // Pictures come first; an unreadable one falls back to its source as italic text.
  const std::string withPicture = blockXML(model().htmlBlock("<p>Caption <img src=\"missing.png\"></p>"));
  EXPECT_EQ(withPicture, "<w:p><w:r><w:rPr><w:i/><w:iCs/></w:rPr><w:t xml:space=\"preserve\">missing.png</w:t>"
                         "</w:r><w:r><w:t xml:space=\"preserve\">Caption</w:t></w:r></w:p>");
}

// Builds a table whose cells each hold one plain text. Rows are passed on at the length given, so
// a test can make them shorter than the header; without alignments every header column gets none.
Block table(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
            std::vector<md::TableAlignment> alignments = {}) {
  std::vector<std::vector<Inline>> headerCells;
  for (const auto& h : header) headerCells.push_back({T(h)});
  std::vector<std::vector<std::vector<Inline>>> bodyRows;
  for (const auto& r : rows) {
    std::vector<std::vector<Inline>> cells;
    for (const auto& c : r) cells.push_back({T(c)});
    bodyRows.push_back(std::move(cells));
  }
  if (alignments.empty()) alignments.assign(header.size(), md::TableAlignment::none);
  return model().table(alignments, headerCells, bodyRows);
}

// Returns the column widths in document order, as the text of the attributes, so that a test can
// compare them without parsing numbers.
std::vector<std::string> gridWidths(const std::string& xml) {
  std::vector<std::string> widths;
  const std::string key = "<w:gridCol w:w=\"";
  for (std::size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1)) {
    const std::size_t start = at + key.size();
    widths.push_back(xml.substr(start, xml.find('"', start) - start));
  }
  return widths;
}

TEST(DocxTable, WidthsFollowTheLongestCell) {
  using A = md::TableAlignment;
  const std::string out = blockXML(
      table({"Left", "Centre", "Right"}, {{"a", "b", "c"}}, {A::left, A::center, A::right}));
  // A column is 115 for each character of its longest cell plus 260: 4 characters give 720, 6 give
  // 950 and 5 give 835.
  EXPECT_EQ(gridWidths(out), (std::vector<std::string>{"720", "950", "835"}));
  EXPECT_EQ(out.find("tblInd"), std::string::npos);
  // The header row is marked to repeat on each page, shaded and bold. Left alignment writes no
  // w:jc, being the default.
  EXPECT_NE(out.find("<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:tcPr><w:tcW w:w=\"720\" w:type=\"dxa\"/>"
                     "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F1F3F5\"/></w:tcPr><w:p><w:pPr><w:pStyle "
                     "w:val=\"TableText\"/></w:pPr><w:r><w:rPr><w:b/><w:bCs/></w:rPr>"),
            std::string::npos);
  EXPECT_NE(out.find("<w:pStyle w:val=\"TableText\"/><w:jc w:val=\"center\"/></w:pPr><w:r><w:t "
                     "xml:space=\"preserve\">b"),
            std::string::npos);
  EXPECT_NE(out.find("<w:jc w:val=\"right\"/></w:pPr><w:r><w:t xml:space=\"preserve\">c"), std::string::npos);
  // A spacer paragraph follows the table, here even though nothing comes after it.
  EXPECT_NE(out.find("</w:tbl><w:p><w:pPr><w:pStyle w:val=\"TableSpacer\"/></w:pPr></w:p>"), std::string::npos);
}

TEST(DocxTable, WideTablesAreScaledButNoColumnBelow600) {
  const std::string wide(60, 'w');
  // Nine columns of 60 characters: 7160 each, far wider than 9360 in all.
  std::vector<std::string> header(9, wide);
  header.push_back("x");
  const std::string out = blockXML(table(header, {}));
  const auto widths = gridWidths(out);
  ASSERT_EQ(widths.size(), 10u);
  // The single x counts as three characters, 3 * 115 + 260 = 605, so the total is 65045.
  const long total = 9 * 7160 + 605;
  // Each wide column shrinks in proportion: 7160 * 9360 / 65045 gives 1030 in whole numbers. That
  // is too narrow for a word of 60 letters, so the longest word does not hold a column open when
  // there is no room for all of them.
  EXPECT_EQ(widths[0], std::to_string(7160L * 9360 / total));
  // In proportion this column would get 605 * 9360 / 65045 = 87, so the minimum applies.
  EXPECT_EQ(widths[9], "600");
}

// Narrowing a wide table takes the room beyond the words, so that "Architectures" in a
// narrow header column is not split into "Architect" and "ures".
TEST(DocxTable, NarrowedColumnsStillHoldTheirLongestWord) {
  const std::string longText(50, 'x');
  // These 71 characters, at 115 each plus 260, ask for 8425 in each of three columns. Scaled in
  // plain proportion, the first column would fall from 1755 to about 607, too little for its
  // header word.
  const std::string sentence = "one two three four five six seven eight nine ten eleven twelve thirteen";
  const std::string out = blockXML(table({"Architectures", "Notes", "More notes", "Even more"},
                                         {{"arm", sentence, sentence, sentence}}));
  const auto widths = gridWidths(out);
  ASSERT_EQ(widths.size(), 4u);
  long total = 0;
  for (const auto& w : widths) total += std::stol(w);
  EXPECT_LE(total, 9360);
  // Thirteen bold characters and the cell's margins.
  EXPECT_GE(std::stol(widths[0]), 13 * 125 + 260);
  // The word "thirteen" still fits in the others.
  for (std::size_t c = 1; c < 4; ++c) EXPECT_GE(std::stol(widths[c]), 8 * 115 + 260) << c;
}

TEST(DocxTable, IndentedTablesAndRaggedRows) {
  // One quote and one list level indent the table by 360 + 720. The row has one cell for two
  // columns and the alignments name only the first column, so both have to be filled up.
  const std::string out = blockXML(table({"a", "b"}, {{"only"}}, {md::TableAlignment::right}), 1, 1);
  EXPECT_NE(out.find("<w:tblInd w:w=\"1080\" w:type=\"dxa\"/>"), std::string::npos);
  // Two header cells and two in the body, the second of them added to complete the row.
  EXPECT_EQ(countOf(out, "<w:tc>"), 4u);
  // Multi-byte characters count as one each; the column of "only" is 4 wide.
  const std::string accented = blockXML(table({"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}, {}));
  // Five characters give 5 * 115 + 260 = 835; counting their ten bytes would give 1410.
  EXPECT_EQ(gridWidths(accented), (std::vector<std::string>{"835"}));
}

// The rule is the bottom border of an empty paragraph. Depths 2 and 3 are passed in, yet no w:ind
// appears, so the line keeps the full width.
TEST(DocxBody, ThematicBreakIgnoresDepth) {
  EXPECT_EQ(blockXML(ModelBuilder::thematicBreak(), 2, 3),
            "<w:p><w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"C4CCD5\"/></w:pBdr>"
            "<w:spacing w:before=\"120\" w:after=\"240\"/></w:pPr></w:p>");
}

}  // namespace
}  // namespace wren

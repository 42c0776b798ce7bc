// Inlines to runs, hyperlinks and footnotes.

#include <gtest/gtest.h>

#include "ExportTestSupport.h"

namespace wren {
namespace {

using namespace testing_support;

// Checks how inline content becomes Word runs, hyperlinks and footnotes. Plain inlines go through
// this helper, which gives them to a new DocxBuilder, so relationship ids start afresh and no
// package is built. The link test keeps its builder, because it also needs the relationships
// collected along the way. Footnotes take both a body and a notes part, so their tests build a
// whole package and compare word/document.xml with word/footnotes.xml and its relationships.
std::string runs(const std::vector<Inline>& inlines, WordExport::Options options = {}) {
  DocxBuilder builder(std::move(options), {});
  return builder.runsXML(md::Inlines(inlines.data(), inlines.size()), {});
}

// The expected string is the complete output, so an extra run, a missing space or properties in
// another order make a case fail. An empty string means that the inlines write nothing at all.
struct RunCase {
  const char* name;
  std::vector<Inline> inlines;
  std::string expected;
};

// Formatting is handed down through nested containers to each text, which becomes a run with the
// full set of properties; there are no nested runs. A run has one character style, so code inside
// a link takes VerbatimChar instead of Hyperlink but keeps the bold around it. A soft break is a
// formatted space, a hard break a run without properties.
class DocxRuns : public testing::TestWithParam<RunCase> {};

TEST_P(DocxRuns, Render) { EXPECT_EQ(runs(GetParam().inlines), GetParam().expected); }

// Fragment links become bookmark names: an underscore, then the percent-decoded fragment with
// unsuitable characters turned into underscores. "%C3%BCber-uns" decodes to "über-uns"; the two
// bytes of ü give one underscore and the hyphen another, so the result is "__ber_uns". A fragment
// that cannot be decoded leaves just the prefix. In the text cases U+0001 and U+FFFE are dropped,
// as XML 1.0 does not allow them, while U+FFFD is kept. The literal is split after \x01 because b
// is a hex digit and would join the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocxRuns,
    testing::Values(
        RunCase{"escapes", {T("a < b & \"c\" 'd'")},
                "<w:r><w:t xml:space=\"preserve\">a &lt; b &amp; &quot;c&quot; 'd'</w:t></w:r>"},
        RunCase{"dropsCharactersXMLCannotCarry", {T("a\x01" "b\xEF\xBF\xBE" "c\xEF\xBF\xBD")},
                "<w:r><w:t xml:space=\"preserve\">abc\xEF\xBF\xBD</w:t></w:r>"},
        RunCase{"tab", {T("a\tb")},
                "<w:r><w:t xml:space=\"preserve\">a</w:t><w:tab/><w:t xml:space=\"preserve\">b</w:t></w:r>"},
        RunCase{"lineFeedInText", {T("a\nb")},
                "<w:r><w:t xml:space=\"preserve\">a</w:t><w:br/><w:t xml:space=\"preserve\">b</w:t></w:r>"},
        RunCase{"emptyText", {T("")}, ""},
        RunCase{"softBreakInBold", {strong({T("a"), ModelBuilder::softBreak(), T("b")})},
                "<w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:t xml:space=\"preserve\">a</w:t></w:r>"
                "<w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:t xml:space=\"preserve\"> </w:t></w:r>"
                "<w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:t xml:space=\"preserve\">b</w:t></w:r>"},
        RunCase{"hardBreakIsUnformatted", {strong({ModelBuilder::hardBreak()})}, "<w:r><w:br/></w:r>"},
        RunCase{"codeKeepsFormattingButNotLinkStyle",
                {link("#x", {strong({model().code("c")})})},
                "<w:hyperlink w:anchor=\"_x\"><w:r><w:rPr><w:rStyle w:val=\"VerbatimChar\"/><w:b/><w:bCs/></w:rPr>"
                "<w:t xml:space=\"preserve\">c</w:t></w:r></w:hyperlink>"},
        RunCase{"strikethrough", {model().container(Inline::Kind::strikethrough, {T("x")})},
                "<w:r><w:rPr><w:strike/></w:rPr><w:t xml:space=\"preserve\">x</w:t></w:r>"},
        RunCase{"emphasisInLinkInStrong", {strong({link("#a", {emph({T("x")})})})},
                "<w:hyperlink w:anchor=\"_a\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:b/><w:bCs/><w:i/>"
                "<w:iCs/></w:rPr><w:t xml:space=\"preserve\">x</w:t></w:r></w:hyperlink>"},
        RunCase{"fragmentsKeepTheirCase", {link("#Lists", {T("L")})},
                "<w:hyperlink w:anchor=\"_Lists\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>"
                "<w:t xml:space=\"preserve\">L</w:t></w:r></w:hyperlink>"},
        RunCase{"fragmentsArePercentDecoded", {link("#%C3%BCber-uns", {})}, "<w:hyperlink w:anchor=\"__ber_uns\"></w:hyperlink>"},
        RunCase{"badPercentGivesBareUnderscore", {link("#%zz", {})}, "<w:hyperlink w:anchor=\"_\"></w:hyperlink>"},
        RunCase{"relativeLinkWithoutBaseIsText", {link("notes.md", {T("n")})},
                "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t xml:space=\"preserve\">n</w:t></w:r>"},
        RunCase{"inlineBreakTag", {model().html("<BR/>")}, "<w:r><w:br/></w:r>"},
        RunCase{"otherTagsWriteNothing", {model().html("<span>"), T("in"), model().html("</span>")},
                "<w:r><w:t xml:space=\"preserve\">in</w:t></w:r>"},
        RunCase{"undefinedFootnoteVanishes", {ModelBuilder::footnoteReference(3)}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Relationships are kept per target: the two links to example.org/a both use rId10, the next new
// targets get rId11 and rId12. "has space" does not parse as a URL, so it stays text without a
// link, which leaves four hyperlinks and three relationships from five links.
TEST(DocxLinks, TargetsShareOneRelationship) {
  WordExport::Options options;
  // The slash at the end counts. With it "../other/notes.md" leads to /home/me/other; without it
  // "docs" would be taken for a file name and the result would be /home/other.
  options.baseURL = "file:///home/me/docs/";
  DocxBuilder builder(options, {});
  const std::vector<Inline> links = {link("https://example.org/a", {T("1")}), link("https://example.org/a", {T("2")}),
                                     link("../other/notes.md#part", {T("3")}), link("mailto:me@example.org", {T("4")}),
                                     link("has space", {T("5")})};
  const std::string xml = builder.runsXML(md::Inlines(links.data(), links.size()), {});
  EXPECT_EQ(countOf(xml, "<w:hyperlink r:id=\"rId10\">"), 2u);
  EXPECT_NE(xml.find("<w:hyperlink r:id=\"rId11\">"), std::string::npos);
  EXPECT_NE(xml.find("<w:hyperlink r:id=\"rId12\">"), std::string::npos);
  EXPECT_EQ(countOf(xml, "<w:hyperlink"), 4u);
  const auto& rels = builder.relationships();
  ASSERT_EQ(rels.size(), 3u);
  EXPECT_EQ(rels[0],
            "<Relationship Id=\"rId10\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "hyperlink\" Target=\"https://example.org/a\" TargetMode=\"External\"/>");
  EXPECT_NE(rels[1].find("Target=\"file:///home/me/other/notes.md#part\""), std::string::npos);
  EXPECT_NE(rels[2].find("Target=\"mailto:me@example.org\""), std::string::npos);
}

md::Footnote note(int number, const std::vector<Block>& blocks) { return model().footnote(number, blocks); }

// The first reference is a real footnote reference. The second is only the number as text in the
// same style, so the note itself is written once.
TEST(DocxFootnotes, ReferencedTwiceIsWrittenOnce) {
  const auto doc = documentOf({para({T("a"), ModelBuilder::footnoteReference(1), T("b"), ModelBuilder::footnoteReference(1)})},
                              {note(1, {para("Note.")})});
  const Package p = buildPackage(doc);
  const std::string body = p.body();
  EXPECT_NE(body.find("<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"1\"/>"
                      "</w:r>"),
            std::string::npos);
  EXPECT_NE(body.find("<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:t>1</w:t></w:r>"),
            std::string::npos);
  const std::string& notes = p.part("word/footnotes.xml");
  // An empty package already has two w:footnote elements. Searching with w:id as the first
  // attribute leaves them out and counts just the notes that come from the document.
  EXPECT_EQ(countOf(notes, "<w:footnote w:id="), 1u);
  // The note opens with its mark and a run holding one space, both placed in the note's own first
  // paragraph ahead of its text.
  EXPECT_NE(notes.find("<w:footnote w:id=\"1\"><w:p><w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr><w:r><w:rPr>"
                       "<w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t "
                       "xml:space=\"preserve\"> </w:t></w:r><w:r><w:t xml:space=\"preserve\">Note.</w:t></w:r></w:p>"
                       "</w:footnote>"),
            std::string::npos);
}

// Note 2 is referenced from note 1 but not from the body, so it gets no entry of its own. The
// reference still shows its number as styled text, and "two" must not turn up in the part.
TEST(DocxFootnotes, ReferenceFromInsideAFootnoteIsOnlyANumber) {
  const auto doc = documentOf({para({T("a"), ModelBuilder::footnoteReference(1)})},
                              {note(1, {para({T("see"), ModelBuilder::footnoteReference(2)})}), note(2, {para("two")})});
  const Package p = buildPackage(doc);
  const std::string& notes = p.part("word/footnotes.xml");
  EXPECT_EQ(countOf(notes, "<w:footnote w:id="), 1u);
  EXPECT_EQ(notes.find("two"), std::string::npos);
  EXPECT_NE(notes.find("<w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:t>2</w:t>"), std::string::npos);
}

TEST(DocxFootnotes, FirstParagraphIsRestyledAndTablesGetAMarkParagraph) {
  const Block t = model().table({md::TableAlignment::none}, {{T("h")}}, {});
  // The body refers to note 2 before note 1, and Word ids follow the order of reference: note 2
  // gets id 1 and note 1 gets id 2. Note 1 begins with a table, which cannot hold the footnote
  // mark, so a paragraph with the mark and a space is written before it.
  const auto doc = documentOf(
      {para({ModelBuilder::footnoteReference(2), ModelBuilder::footnoteReference(1)})},
      {note(1, {t}), note(2, {model().blockQuote({para("q1"), para("q2")})}), note(2, {para("x")})});
  const std::string notes = buildPackage(doc).part("word/footnotes.xml");
  // The later footnote with number 2 wins; the quote's own properties are dropped.
  EXPECT_NE(notes.find("<w:footnote w:id=\"1\"><w:p><w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr><w:r><w:rPr>"
                       "<w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteRef/></w:r>"),
            std::string::npos);
  EXPECT_NE(notes.find(">x</w:t>"), std::string::npos);
  EXPECT_NE(notes.find("<w:footnote w:id=\"2\"><w:p><w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr><w:r><w:rPr>"
                       "<w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t "
                       "xml:space=\"preserve\"> </w:t></w:r></w:p><w:tbl>"),
            std::string::npos);

  // Only the paragraph that carries the mark changes its style. In a note made of one quote, q1
  // turns into FootnoteText and loses the quote's indent, while q2 keeps the Quote style and its
  // 360 twentieths, or 18 points.
  const auto quoted = documentOf({para({ModelBuilder::footnoteReference(1)})},
                                 {note(1, {model().blockQuote({para("q1"), para("q2")})})});
  const std::string quotedNotes = buildPackage(quoted).part("word/footnotes.xml");
  EXPECT_NE(quotedNotes.find("<w:footnote w:id=\"1\"><w:p><w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr><w:r>"),
            std::string::npos);
  EXPECT_NE(quotedNotes.find("<w:p><w:pPr><w:pStyle w:val=\"Quote\"/><w:ind w:left=\"360\"/></w:pPr><w:r><w:t "
                             "xml:space=\"preserve\">q2"),
            std::string::npos);
}

// The body and the notes draw on one set of ids: the target already linked in the body keeps rId10
// inside the note, and the new one gets rId11. Word looks an id up in the relationships of the
// part that uses it, so the footnotes part needs its own entries for both. The document's fixed
// relationships, such as rId1, do not belong there.
TEST(DocxFootnotes, LinksInFootnotesShareRelationshipsWithTheBody) {
  const auto doc = documentOf({para({link("https://x.example/", {T("x")}), ModelBuilder::footnoteReference(1)})},
                              {note(1, {para({link("https://x.example/", {T("again")}),
                                              link("https://y.example/", {T("y")})})})});
  const Package p = buildPackage(doc);
  const std::string& notes = p.part("word/footnotes.xml");
  EXPECT_NE(notes.find("<w:hyperlink r:id=\"rId10\">"), std::string::npos);
  EXPECT_NE(notes.find("<w:hyperlink r:id=\"rId11\">"), std::string::npos);
  const std::string& rels = p.part("word/_rels/footnotes.xml.rels");
  EXPECT_NE(rels.find("Id=\"rId10\""), std::string::npos);
  EXPECT_NE(rels.find("Id=\"rId11\""), std::string::npos);
  EXPECT_EQ(rels.find("Id=\"rId1\""), std::string::npos);
}

}  // namespace
}  // namespace wren

// The package as a whole: entries, fixed parts, page size, properties, relationships.

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "export/DocxParts.h"

namespace wren {
namespace {

using namespace testing_support;

// Builds whole packages, mostly from an empty document, and checks what does not depend on the
// text: the set and order of the entries, the fixed parts, the page size, the core properties and
// the numbering of relationships. Most tests go through buildPackage, which yields the parts by
// name; the order test needs the raw archive and takes it from DocxBuilder. The last test reads
// the fixed parts straight from the docx functions. Expected XML is compared as text, so attribute
// order and spacing count.
TEST(DocxPackage, EmptyDocumentHasTheElevenFixedEntries) {
  const Package p = buildPackage({});
  std::vector<std::string> names;
  for (const auto& [name, bytes] : p.parts) names.push_back(name);
  // The parts come out of a map sorted by name, so this list checks which entries exist, not the
  // order in which they were written.
  const std::vector<std::string> expected = {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml",
                                             "docProps/core.xml", "word/_rels/document.xml.rels",
                                             "word/_rels/footnotes.xml.rels", "word/document.xml",
                                             "word/footnotes.xml", "word/numbering.xml", "word/settings.xml",
                                             "word/styles.xml"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(p.body(), "");
  // Page sizes are in twentieths of a point: 12240 by 15840 is 612 by 792 points, US Letter. With
  // no blocks the section properties follow the body tag directly.
  EXPECT_NE(p.part("word/document.xml").find("<w:body><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"),
            std::string::npos);
  const std::string& numbering = p.part("word/numbering.xml");
  // Two list definitions with nine levels each make 18, and no w:num exists until a document has a
  // list. The space at the end of each search string matters: without it "w:num" would also match
  // w:numbering, and "w:footnote" the root element w:footnotes.
  EXPECT_EQ(countOf(numbering, "<w:abstractNum "), 2u);
  EXPECT_EQ(countOf(numbering, "<w:num "), 0u);
  EXPECT_EQ(countOf(numbering, "<w:lvl "), 18u);
  EXPECT_NE(numbering.find("<w:lvlText w:val=\"%9.\"/>"), std::string::npos);
  EXPECT_EQ(countOf(p.part("word/footnotes.xml"), "<w:footnote "), 2u);
  EXPECT_EQ(p.part("word/_rels/footnotes.xml.rels"),
            std::string(docx::kXmlDeclaration) +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "</Relationships>");
}

TEST(DocxPackage, EntriesAreWrittenInPackageOrder) {
  DocxBuilder builder({}, {});
  const Bytes zip = builder.buildPackage({});
  const std::vector<std::string> order = {"[Content_Types].xml", "_rels/.rels", "docProps/core.xml",
                                          "docProps/app.xml", "word/document.xml", "word/_rels/document.xml.rels",
                                          "word/styles.xml", "word/numbering.xml", "word/settings.xml",
                                          "word/footnotes.xml", "word/_rels/footnotes.xml.rels"};
  // ZIP entry names stand uncompressed in the raw bytes, so they can be searched for. The central
  // directory repeats them at the end, but find stops at the first occurrence. The offsets must
  // not decrease from one name to the next.
  std::size_t last = 0;
  for (const std::string& name : order) {
    const std::size_t at = zip.find(name);
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GE(at, last) << name;
    last = at;
  }
}

// 595.276 * 20 is 11905.52 and 841.89 * 20 is 16837.8; rounding instead would give 11906 and
// 16838.
TEST(DocxPackage, PaperSizeIsTruncatedToTwentieths) {
  WordExport::Options a4;
  a4.paperSize = {595.276, 841.89};
  EXPECT_NE(buildPackage({}, a4).part("word/document.xml").find("<w:pgSz w:w=\"11905\" w:h=\"16837\"/>"),
            std::string::npos);
}

TEST(DocxPackage, CorePropertiesCarryTheEscapedTitleAndOneTime) {
  WordExport::Options options;
  options.title = "Tom & \"Jerry\" <it's>";
  const std::string core = buildPackage({}, options).part("docProps/core.xml");
  EXPECT_NE(core.find("<dc:title>Tom &amp; &quot;Jerry&quot; &lt;it's&gt;</dc:title>"), std::string::npos);
  const std::string created = "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
  const std::string modified = "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
  // A UTC time such as 2000-01-02T03:04:05Z has 20 characters, with T at index 10 and Z at index
  // 19. Both properties must carry the same time, which two separate clock readings could miss
  // across a second.
  const std::string c = core.substr(core.find(created) + created.size(), 20);
  const std::string m = core.substr(core.find(modified) + modified.size(), 20);
  EXPECT_EQ(c, m);
  EXPECT_EQ(c.size(), 20u);
  EXPECT_EQ(c[10], 'T');
  EXPECT_EQ(c[19], 'Z');
  EXPECT_NE(buildPackage({}).part("docProps/core.xml").find("<dc:title></dc:title>"), std::string::npos);
}

TEST(DocxPackage, FixedRelationshipsComeFirst) {
  const auto doc = documentOf({para({link("https://example.org/", {T("x")})})});
  const std::string& rels = buildPackage(doc).part("word/_rels/document.xml.rels");
  const std::size_t fixed = rels.find(
      "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "footnotes\" Target=\"footnotes.xml\"/>");
  ASSERT_NE(fixed, std::string::npos);
  // The closing quote in the search string keeps rId1 from matching rId10.
  EXPECT_LT(rels.find("Id=\"rId1\""), fixed);
  EXPECT_GT(rels.find("Id=\"rId10\""), fixed);
}

TEST(DocxPackage, FixedPartsHaveTheirExactShape) {
  const std::string& styles = docx::stylesXML();
  EXPECT_EQ(countOf(styles, "<w:style "), 20u);
  // Font sizes are in half points, so 30 is 15 points, and spacing is in twentieths, so 320 is 16
  // points. Outline levels count from 0, which makes heading 2 level 1.
  EXPECT_NE(styles.find("<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn "
                        "w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:uiPriority w:val=\"9\"/><w:qFormat/><w:pPr>"
                        "<w:keepNext/><w:keepLines/><w:pBdr><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"4\" "
                        "w:color=\"D8DEE4\"/></w:pBdr><w:spacing w:before=\"320\" w:after=\"140\" w:line=\"240\" "
                        "w:lineRule=\"auto\"/><w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/><w:bCs/><w:color "
                        "w:val=\"1F2328\"/><w:sz w:val=\"30\"/><w:szCs w:val=\"30\"/></w:rPr></w:style>"),
            std::string::npos);
  EXPECT_NE(styles.find("<w:color w:val=\"59636E\"/><w:sz w:val=\"20\"/>"), std::string::npos);
  EXPECT_EQ(countOf(styles, "<w:pBdr><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"4\" w:color=\"D8DEE4\"/>"), 2u);
  // The two offsets agree when the rels entry is the first of the Default elements.
  EXPECT_EQ(docx::contentTypesXML().find("<Default Extension=\"rels\" ContentType=\"application/"
                                         "vnd.openxmlformats-package.relationships+xml\"/>"),
            docx::contentTypesXML().find("<Default "));
  // Mode 15 keeps Word from opening the file in compatibility mode.
  EXPECT_NE(docx::settingsXML().find("<w:compatSetting w:name=\"compatibilityMode\" "
                                     "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/>"),
            std::string::npos);
}

}  // namespace
}  // namespace wren

/*
 * Produces the XML text of the package parts, by string concatenation rather than through an XML
 * library. Parts that are the same for each document are built on first use and kept in static
 * strings; the others wrap fragments that the caller has already rendered. The parts depend on one
 * another through plain strings: style ids, relationship ids, footnote ids and part names must
 * agree between them and with the code that writes the body.
 */
#include "export/DocxParts.h"

#include <chrono>
#include <ctime>

#include "export/DocxText.h"

namespace wren::docx {

namespace {

// The type is the namespace and suffix joined as they are, so the suffix must bring its own slash:
// "/styles" gives ".../relationships/styles". Nothing is escaped, which suits the fixed strings
// passed in this file.
std::string relationship(std::string_view id, std::string_view typeNamespace, std::string_view type,
                         std::string_view target) {
  std::string r = "<Relationship Id=\"";
  r += id;
  r += "\" Type=\"";
  r += typeNamespace;
  r += type;
  r += "\" Target=\"";
  r += target;
  r += "\"/>";
  return r;
}

// Leaves the root element open, so the caller must append the closing tag. Just the w prefix is
// declared; content that uses r or another prefix needs documentNamespaces instead.
std::string wordRoot(std::string_view element) {
  std::string s(kXmlDeclaration);
  s += "<w:";
  s += element;
  s += " xmlns:w=\"";
  s += kWordNamespace;
  s += "\">";
  return s;
}

// n must be 1 to 6, since it indexes the six-entry tables as n - 1. Spacing is in twips and size
// in half-points: level 1 gets 360 twips (18 points) before it and size 36, which is 18 points.
std::string headingStyle(int n) {
  static const int before[] = {360, 320, 280, 240, 220, 220};
  static const int after[] = {160, 140, 120, 100, 100, 100};
  static const int size[] = {36, 30, 25, 22, 20, 20};
  const std::string N = std::to_string(n);
  std::string s = "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + N + "\"><w:name w:val=\"heading " + N +
                  "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:uiPriority w:val=\"9\"/>"
                  "<w:qFormat/><w:pPr><w:keepNext/><w:keepLines/>";
  // Levels 1 and 2 get a rule below them. It is added at this point because the schema expects the
  // border after keepLines and before spacing.
  if (n <= 2) s += "<w:pBdr><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"4\" w:color=\"D8DEE4\"/></w:pBdr>";
  const std::string S = std::to_string(size[n - 1]);
  // Outline levels count from zero, so Heading 3 has outline level 2. Level 6 keeps the size of
  // level 5 and is told apart by its grey colour.
  s += "<w:spacing w:before=\"" + std::to_string(before[n - 1]) + "\" w:after=\"" + std::to_string(after[n - 1]) +
       "\" w:line=\"240\" w:lineRule=\"auto\"/><w:outlineLvl w:val=\"" + std::to_string(n - 1) +
       "\"/></w:pPr><w:rPr><w:b/><w:bCs/><w:color w:val=\"" + (n == 6 ? "59636E" : "1F2328") +
       "\"/><w:sz w:val=\"" + S + "\"/><w:szCs w:val=\"" + S + "\"/></w:rPr></w:style>";
  return s;
}

std::string markdownTableStyle() {
  std::string s =
      "<w:style w:type=\"table\" w:customStyle=\"1\" w:styleId=\"MarkdownTable\"><w:name w:val=\"Markdown "
      "Table\"/><w:basedOn w:val=\"TableNormal\"/><w:tblPr><w:tblBorders>";
  // insideH and insideV draw the lines between cells; without them just the outer frame would
  // show. Border sizes are eighths of a point, so 4 is half a point.
  for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
    s += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"D1D9E0\"/>";
  s += "</w:tblBorders><w:tblCellMar><w:top w:w=\"40\" w:type=\"dxa\"/><w:left w:w=\"115\" w:type=\"dxa\"/>"
       "<w:bottom w:w=\"40\" w:type=\"dxa\"/><w:right w:w=\"115\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
       "</w:style>";
  return s;
}

}  // namespace

// Each prefix used in the body or in a footnote must be declared here, or the part is not valid
// XML. The drawing markup of DocxBuilder::imageRun relies on this for wp, a, pic and r.
std::string documentNamespaces() {
  std::string s;
  s += " xmlns:w=\"";
  s += kWordNamespace;
  s += "\" xmlns:r=\"";
  s += kRelationshipsNamespace;
  s += "\" xmlns:wp=\"";
  s += kDrawingNamespace;
  s += "\" xmlns:a=\"";
  s += kDrawingMainNamespace;
  s += "\" xmlns:pic=\"";
  s += kPictureNamespace;
  s += "\" xmlns:m=\"";
  s += kMathNamespace;
  s += "\"";
  return s;
}

// Built once on the first call, which C++ makes thread-safe for a local static. The returned
// reference stays valid until the program exits.
const std::string& contentTypesXML() {
  static const std::string xml = [] {
    std::string s(kXmlDeclaration);
    s += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    // Defaults go by file extension. A picture stored under an extension that is not listed would
    // have no content type, so a new picture format needs a row here.
    const char* defaults[][2] = {
        {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"xml", "application/xml"},
        {"png", "image/png"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
    };
    for (const auto& d : defaults)
      s += std::string("<Default Extension=\"") + d[0] + "\" ContentType=\"" + d[1] + "\"/>";
    // Overrides go by part name, with a leading slash, and win over the plain application/xml
    // default. Each name must match an entry that DocxBuilder::buildPackage adds to the zip.
    const char* overrides[][2] = {
        {"/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"},
        {"/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"},
        {"/word/numbering.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"},
        {"/word/settings.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"},
        {"/word/footnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"},
        {"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
        {"/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml"},
    };
    for (const auto& o : overrides)
      s += std::string("<Override PartName=\"") + o[0] + "\" ContentType=\"" + o[1] + "\"/>";
    s += "</Types>";
    return s;
  }();
  return xml;
}

// A reader starts here and follows rId1 to the main document. Targets are relative to the package
// root. The core properties type belongs to the package namespace, unlike the other two.
const std::string& packageRelationshipsXML() {
  static const std::string xml = [] {
    std::string s(kXmlDeclaration);
    s += "<Relationships xmlns=\"" + std::string(kPackageRelationshipsNamespace) + "\">";
    s += relationship("rId1", kRelationshipsNamespace, "/officeDocument", "word/document.xml");
    s += relationship("rId2", kPackageRelationshipsNamespace, "/metadata/core-properties", "docProps/core.xml");
    s += relationship("rId3", kRelationshipsNamespace, "/extended-properties", "docProps/app.xml");
    s += "</Relationships>";
    return s;
  }();
  return xml;
}

const std::string& appXML() {
  static const std::string xml =
      std::string(kXmlDeclaration) +
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
      "<Application>Wrenfold Markdown</Application></Properties>";
  return xml;
}

// Footnotes -1 and 0 named here are the two separators that footnotesXML writes, so the ids must
// change together. Compatibility mode 15 keeps Word from opening the file in the mode for older
// formats.
const std::string& settingsXML() {
  static const std::string xml =
      wordRoot("settings") +
      "<w:defaultTabStop w:val=\"720\"/><w:characterSpacingControl w:val=\"doNotCompress\"/>"
      "<w:footnotePr><w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/></w:footnotePr><w:compat>"
      "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
      "w:val=\"15\"/></w:compat></w:settings>";
  return xml;
}

// The builder refers to these styles by styleId, such as TableText, TableSpacer, MarkdownTable and
// Hyperlink. Renaming an id here without its uses makes Word drop back to the default style.
const std::string& stylesXML() {
  static const std::string xml = [] {
    std::string s = wordRoot("styles");
    // Text size 22 is in half-points, so 11 points. With the auto rule, line spacing is in 240ths
    // of a line: 276 gives 1.15 lines. The 160 twips after a paragraph are 8 points.
    s += "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:eastAsia=\"Calibri\" "
         "w:hAnsi=\"Calibri\" w:cs=\"Calibri\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang "
         "w:val=\"en-US\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
         "<w:spacing w:after=\"160\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>";
    s += "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
         "<w:rPr><w:color w:val=\"1F2328\"/></w:rPr></w:style>";
    s += "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\"><w:name "
         "w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/>"
         "</w:style>";
    s += "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
         "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w=\"0\" "
         "w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
         "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
         "</w:style>";
    s += "<w:style w:type=\"numbering\" w:default=\"1\" w:styleId=\"NoList\"><w:name w:val=\"No List\"/>"
         "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>";
    for (int n = 1; n <= 6; ++n) s += headingStyle(n);
    s += "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"Quote\"/><w:basedOn w:val=\"Normal\"/>"
         "<w:uiPriority w:val=\"29\"/><w:qFormat/><w:pPr><w:pBdr><w:left w:val=\"single\" w:sz=\"18\" "
         "w:space=\"8\" w:color=\"D1D9E0\"/></w:pBdr><w:ind w:left=\"360\"/></w:pPr><w:rPr><w:color "
         "w:val=\"4D5866\"/></w:rPr></w:style>";
    // contextualSpacing drops the gap between neighbouring paragraphs of this style, so the 160
    // twips show just after the last item of a list.
    s += "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:name w:val=\"List Paragraph\"/><w:basedOn "
         "w:val=\"Normal\"/><w:uiPriority w:val=\"34\"/><w:qFormat/><w:pPr><w:spacing w:after=\"160\"/><w:ind "
         "w:left=\"720\"/><w:contextualSpacing/></w:pPr></w:style>";
    std::string border;
    for (const char* side : {"top", "left", "bottom", "right"})
      border += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"4\" w:color=\"F3F5F7\"/>";
    // The border has the colour of the fill, so its 4 points of space look like padding around the
    // code rather than a frame.
    s += "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"SourceCode\"><w:name w:val=\"Source "
         "Code\"/><w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr><w:pBdr>" +
         border +
         "</w:pBdr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F3F5F7\"/><w:spacing w:before=\"60\" "
         "w:after=\"220\" w:line=\"240\" w:lineRule=\"auto\"/><w:ind w:left=\"120\" w:right=\"120\"/></w:pPr>"
         "<w:rPr><w:rFonts w:ascii=\"Consolas\" w:hAnsi=\"Consolas\" w:cs=\"Consolas\"/><w:sz w:val=\"19\"/>"
         "<w:szCs w:val=\"19\"/></w:rPr></w:style>";
    s += "<w:style w:type=\"character\" w:customStyle=\"1\" w:styleId=\"VerbatimChar\"><w:name w:val=\"Verbatim "
         "Char\"/><w:rPr><w:rFonts w:ascii=\"Consolas\" w:hAnsi=\"Consolas\" w:cs=\"Consolas\"/><w:sz "
         "w:val=\"19\"/><w:szCs w:val=\"19\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EFF1F3\"/>"
         "</w:rPr></w:style>";
    s += "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/><w:uiPriority "
         "w:val=\"99\"/><w:unhideWhenUsed/><w:rPr><w:color w:val=\"0A62C9\"/></w:rPr></w:style>";
    s += "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"TableText\"><w:name w:val=\"Table Text\"/>"
         "<w:basedOn w:val=\"Normal\"/><w:pPr><w:spacing w:before=\"40\" w:after=\"40\" w:line=\"240\" "
         "w:lineRule=\"auto\"/></w:pPr><w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr></w:style>";
    // An exact line of 120 twips makes an empty paragraph 6 points high. Placed after a table, as
    // in appendFrontMatter, it also keeps Word from joining that table to one that follows
    // directly.
    s += "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"TableSpacer\"><w:name w:val=\"Table "
         "Spacer\"/><w:basedOn w:val=\"Normal\"/><w:pPr><w:spacing w:after=\"120\" w:line=\"120\" "
         "w:lineRule=\"exact\"/></w:pPr><w:rPr><w:sz w:val=\"8\"/></w:rPr></w:style>";
    s += markdownTableStyle();
    s += "<w:style w:type=\"paragraph\" w:styleId=\"FootnoteText\"><w:name w:val=\"footnote text\"/><w:basedOn "
         "w:val=\"Normal\"/><w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/><w:pPr><w:spacing w:after=\"0\" "
         "w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:rPr><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/></w:rPr>"
         "</w:style>";
    s += "<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name w:val=\"footnote reference\"/>"
         "<w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"
         "</w:style>";
    s += "</w:styles>";
    return s;
  }();
  return xml;
}

// The title is escaped because it is free text. The timestamp goes in as it is and must already be
// a W3C date-time, as utcTimestampNow returns; it serves as both the created and the modified
// time.
std::string coreXML(std::string_view title, std::string_view timestamp) {
  std::string s(kXmlDeclaration);
  s += "<cp:coreProperties "
       "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>";
  appendXmlEscaped(s, title);
  s += "</dc:title><dcterms:created xsi:type=\"dcterms:W3CDTF\">";
  s += timestamp;
  s += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
  s += timestamp;
  s += "</dcterms:modified></cp:coreProperties>";
  return s;
}

// Leaves the document and body elements open; kDocumentEnd closes both after the section
// properties.
std::string documentStart() { return std::string(kXmlDeclaration) + "<w:document" + documentNamespaces() + "><w:body>"; }

// With the fixed entries, rId1 to rId4 are taken, so ids in the dynamic list must start at 5 or
// higher: a duplicate id makes the part invalid. Targets are relative to the word folder.
std::string relationshipsXML(const std::vector<std::string>& dynamic, bool withFixed) {
  std::string s(kXmlDeclaration);
  s += "<Relationships xmlns=\"" + std::string(kPackageRelationshipsNamespace) + "\">";
  if (withFixed) {
    s += relationship("rId1", kRelationshipsNamespace, "/styles", "styles.xml");
    s += relationship("rId2", kRelationshipsNamespace, "/numbering", "numbering.xml");
    s += relationship("rId3", kRelationshipsNamespace, "/settings", "settings.xml");
    s += relationship("rId4", kRelationshipsNamespace, "/footnotes", "footnotes.xml");
  }
  for (const std::string& r : dynamic) s += r;
  s += "</Relationships>";
  return s;
}

// Each instance must be a complete w:num element that points to abstract list 1 for bullets or 2
// for numbers. The definitions come first because the schema wants abstractNum elements before num
// elements.
std::string numberingXML(const std::vector<std::string>& instances) {
  static const std::string definitions = [] {
    std::string s = "<w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"hybridMultilevel\"/>";
    const char* bullets[] = {"\u2022", "\u25E6", "\u25AA"};
    // Word has nine list levels, 0 to 8, and the three bullets repeat over them: level 4 takes 4 %
    // 3 = 1, the hollow one. Level 2 has its text at 720 * 3 = 2160 twips and its marker 360 to
    // the left, at 1800.
    for (int L = 0; L <= 8; ++L)
      s += "<w:lvl w:ilvl=\"" + std::to_string(L) +
           "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"" + bullets[L % 3] +
           "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (L + 1)) +
           "\" w:hanging=\"360\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" "
           "w:hint=\"default\"/></w:rPr></w:lvl>";
    s += "</w:abstractNum><w:abstractNum w:abstractNumId=\"2\"><w:multiLevelType w:val=\"hybridMultilevel\"/>";
    // "%3." prints the counter of the third level alone, so a nested item reads "1." and not
    // "1.1.1.". The placeholder counts from one while ilvl counts from zero, hence L + 1.
    for (int L = 0; L <= 8; ++L)
      s += "<w:lvl w:ilvl=\"" + std::to_string(L) +
           "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%" + std::to_string(L + 1) +
           ".\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (L + 1)) +
           "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
    s += "</w:abstractNum>";
    return s;
  }();
  std::string s = wordRoot("numbering");
  s += definitions;
  for (const std::string& n : instances) s += n;
  s += "</w:numbering>";
  return s;
}

// The separators take ids -1 and 0, so the notes passed in must use ids from 1 up. They must be
// whole w:footnote elements, as they are appended unchanged.
std::string footnotesXML(const std::vector<std::string>& notes) {
  std::string s(kXmlDeclaration);
  s += "<w:footnotes" + documentNamespaces() + ">";
  s += "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
       "w:lineRule=\"auto\"/></w:pPr><w:r><w:separator/></w:r></w:p></w:footnote>";
  s += "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:pPr><w:spacing w:after=\"0\" "
       "w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>";
  for (const std::string& n : notes) s += n;
  s += "</w:footnotes>";
  return s;
}

// Sizes are in twips, and each page margin is 1440, one inch. imageRun and appendFrontMatter
// subtract 2880 for the left and right margins, so a change here must be made there too.
std::string sectionProperties(long long widthTwips, long long heightTwips) {
  return "<w:sectPr><w:pgSz w:w=\"" + std::to_string(widthTwips) + "\" w:h=\"" + std::to_string(heightTwips) +
         "\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
         "w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
}

// gmtime_r fills the local struct instead of a shared static one, so concurrent calls do not
// disturb each other. The Z in the format is a literal, true because the fields are UTC. The 20
// characters fit the buffer with their terminator.
std::string utcTimestampNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&t, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return buffer;
}

}  // namespace wren::docx

// LibreOffice reads the Rich Text we write: an exported rich sample converted to plain text
// and to flat ODF has every text, list, table, picture and link. Fails, naming the package,
// when LibreOffice is not installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ExportTestSupport.h"
#include "LibreOfficeFixture.h"
#include "export/RtfExport.h"

namespace wren {
namespace {

namespace fs = std::filesystem;
using testing_support::base64;
using testing_support::countOf;
using testing_support::makePicture;

// Exports one rich Markdown sample to RTF, has LibreOffice convert that file twice, and searches
// the results. The plain text shows that the words and list numbers arrive; the flat ODF, an XML
// form, shows that lists, tables, pictures and links arrive as real structures and not as
// lookalike text. Both conversions read the same rich.rtf in the fixture's folder, so the picture
// and the RTF must be written first.
class LibreOfficeRtf : public testing_support::LibreOfficeFixture {
 protected:
  LibreOfficeRtf() : LibreOfficeFixture("wren-libreoffice-rtf") {}
};

TEST_F(LibreOfficeRtf, ReadsEveryPartOfARichDocument) {
  // Must exist before the export, which resolves local.png against this folder and embeds it.
  std::ofstream(folder_ / "local.png", std::ios::binary) << makePicture("png", 40, 20, 72);
  const std::string source =
      "# Rich sample\n\n"
      "Paragraph with **bold**, *italic*, ~~struck~~ and `code`.[^a] See [the "
      "site](https://example.com/).\n\n"
      "Non-ASCII: caf\u00e9, \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac and \U0001D538.\n\n"
      "## Lists\n\n"
      "1. First item\n2. Second item\n   - Nested bullet\n\n"
      "7) Seventh\n8) Eighth\n\n"
      "- [x] Done task\n- [ ] Open task\n\n"
      "> Quoted line\n> > Deeper quote\n\n"
      "```\ncode line one\n\tindented line\n```\n\n"
      "| Name | Value |\n|------|------:|\n| alpha | 42 |\n\n"
      "---\n\n"
      "![Local picture](local.png) ![Data picture](data:image/png;base64," +
      base64(makePicture("png", 10, 10, 144)) +
      ") ![Remote picture](https://example.com/p.png)\n\n"
      "Last paragraph &amp; done.\n\n"
      "[^a]: Footnote body text.\n";
  const fs::path file = folder_ / "rich.rtf";
  // The unnamed stream closes at the end of the statement, so LibreOffice finds a complete file.
  std::ofstream(file, std::ios::binary)
      << RtfExport::makeRtf(md::Markdown::parse(source), "Rich sample", folder_.string());

  const std::string text = readFile(convert(file, "txt:Text (encoded):UTF8", ".txt"));
  // Here the list numbers are followed by a space, not the tab of our own marker text. The task
  // boxes keep their tab. The 1 after "code." is the footnote reference, and the remote picture
  // shows up as its alt text.
  for (const char* expected :
       {"Rich sample",
        "Paragraph with bold, italic, struck and code.1 See the site.",
        "Non-ASCII: caf\u00e9, \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac and \U0001D538.",
        "Lists",
        "1. First item",
        "2. Second item",
        "Nested bullet",
        "7. Seventh",
        "8. Eighth",
        "\u2611\tDone task",
        "\u2610\tOpen task",
        "Quoted line",
        "Deeper quote",
        "code line one\n\tindented line",
        "Name",
        "Value",
        "alpha",
        "42",
        "Remote picture",
        "Last paragraph & done.",
        "1. Footnote body text. \u21a9"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << text;
  }

  const std::string flat = readFile(convert(file, "fodt", ".fodt"));
  // The file picture and the data picture; the remote one is not embedded.
  EXPECT_EQ(countOf(flat, "<draw:image"), 2u) << "both local pictures";
  // The trailing space in the tag keeps rows, columns and cells, whose names begin with the same
  // letters, out of the count. The same holds for the list tag below.
  EXPECT_EQ(countOf(flat, "<table:table "), 1u);
  EXPECT_EQ(countOf(flat, "<table:table-row"), 2u);
  // A lower bound only, so LibreOffice may divide a list into more elements.
  EXPECT_GE(countOf(flat, "<text:list "), 4u) << "numbered, nested, restarted and task lists";
  EXPECT_NE(flat.find("xlink:href=\"https://example.com/\""), std::string::npos);
  // A working footnote needs both ends: the reference's link and a bookmark with the same name,
  // checked next.
  EXPECT_NE(flat.find("xlink:href=\"#fn_1\""), std::string::npos) << "footnote reference to its note";
  EXPECT_NE(flat.find("<text:bookmark text:name=\"fn_1\"/>"), std::string::npos);
}

}  // namespace
}  // namespace wren

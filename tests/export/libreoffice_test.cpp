// A real word processor reads what we write: LibreOffice converts an exported rich sample
// to plain text and to flat ODF, and every text, picture, footnote and formula must be there.
// Fails, naming the package, when LibreOffice is not installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ExportTestSupport.h"
#include "LibreOfficeFixture.h"
#include "export/Url.h"

namespace wren {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Runs exported packages through an installed LibreOffice and searches what it makes of them. Each
// test builds Markdown, exports it with makeDocx, writes the package into the fixture's folder_
// and calls convert for the wanted format. Plain text shows that the wording survived, while flat
// ODF shows whether pictures, notes, tables and formulas arrived as real objects.
class LibreOffice : public testing_support::LibreOfficeFixture {
 protected:
  LibreOffice() : LibreOfficeFixture("wren-libreoffice") {}
};

TEST_F(LibreOffice, ReadsEveryPartOfARichDocument) {
  // The picture must be on disk before makeDocx runs, because the Markdown names it by a relative
  // path. The temporary stream closes at the end of the statement, which flushes the file.
  std::ofstream(folder_ / "local.png", std::ios::binary) << makePicture("png", 40, 20, 72);
  const std::string source =
      "# Rich sample\n\n"
      "Paragraph with **bold**, *italic*, ~~struck~~ and `code`.[^a] See [the list](#lists).\n\n"
      "## Lists\n\n"
      "1. First item\n2. Second item\n   - Nested bullet\n\n"
      "- [x] Done task\n- [ ] Open task\n\n"
      "> Quoted line\n> > Deeper quote\n\n"
      "```\ncode line one\n\tindented line\n```\n\n"
      "| Name | Value |\n|------|------:|\n| alpha | 42 |\n\n"
      "---\n\n"
      "![Local picture](local.png) ![Data picture](data:image/png;base64," +
      base64(makePicture("png", 10, 10, 144)) +
      ")\n\n"
      "Last paragraph &amp; done.\n\n"
      "[^a]: Footnote body text.\n";
  WordExport::Options options;
  // The URL ends in a slash, so local.png resolves inside folder_ and not beside it.
  options.baseURL = url::fileURLForDirectory(folder_.string());
  options.title = "Rich sample";
  const Bytes docx = WordExport::makeDocx(md::Markdown::parse(source), options);
  const fs::path file = folder_ / "rich.docx";
  std::ofstream(file, std::ios::binary) << docx;

  const std::string text = readFile(convert(file, "txt:Text", ".txt"));
  // The entity must come out as a plain ampersand, and the task markers as box characters. The
  // footnote's body is looked for in the flat ODF below.
  for (const char* expected : {"Rich sample", "Paragraph with bold, italic, struck and code.", "Lists", "First item",
                               "Second item", "Nested bullet", "\u2612 Done task", "\u2610 Open task", "Quoted line",
                               "Deeper quote", "code line one\n\tindented line", "Name", "Value", "alpha", "42",
                               "Last paragraph & done."}) {
    EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << text;
  }

  const std::string flat = readFile(convert(file, "fodt", ".fodt"));
  // One picture comes from the file and one from the data URL.
  EXPECT_EQ(countOf(flat, "<draw:image"), 2u) << "both pictures";
  // The trailing space keeps longer element names, such as text:note-body, out of the count.
  EXPECT_EQ(countOf(flat, "<text:note "), 1u) << "one footnote";
  EXPECT_NE(flat.find("Footnote body text."), std::string::npos);
  EXPECT_NE(flat.find("<table:table "), std::string::npos);
}

TEST_F(LibreOffice, ReadsFormulasAsFormulaObjects) {
  // Stops here when the formula component is absent, as the checks below depend on it.
  ASSERT_TRUE(testing_support::libreOfficeMathInstalled());
  const std::string source =
      "Inline $a^2+b^2=c^2$ text.\n\n"
      "Before\n$$\n\\frac{1}{2}\n$$\nafter.\n\n"
      "```math\n\\sqrt{x}\n```\n";
  const Bytes docx = WordExport::makeDocx(md::Markdown::parse(source), {});
  const fs::path file = folder_ / "formulas.docx";
  std::ofstream(file, std::ios::binary) << docx;

  // LibreOffice turns each Office Math zone into an embedded formula, keeping its own
  // source of it as an annotation.
  const std::string flat = readFile(convert(file, "fodt", ".fodt"));
  // One each for the inline formula, the $$ block and the math fence.
  EXPECT_EQ(countOf(flat, "<draw:object>"), 3u);
  for (const char* expected : {"{a} ^ {2}", "{1} over {2}", "sqrt {x}", "Inline", "text.", "Before", "after."})
    EXPECT_NE(flat.find(expected), std::string::npos) << expected;
}

}  // namespace
}  // namespace wren

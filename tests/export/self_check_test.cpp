// The Word export's part of --self-test, and what it reports for broken packages.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "export/WordExport.h"
#include "export/ZipReader.h"
#include "export/ZipWriter.h"

namespace wren {
namespace {

using Parts = std::map<std::string, std::string>;

// Takes the Word export's own sample package apart, damages one thing and checks which lines
// checkPackage reports. sampleParts unpacks the package into a map of names and contents, a test
// edits the map, zipOf packs it again, and report returns the printed text together with the
// failure count. The intact package must pass without printing.
Bytes zipOf(const Parts& parts) {
  ZipWriter zip;
  for (const auto& [name, bytes] : parts) zip.add(name, bytes, true);
  return zip.finish();
}

Parts sampleParts() { return readZipEntries(WordExport::selfCheckPackage()).value(); }

std::string report(const Bytes& package, int& failures) {
  std::ostringstream out;
  failures = WordExport::checkPackage(package, out);
  return out.str();
}

TEST(SelfCheck, PassesSilently) {
  std::ostringstream out;
  EXPECT_EQ(WordExport::selfCheck(out), 0);
  EXPECT_EQ(out.str(), "");
}

TEST(SelfCheck, UnreadablePackageStopsAtOneLine) {
  // Overwriting the first byte destroys the zip signature "PK", so no part can be read and the
  // later checks must not add lines of their own.
  Bytes package = WordExport::selfCheckPackage();
  package[0] = 'Q';
  int failures = 0;
  EXPECT_EQ(report(package, failures), "FAIL: Word export: package could not be read back\n");
  EXPECT_EQ(failures, 1);
}

TEST(SelfCheck, BrokenFootnoteExportGivesExactlyOneLine) {
  Parts parts = sampleParts();
  std::string& document = parts["word/document.xml"];
  const std::regex footnoteRun("<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference "
                               "w:id=\"[0-9]+\"/></w:r>");
  // Without this check, a change in the exported markup would turn the replacement into a no-op,
  // and the failure below would point to the wrong cause.
  ASSERT_TRUE(std::regex_search(document, footnoteRun));
  document = std::regex_replace(document, footnoteRun, "");
  int failures = 0;
  EXPECT_EQ(report(zipOf(parts), failures), "FAIL: Word export: document.xml lacks footnoteReference\n");
  EXPECT_EQ(failures, 1);
}

TEST(SelfCheck, MalformedPartIsNamed) {
  Parts parts = sampleParts();
  // Two different kinds of damage, an element left open after the root and a missing last
  // character, in two parts: each part must be reported by name.
  parts["word/styles.xml"] += "<trailing>";
  parts["word/_rels/document.xml.rels"].pop_back();
  int failures = 0;
  const std::string text = report(zipOf(parts), failures);
  EXPECT_EQ(failures, 2);
  EXPECT_NE(text.find("FAIL: Word export: word/styles.xml is not well-formed XML: "), std::string::npos) << text;
  EXPECT_NE(text.find("FAIL: Word export: word/_rels/document.xml.rels is not well-formed XML: "), std::string::npos);
}

TEST(SelfCheck, MissingDocumentFailsEveryTextAndMarkupCheck) {
  Parts parts = sampleParts();
  parts.erase("word/document.xml");
  int failures = 0;
  const std::string text = report(zipOf(parts), failures);
  // Counts each check that looks into document.xml, so adding or removing such a check in the
  // export changes this number.
  EXPECT_EQ(failures, 13);
  EXPECT_NE(text.find("FAIL: Word export: missing \"Done\u2026\" when read back\n"), std::string::npos);
  EXPECT_NE(text.find("FAIL: Word export: document.xml lacks w:anchor=\"_lists\"\n"), std::string::npos);
}

}  // namespace
}  // namespace wren

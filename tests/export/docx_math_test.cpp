// Formulas in the Word export: Office Math among the runs for "$…$", a paragraph of its own
// for display formulas, the math namespace on every part that may hold one, and text that a
// reader of the package finds again.

#include <gtest/gtest.h>

#include <sstream>

#include "ExportTestSupport.h"
#include "export/XmlCheck.h"

namespace wren {
namespace {

using namespace testing_support;

constexpr const char* kSource =
    "# The $x^2$ heading\n\n"
    "Inline $a^2 + b^2 = c^2$ in [a link $\\alpha$](https://e.example/) text.[^n]\n\n"
    "Before\n$$\n\\frac{1}{2}\n$$\nafter.\n\n"
    "```math\n\\sqrt{q}\n```\n\n"
    "| Cell |\n|---|\n| $\\beta$ |\n\n"
    "- item $\\gamma$\n\n"
    "[^n]: Note with $\\delta$.\n";

// The paragraphs of a body, each as it is written.
std::vector<std::string> paragraphs(const std::string& body) {
  std::vector<std::string> out;
  for (std::size_t at = body.find("<w:p>"); at != std::string::npos; at = body.find("<w:p>", at + 1))
    out.push_back(body.substr(at, body.find("</w:p>", at) + 6 - at));
  return out;
}

TEST(DocxMath, FormulasAreOfficeMathInAWellFormedPackage) {
  const Package package = buildPackage(md::Markdown::parse(std::string(kSource)));
  for (const auto& [name, bytes] : package.parts) {
    if (name.ends_with(".xml")) {
      EXPECT_FALSE(xmlWellFormednessError(bytes)) << name;
    }
  }

  const std::string& document = package.part("word/document.xml");
  const std::string root = document.substr(0, document.find("<w:body>"));
  EXPECT_NE(root.find("xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""), std::string::npos);
  EXPECT_NE(package.part("word/footnotes.xml").find("<m:oMath>"), std::string::npos) << "the note's formula";

  const std::string body = package.body();
  // heading, inline, link, cell, item, and the two display formulas
  EXPECT_EQ(countOf(body, "<m:oMath>"), 7u) << body;
  EXPECT_EQ(countOf(body, "<m:oMathPara>"), 2u) << body;
  EXPECT_EQ(countOf(body, "<m:oMath>"), countOf(body, "</m:oMath>"));

  const std::string text = documentText(document).value_or("");
  for (const char* expected : {"Inline a2+b2=c2 in", "a link α text", "β", "γ", "x2 heading"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

TEST(DocxMath, DisplayFormulasStandAloneInTheirParagraphs) {
  const Package package = buildPackage(md::Markdown::parse(std::string("Before\n$$\nx\n$$\nafter $$y$$")));
  const std::vector<std::string> ps = paragraphs(package.body());
  ASSERT_EQ(ps.size(), 4u) << package.body();
  EXPECT_NE(ps[0].find("Before"), std::string::npos);
  EXPECT_EQ(ps[0].find("<w:br/>"), std::string::npos) << "no break left before the cut";
  EXPECT_EQ(ps[1].find("<w:r>"), std::string::npos) << "only the formula: " << ps[1];
  EXPECT_NE(ps[1].find("<m:oMathPara>"), std::string::npos);
  EXPECT_NE(ps[2].find("after"), std::string::npos);
  EXPECT_NE(ps[3].find("<m:oMathPara>"), std::string::npos) << "nothing empty after the last formula";

  // A paragraph without one stays one paragraph, however it is made up.
  EXPECT_EQ(paragraphs(buildPackage(md::Markdown::parse(std::string("a $x$\nb"))).body()).size(), 1u);
}

TEST(DocxMath, SelfCheckStillPassesOnAPackageWithFormulas) {
  const Bytes docx = WordExport::makeDocx(md::Markdown::parse(std::string(kSource)), {});
  std::ostringstream out;
  WordExport::checkPackage(docx, out);
  // The sample's own texts are not in this package; what matters is that nothing is malformed.
  EXPECT_EQ(out.str().find("not well-formed"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace wren

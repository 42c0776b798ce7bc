// The Word export's part of --self-test: export a fixed sample, read it back, check it.

#include <ostream>

#include "export/DocxBuilder.h"
#include "export/WordExport.h"
#include "export/XmlCheck.h"
#include "export/ZipReader.h"

namespace wren::WordExport {

namespace {

// The expected texts and markup below are all drawn from this sample, so change them together.
const char* const kSample =
    "# Report *title*\n"
    "\n"
    "Intro with **bold**, _italic_, ~~gone~~, `code`, a [link](https://wrenfold.example/) and a note.[^n]\n"
    "\n"
    "## Lists\n"
    "\n"
    "1. First\n"
    "2. Second\n"
    "   - nested **bullet**\n"
    "3. Third\n"
    "\n"
    "- [x] done\n"
    "- [ ] to do\n"
    "\n"
    "> Quoted text\n"
    "> > nested quote\n"
    "\n"
    "```swift\n"
    "let x = 1\n"
    "\tprint(x) // tab & <angle>\n"
    "```\n"
    "\n"
    "| Left | Centre | Right |\n"
    "|:-----|:------:|------:|\n"
    "| a    | b      | c     |\n"
    "\n"
    "---\n"
    "\n"
    "Jump to [Lists](#lists). <br> Done&hellip;\n"
    "\n"
    "[^n]: The *footnote*.";

// Looked up in the plain text read back, so "Report title" is found only if the text of its plain
// and italic parts joins up again, and the last one only if &hellip; was decoded.
const char* const kExpectedTexts[] = {
    "Report title", "Intro with bold", "nested bullet", "Quoted text", "let x = 1", "Centre", "Done\u2026",
};

// Looked up in the raw XML. The two "_lists" entries make sure that the link to #lists and the
// bookmark of the "Lists" heading use the same name.
const char* const kExpectedMarkup[] = {
    "Heading1", "w:numId", "footnoteReference", "w:tbl>", "w:anchor=\"_lists\"", "w:name=\"_lists\"",
};

bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Returns the number of failures, 0 when all checks pass. A package that cannot be read counts as
// one and ends the check, since nothing else can be examined.
int checkPackage(const Bytes& package, std::ostream& out) {
  const auto entries = readZipEntries(package);
  if (!entries) {
    out << "FAIL: Word export: package could not be read back\n";
    return 1;
  }
  int failures = 0;
  for (const auto& [name, bytes] : *entries) {
    // Only the XML parts are parsed; other entries, such as images, would not be XML.
    if (!endsWith(name, ".xml") && !endsWith(name, ".rels")) continue;
    if (auto error = xmlWellFormednessError(bytes)) {
      out << "FAIL: Word export: " << name << " is not well-formed XML: " << *error << "\n";
      ++failures;
    }
  }
  const auto document = entries->find("word/document.xml");
  // A missing document part becomes an empty string, so each markup check below reports its own
  // failure and the end iterator is never read.
  const std::string documentPart = document == entries->end() ? std::string() : document->second;
  const std::string text = documentText(documentPart).value_or("");
  for (const char* expected : kExpectedTexts) {
    if (text.find(expected) == std::string::npos) {
      out << "FAIL: Word export: missing \"" << expected << "\" when read back\n";
      ++failures;
    }
  }
  for (const char* expected : kExpectedMarkup) {
    if (documentPart.find(expected) == std::string::npos) {
      out << "FAIL: Word export: document.xml lacks " << expected << "\n";
      ++failures;
    }
  }
  return failures;
}

// Builds the sample's package in memory, with fixed options, so the check needs no files of its
// own.
Bytes selfCheckPackage() {
  const md::Markdown sample = md::Markdown::parse(kSample);
  Options options;
  options.title = "Report";
  DocxBuilder builder(options, {});
  return builder.buildPackage(sample);
}

// The result is checkPackage's failure count, not a true or false value: 0 means success.
int selfCheck(std::ostream& out) { return checkPackage(selfCheckPackage(), out); }

}  // namespace wren::WordExport

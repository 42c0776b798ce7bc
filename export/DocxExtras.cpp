// What Word gets of GitHub's additions: the front matter as a table, alerts as a bordered
// and shaded group of paragraphs under a bold title, and highlighted code as coloured runs.

#include <cstdio>

#include "export/DocxBuilder.h"
#include "export/DocxText.h"
#include "highlight/CodeHighlightTheme.h"
#include "highlight/CodeHighlighting.h"
#include "markdown/FrontMatter.h"

namespace wren {

namespace {

std::string hex(std::uint32_t rgb) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%06X", rgb & 0xFFFFFF);
  return buffer;
}

// A front matter value as paragraphs of a cell: text as it is, a list one item a line, a
// mapping one "key: value" a line, nested ones indented.
void appendValueParagraphs(const md::FrontMatterValue& value, int depth, std::string_view label, std::string& out) {
  const std::string indent = depth > 0 ? "<w:ind w:left=\"" + std::to_string(depth * 240) + "\"/>" : std::string();
  auto paragraph = [&](std::string_view text) {
    out += "<w:p><w:pPr><w:pStyle w:val=\"TableText\"/>" + indent + "</w:pPr>";
    DocxBuilder::appendTextRun(out, text, {});
    out += "</w:p>";
  };
  switch (value.kind) {
    case md::FrontMatterValue::Kind::Text:
      paragraph(std::string(label) + value.text);
      break;
    case md::FrontMatterValue::Kind::List:
      if (!label.empty()) paragraph(label);
      for (const md::FrontMatterValue& item : value.items)
        appendValueParagraphs(item, depth + (label.empty() ? 0 : 1), "\u2022 ", out);
      break;
    case md::FrontMatterValue::Kind::Mapping:
      if (!label.empty()) paragraph(label);
      for (const auto& [key, entry] : value.entries)
        appendValueParagraphs(entry, depth + (label.empty() ? 0 : 1), key + ": ", out);
      break;
  }
}

// Plain code: a run per line, line breaks as runs of their own.
void appendPlainCode(std::string_view code, std::string& out) {
  while (true) {
    const std::size_t lf = code.find('\n');
    DocxBuilder::appendTextRun(out, code.substr(0, lf), {});
    if (lf == std::string_view::npos) return;
    out += "<w:r><w:br/></w:r>";
    code.remove_prefix(lf + 1);
  }
}

}  // namespace

void DocxBuilder::appendFrontMatter(const md::FrontMatter& front, std::string& out) {
  out += "<w:tbl><w:tblPr><w:tblStyle w:val=\"MarkdownTable\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
         "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"0\" w:lastColumn=\"0\" "
         "w:noHBand=\"0\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
  const std::int64_t width = std::max<std::int64_t>(600, (pageWidthTwips() - 2880) / static_cast<std::int64_t>(front.entries.size()));
  for (std::size_t c = 0; c < front.entries.size(); ++c) out += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
  out += "</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>";
  const std::string cellStart = "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/>";
  for (const auto& [key, value] : front.entries) {
    out += cellStart + "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F1F3F5\"/></w:tcPr>"
           "<w:p><w:pPr><w:pStyle w:val=\"TableText\"/></w:pPr>";
    appendTextRun(out, key, "<w:rPr><w:b/></w:rPr>");
    out += "</w:p></w:tc>";
  }
  out += "</w:tr><w:tr>";
  for (const auto& [key, value] : front.entries) {
    out += cellStart + "</w:tcPr>";
    const std::size_t before = out.size();
    appendValueParagraphs(value, 0, {}, out);
    if (out.size() == before) out += "<w:p/>";  // a cell needs a paragraph
    out += "</w:tc>";
  }
  out += "</w:tr></w:tbl><w:p><w:pPr><w:pStyle w:val=\"TableSpacer\"/></w:pPr></w:p>";
}

void DocxBuilder::startAlert(md::AlertKind kind, std::string& out) {
  const std::uint32_t accent = md::alertColor(kind);
  // Paragraphs side by side with the same borders are drawn as one bordered group.
  alertBorder_ = "<w:pBdr><w:left w:val=\"single\" w:sz=\"24\" w:space=\"8\" w:color=\"" + hex(accent) +
                 "\"/></w:pBdr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + hex(md::alertWash(kind)) + "\"/>";
  out += "<w:p><w:pPr>" + alertBorder_ + "<w:spacing w:after=\"60\"/></w:pPr>";
  appendTextRun(out, md::alertTitle(kind), "<w:rPr><w:b/><w:color w:val=\"" + hex(accent) + "\"/></w:rPr>");
  out += "</w:p>";
}

void DocxBuilder::appendCodeRuns(std::string_view language, std::string_view code, std::string& out) {
  const std::optional<std::vector<CodeToken>> tokens =
      language.empty() ? std::nullopt : highlightCode(language, code);
  std::size_t at = 0;
  if (tokens) {
    for (const CodeToken& token : *tokens) {
      if (token.start < at || token.start + token.length > code.size()) continue;
      appendPlainCode(code.substr(at, token.start - at), out);
      const CodeStyleLook& look = codeStyleLook(token.style);
      std::string properties = "<w:rPr>";
      if (look.bold) properties += "<w:b/>";
      if (look.italic) properties += "<w:i/>";
      if (look.hasColor) properties += "<w:color w:val=\"" + hex(look.color) + "\"/>";
      properties += "</w:rPr>";
      appendTextRun(out, code.substr(token.start, token.length), properties == "<w:rPr></w:rPr>" ? "" : properties);
      at = token.start + token.length;
    }
  }
  appendPlainCode(code.substr(at), out);
}

}  // namespace wren

// Inlines to runs, hyperlinks and footnotes.

#include "export/DocxBuilder.h"
#include "export/DocxParts.h"
#include "export/DocxText.h"
#include "export/Url.h"
#include "math/Math.h"

namespace wren {

namespace {

// Run properties for every combination of the four style flags, built once: they are
// needed for every text run.
struct PropertyTable {
  std::string plain[16];
  std::string code[16];
  PropertyTable() {
    for (int i = 0; i < 16; ++i) {
      std::string formatting;
      if (i & 1) formatting += "<w:b/><w:bCs/>";
      if (i & 2) formatting += "<w:i/><w:iCs/>";
      if (i & 4) formatting += "<w:strike/>";
      const std::string link = (i & 8) ? "<w:rStyle w:val=\"Hyperlink\"/>" : "";
      if (!link.empty() || !formatting.empty()) plain[i] = "<w:rPr>" + link + formatting + "</w:rPr>";
      code[i] = "<w:rPr><w:rStyle w:val=\"VerbatimChar\"/>" + formatting + "</w:rPr>";
    }
  }
};

int styleIndex(RunStyle s) { return (s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.strikethrough ? 4 : 0) | (s.link ? 8 : 0); }

const PropertyTable& propertyTable() {
  static const PropertyTable table;
  return table;
}

std::string_view runProperties(RunStyle s) { return propertyTable().plain[styleIndex(s)]; }

// The hyperlink character style is never combined with code.
std::string_view codeRunProperties(RunStyle s) { return propertyTable().code[styleIndex(s) & 7]; }

constexpr std::string_view kFootnoteStyle = "<w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr>";
constexpr std::string_view kFootnoteMark =
    "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteRef/></w:r>"
    "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";

// Restyles the first paragraph of a footnote body and puts the reference mark in it.
std::string withFootnoteMark(const std::string& body) {
  if (body.compare(0, 5, "<w:p>") != 0)
    return "<w:p>" + std::string(kFootnoteStyle) + std::string(kFootnoteMark) + "</w:p>" + body;
  std::string rest = body.substr(5);
  const std::size_t close = rest.find("</w:pPr>");
  if (rest.compare(0, 7, "<w:pPr>") == 0 && close != std::string::npos)
    rest = std::string(kFootnoteStyle) + rest.substr(close + 8);
  else
    rest = std::string(kFootnoteStyle) + rest;
  std::string result = "<w:p>" + rest;
  const std::size_t at = result.find("</w:pPr>") + 8;
  result.insert(at, kFootnoteMark);
  return result;
}

}  // namespace

std::string DocxBuilder::textRun(std::string_view text, std::string_view properties) {
  std::string run;
  appendTextRun(run, text, properties);
  return run;
}

void DocxBuilder::appendTextRun(std::string& run, std::string_view text, std::string_view properties) {
  if (text.empty()) return;
  run += "<w:r>";
  run += properties;
  std::size_t pendingStart = 0;
  auto flush = [&](std::size_t end) {
    if (end > pendingStart) {
      run += "<w:t xml:space=\"preserve\">";
      appendXmlEscaped(run, text.substr(pendingStart, end - pendingStart));
      run += "</w:t>";
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A carriage return and line feed form one character, which is neither a tab nor a
    // line feed, so the pair stays in the text.
    if (c == '\t' || (c == '\n' && (i == 0 || text[i - 1] != '\r'))) {
      flush(i);
      run += c == '\t' ? "<w:tab/>" : "<w:br/>";
      pendingStart = i + 1;
    }
  }
  flush(text.size());
  run += "</w:r>";
}

std::string DocxBuilder::runsXML(md::Inlines inlines, RunStyle style) {
  std::string out;
  appendRuns(inlines, style, out);
  return out;
}

// A list of inlines being written: the formatting it inherits, and for a link's content
// where that content starts, so the hyperlink can be wrapped around it once it is complete.
struct InlineFrame {
  md::Inlines list;
  std::size_t next;
  RunStyle style;
  const md::Inline* link;
  std::size_t contentStart;
};

// Walks the inlines with an explicit stack so deeply nested emphasis cannot exhaust the
// call stack.
void DocxBuilder::appendRuns(md::Inlines inlines, RunStyle style, std::string& out) {
  using Kind = md::Inline::Kind;
  std::vector<InlineFrame> stack{{inlines, 0, style, nullptr, 0}};
  while (!stack.empty()) {
    InlineFrame& frame = stack.back();
    if (frame.next == frame.list.size()) {
      if (frame.link) closeLink(*frame.link, frame.contentStart, out);
      stack.pop_back();
      continue;
    }
    const md::Inline& in = frame.list[frame.next++];
    RunStyle inner = frame.style;
    switch (in.kind) {
      case Kind::emphasis:
        inner.italic = true;
        stack.push_back({in.children(), 0, inner, nullptr, 0});
        break;
      case Kind::strong:
        inner.bold = true;
        stack.push_back({in.children(), 0, inner, nullptr, 0});
        break;
      case Kind::strikethrough:
        inner.strikethrough = true;
        stack.push_back({in.children(), 0, inner, nullptr, 0});
        break;
      case Kind::link:
        // The content is written first, so a picture inside it gets its relationship
        // before the link does.
        inner.link = true;
        stack.push_back({in.children(), 0, inner, &in, out.size()});
        break;
      default:
        appendInline(in, inner, out);
        break;
    }
  }
}

void DocxBuilder::closeLink(const md::Inline& link, std::size_t contentStart, std::string& out) {
  const std::string_view destination = link.destination();
  std::string opening;
  if (!destination.empty() && destination[0] == '#') {
    const std::string fragment = url::percentDecoded(std::string_view(destination).substr(1)).value_or("");
    opening = "<w:hyperlink w:anchor=\"" + bookmarkName(fragment) + "\">";
  } else if (auto target = linkTarget(std::string(destination))) {
    opening = "<w:hyperlink r:id=\"" + hyperlinkRelationship(*target) + "\">";
  } else {
    return;  // the text stays, without a link
  }
  out.insert(contentStart, opening);
  out += "</w:hyperlink>";
}

// Writes one inline; containers are handed to appendRuns.
void DocxBuilder::appendInline(const md::Inline& in, RunStyle style, std::string& out) {
  using Kind = md::Inline::Kind;
  switch (in.kind) {
    case Kind::text:
      appendTextRun(out, in.text(), runProperties(style));
      break;
    case Kind::code:
      appendTextRun(out, in.text(), codeRunProperties(style));
      break;
    case Kind::emphasis:
    case Kind::strong:
    case Kind::strikethrough:
    case Kind::link:
      appendRuns(md::Inlines(&in, 1), style, out);
      break;
    case Kind::image:
      out += imageRun(std::string(in.source()), md::plainText(in.alt()), std::string(in.title()));
      break;
    case Kind::html:
      appendInlineHTML(in.text(), style, out);
      break;
    case Kind::math:
      // Office Math stands among the runs; a display formula is its own m:oMathPara.
      out += math::toOMML(math::parse(in.text()), in.displayMath() ? math::Display::Block : math::Display::Inline);
      break;
    case Kind::footnoteReference:
      out += footnoteRun(in.number());
      break;
    case Kind::softBreak:
      appendTextRun(out, " ", runProperties(style));
      break;
    case Kind::hardBreak:
      out += "<w:r><w:br/></w:r>";
      break;
  }
}

void DocxBuilder::appendInlineHTML(std::string_view html, RunStyle style, std::string& out) {
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (html.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = html[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c != prefix[i]) return false;
    }
    return true;
  };
  if (startsWithNoCase("<br")) {
    out += "<w:r><w:br/></w:r>";
  } else if (startsWithNoCase("<img")) {
    for (const std::string& source : imageSources(html)) out += imageRun(source, {}, {});
  } else if (!html.empty() && html[0] == '<') {
    // Other tags write nothing; the text between them arrives as separate inlines.
  } else {
    out += textRun(htmlText(html), runProperties(style));
  }
}

std::optional<std::string> DocxBuilder::linkTarget(const std::string& destination) const {
  if (destination.empty()) return std::nullopt;
  if (url::isAbsolute(destination)) return destination;
  if (options_.baseURL) return url::resolve(*options_.baseURL, destination);
  return std::nullopt;
}

std::string DocxBuilder::hyperlinkRelationship(const std::string& target) {
  if (auto it = hyperlinkIDs_.find(target); it != hyperlinkIDs_.end()) return it->second;
  std::string id = "rId" + std::to_string(nextRelationship_++);
  relationships_.push_back("<Relationship Id=\"" + id + "\" Type=\"" + std::string(docx::kRelationshipsNamespace) +
                           "/hyperlink\" Target=\"" + xmlEscaped(target) + "\" TargetMode=\"External\"/>");
  hyperlinkIDs_.emplace(target, id);
  return id;
}

std::string DocxBuilder::footnoteRun(int number) {
  const auto body = footnoteBodies_.find(number);
  if (body == footnoteBodies_.end()) return {};
  if (footnotesWritten_.count(number) || insideFootnote_)
    return "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:t>" + std::to_string(number) +
           "</w:t></w:r>";
  footnotesWritten_.insert(number);
  insideFootnote_ = true;
  std::string xml;
  for (const md::Block& block : body->second) appendBlock(block, 0, 0, xml);
  insideFootnote_ = false;
  const std::string id = std::to_string(footnoteXML_.size() + 1);
  footnoteXML_.push_back("<w:footnote w:id=\"" + id + "\">" + withFootnoteMark(xml) + "</w:footnote>");
  return "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"" + id +
         "\"/></w:r>";
}

}  // namespace wren

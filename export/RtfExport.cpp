/*
 * Turns a Markdown document into Rich Text by way of HTML. The document is first rendered to a
 * complete export page, with image sources resolved against its folder and some fences replaced by
 * pictures. libxml2 then parses that page into a tree, and convertPage turns the tree into a
 * title, list tables and body, which are joined into one RTF string. Each half can also be called
 * alone.
 */
#include "export/RtfExport.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <climits>

#include "export/RtfBody.h"
#include "export/RtfStyle.h"
#include "export/Url.h"
#include "highlight/PageCodeHighlighter.h"
#include "markdown/HTMLRenderer.h"
#include "markdown/PreviewStyle.h"

namespace wren::RtfExport {

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Percent-encodes what a URL reference may not hold as it is (spaces, quotes, a stray "%"),
// so that a source such as "my picture.png" still names its file.
std::string asReference(std::string_view source) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  bool fragment = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and fall under the
    // control-character test; they pass through unencoded.
    const auto c = static_cast<unsigned char>(source[i]);
    bool encode = c <= 0x20 || c == 0x7F ||
                  std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos;
    // A percent sign stays only before two hex digits: "a%20b" is kept, while "100%.png" becomes
    // "100%25.png".
    if (c == '%') encode = i + 2 >= source.size() || !isHex(source[i + 1]) || !isHex(source[i + 2]);
    // The first "#" starts the fragment and stays; later ones are encoded, so "a#b#c" gives
    // "a#b%23c".
    if (c == '#') {
      encode = fragment;
      fragment = true;
    }
    if (!encode) {
      out += static_cast<char>(c);
      continue;
    }
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// No network, no error output, and no depth limit: libxml2 otherwise stops reading at 256
// nested elements and drops the rest of the page.
constexpr int kParseOptions = static_cast<int>(HTML_PARSE_NONET) | static_cast<int>(HTML_PARSE_NOERROR) |
                              static_cast<int>(HTML_PARSE_NOWARNING) | static_cast<int>(HTML_PARSE_RECOVER) |
                              static_cast<int>(XML_PARSE_HUGE);

}  // namespace

std::string imageSource(const std::string& source, const std::optional<std::string>& documentFolder) {
  if (source.find(':') != std::string::npos || !documentFolder || documentFolder->empty() ||
      documentFolder->front() != '/')
    return source;
  const auto resolved = url::resolve(url::fileURLForDirectory(*documentFolder), asReference(source));
  // If resolving fails, the source goes back as it came, without the percent-encoding.
  return resolved ? *resolved : source;
}

std::string pageForExport(const md::Markdown& document, const std::string& title,
                          const std::optional<std::string>& documentFolder, const FencePictureRule& fencePicture) {
  md::HTMLRenderer::FenceWriter pictures;
  if (fencePicture) {
    // Capturing by reference is enough, as the renderer holding this lambda ends with the
    // function.
    pictures = [&fencePicture](std::string_view language, std::string_view code) -> std::optional<std::string> {
      const std::optional<FencePicture> picture = fencePicture(language, code);
      if (!picture) return std::nullopt;
      std::string html = "<p><img src=\"";
      // Both values sit inside double-quoted attributes, so they are escaped first.
      md::HTMLRenderer::appendEscaped(html, picture->source);
      html += "\" alt=\"";
      md::HTMLRenderer::appendEscaped(html, picture->alt);
      html += "\"></p>";
      return html;
    };
  }
  md::HTMLRenderer renderer(
      [&documentFolder](const std::string& source) { return imageSource(source, documentFolder); },
      pageCodeHighlighter(), std::move(pictures));
  const std::string body = renderer.render(document);
  return md::HTMLRenderer::page(body, title, md::PreviewStyle::exportCSS());
}

std::string htmlToRtf(std::string_view page, const LocalPictureRule& mayEmbedFile) {
  // A static local runs its initialiser once, even when several threads make the first call
  // together.
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
  // The parser takes an int length; a page of 2 GB is cut there.
  const int length = static_cast<int>(std::min<std::size_t>(page.size(), INT_MAX));
  // An empty page skips the parser; a null tree leaves `converted` empty, and the document is
  // still written.
  htmlDocPtr doc =
      length > 0 ? htmlReadMemory(page.data(), length, nullptr, "UTF-8", kParseOptions) : nullptr;
  rtf::ConvertedPage converted;
  if (doc) {
    converted = rtf::convertPage(doc, page.size(), mayEmbedFile);
    // The result owns its strings, so the tree can go before they are used.
    xmlFreeDoc(doc);
  }
  std::string out = rtf::documentStart(converted.title, converted.lists);
  out.reserve(out.size() + converted.body.size() + 4);
  out += converted.body;
  out += "\n}\n";
  return out;
}

std::string makeRtf(const md::Markdown& document, const std::string& title,
                    const std::optional<std::string>& documentFolder, const LocalPictureRule& mayEmbedFile,
                    const FencePictureRule& fencePicture) {
  // The temporary page lives until htmlToRtf returns, which keeps its string_view valid.
  return htmlToRtf(pageForExport(document, title, documentFolder, fencePicture), mayEmbedFile);
}

}  // namespace wren::RtfExport

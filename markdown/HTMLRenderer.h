#pragma once
// Renders a Markdown value to an HTML fragment, byte for byte as the preview, the Rich
// Text export and the self-test expect; and wraps a fragment into a complete page.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "markdown/HTMLSink.h"
#include "markdown/Model.h"
#include "markdown/Slugs.h"

namespace wren::md {

struct PagePart;

class HTMLRenderer {
 public:
  // Maps an image source (after safeURL) to the text written into the src attribute.
  // Called from any thread, several at once: a large document is rendered on two.
  using ImageSource = std::function<std::string(const std::string&)>;

  // A fenced block's highlighted parts: byte ranges of its code, each wrapped in a span of
  // the CSS class, in order, not overlapping, never holding a line break.
  struct CodeSpan {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    const char* cssClass = "";
  };
  // Nothing or no parts: the code is written plain. Called from any thread, several at once.
  using CodeHighlighter = std::function<std::vector<CodeSpan>(std::string_view language, std::string_view code)>;

  // A fenced block the caller writes itself (a diagram drawn as a picture): its HTML, or
  // nothing to write it as code. Called from any thread, several at once.
  using FenceWriter = std::function<std::optional<std::string>(std::string_view language, std::string_view code)>;

  explicit HTMLRenderer(ImageSource imageSource = {}, CodeHighlighter codeHighlighter = {},
                        FenceWriter fenceWriter = {});

  // The fragment: the blocks, then the footnotes section when there are footnotes.
  std::string render(const Markdown& document);
  // The same, handed to `output` in order as it is made: only a little of it is held at
  // any time.
  void render(const Markdown& document, const HTMLOutput& output);

  // Replaces & < > " by their entities; everything else is copied.
  static std::string escape(std::string_view s);
  static void appendEscaped(std::string& out, std::string_view s);

  // "#" for script and HTML-data addresses, else the address unchanged (a view of it).
  static std::string_view safeURL(std::string_view address);

  // A complete HTML page around a rendered fragment: pageStart, the fragment, pageEnd.
  static std::string page(std::string_view body, std::string_view title, std::string_view css);
  static std::string pageStart(std::string_view title, std::string_view css);
  static std::string_view pageEnd();

  // The page of a document as the preview shows it: page(render(document), ...), except
  // that a long document's top-level blocks are grouped into parts that the web view may
  // leave unlaid-out while they are far off screen (markdown/PageParts.h).
  std::string renderPage(const Markdown& document, std::string_view title, std::string_view css);
  void renderPage(const Markdown& document, std::string_view title, std::string_view css, const HTMLOutput& output);

 private:
  friend class PagePartWriter;
  friend std::string renderPagePart(const HTMLRenderer&, const Markdown&, const PagePart&);
  class Writer;
  void writeFragment(const Markdown& document, Writer& page, bool inParts);
  void writePieces(Blocks blocks, const std::vector<std::size_t>& starts, bool parts, bool parallel, Writer& page);
  ImageSource imageSource_;
  CodeHighlighter codeHighlighter_;
  FenceWriter fenceWriter_;
};

}  // namespace wren::md

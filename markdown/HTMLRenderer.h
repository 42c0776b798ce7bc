#pragma once
// Renders a Markdown value to an HTML fragment, byte for byte as the preview, the Rich
// Text export and the self-test expect; and wraps a fragment into a complete page.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "markdown/Model.h"
#include "markdown/Slugs.h"

namespace wren::md {

class HTMLRenderer {
 public:
  // Maps an image source (after safeURL) to the text written into the src attribute.
  using ImageSource = std::function<std::string(const std::string&)>;

  explicit HTMLRenderer(ImageSource imageSource = {});

  // The fragment: the blocks, then the footnotes section when there are footnotes.
  std::string render(const Markdown& document);

  // Replaces & < > " by their entities; everything else is copied.
  static std::string escape(std::string_view s);
  static void appendEscaped(std::string& out, std::string_view s);

  // "#" for script and HTML-data addresses, else the address unchanged (a view of it).
  static std::string_view safeURL(std::string_view address);

  // A complete HTML page around a rendered fragment.
  static std::string page(std::string_view body, std::string_view title, std::string_view css);

 private:
  class Writer;
  std::string renderInParallel(const Markdown& document);
  ImageSource imageSource_;
};

}  // namespace wren::md

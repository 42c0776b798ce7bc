#include "app/core/PreviewPage.h"

#include "highlight/CodeHighlightTheme.h"
#include "highlight/PageCodeHighlighter.h"
#include "markdown/PreviewStyle.h"

namespace wren {

std::string previewCSS() {
  std::string css(md::PreviewStyle::css());
  css += '\n';
  css += codeHighlightCSS();
  return css;
}

md::HTMLRenderer previewRenderer(md::HTMLRenderer::ImageSource imageSource) {
  return md::HTMLRenderer(std::move(imageSource), pageCodeHighlighter());
}

}  // namespace wren

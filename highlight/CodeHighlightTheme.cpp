#include "highlight/CodeHighlightTheme.h"

// Written into the build tree by tools/make_code_css.cpp: kCodeHighlightCSS, kLightLooks.
#include "CodeHighlightThemeData.h"

#include <iterator>

namespace wren {

static_assert(std::size(generated::kLightLooks) == kCodeStyleCount);

std::string_view codeHighlightCSS() { return generated::kCodeHighlightCSS; }

const CodeStyleLook& codeStyleLook(CodeStyle style) {
  const auto index = static_cast<std::size_t>(style);
  return generated::kLightLooks[index < kCodeStyleCount ? index : 0];
}

}  // namespace wren

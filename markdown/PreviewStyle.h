#pragma once
// The built-in style sheets of the preview page and of exported pages.

#include <string_view>

namespace wren::md::PreviewStyle {

std::string_view css();
std::string_view exportCSS();

}  // namespace wren::md::PreviewStyle

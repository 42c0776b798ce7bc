#pragma once
// The example table of the built-in self-test: input Markdown and the exact expected HTML
// (heading ids removed).

#include <span>
#include <string_view>

namespace wren::md::SelfTest {

struct Example {
  std::string_view markdown;
  std::string_view html;
};

std::span<const Example> examples();

}  // namespace wren::md::SelfTest

#pragma once
// How highlighted code looks: KSyntaxHighlighting's "GitHub Light" and "GitHub Dark" themes,
// read at build time by tools/make_code_css.cpp, so that showing colours needs no library.

#include "highlight/CodeStyle.h"

#include <cstdint>
#include <string_view>

namespace wren {

struct CodeStyleLook {
  bool hasColor = false;
  bool hasBackground = false;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeThrough = false;
  std::uint32_t color = 0;       // 0xRRGGBB
  std::uint32_t background = 0;  // 0xRRGGBB
};

// The style sheet of the hl-* classes (codeStyleClass): the light theme, and the dark one on
// screens that prefer a dark appearance (printing keeps the light one, as the page does).
// Normal text has no rule: it keeps the page's colour.
std::string_view codeHighlightCSS();

// A style in the light theme, for documents on paper (Word, Rich Text).
const CodeStyleLook& codeStyleLook(CodeStyle style);

}  // namespace wren

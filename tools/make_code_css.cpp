// Writes the colours of highlighted code, taken from KSyntaxHighlighting's "GitHub Light" and
// "GitHub Dark" themes, as a C++ header the highlight library compiles in: the style sheet of
// the hl-* classes and the light theme's table for the Word and Rich Text exports.
//
//   make_code_css OUTPUT.h

#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/Theme>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "highlight/CodeStyle.h"

namespace {

using KSyntaxHighlighting::Theme;

struct Look {
  QRgb color = 0;  // 0: the theme leaves it to the text around
  QRgb background = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeThrough = false;
};

Look lookOf(const Theme& theme, wren::CodeStyle style) {
  const auto s = static_cast<Theme::TextStyle>(style);
  return {theme.textColor(s), theme.backgroundColor(s), theme.isBold(s), theme.isItalic(s), theme.isUnderline(s),
          theme.isStrikeThrough(s)};
}

std::string hex(QRgb rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFFu));
  return text;
}

std::string decoration(const Look& look) {
  if (look.underline && look.strikeThrough) return "underline line-through";
  if (look.underline) return "underline";
  if (look.strikeThrough) return "line-through";
  return "none";
}

// One rule. `base`, for the dark rules, is the light look they override: what the light
// rule sets and the dark theme does not is set back.
std::string rule(wren::CodeStyle style, const Look& look, const Look* base) {
  std::string body;
  const auto add = [&](const std::string& property) { body += (body.empty() ? " " : "; ") + property; };
  if (look.color != 0) add("color: " + hex(look.color));
  else if (base != nullptr && base->color != 0) add("color: inherit");
  if (look.background != 0) add("background-color: " + hex(look.background));
  else if (base != nullptr && base->background != 0) add("background-color: transparent");
  if (look.bold || (base != nullptr && base->bold)) add(look.bold ? "font-weight: bold" : "font-weight: normal");
  if (look.italic || (base != nullptr && base->italic)) add(look.italic ? "font-style: italic" : "font-style: normal");
  const bool decorated = look.underline || look.strikeThrough;
  if (decorated || (base != nullptr && (base->underline || base->strikeThrough))) add("text-decoration: " + decoration(look));
  if (body.empty()) return {};
  return std::string(base != nullptr ? "  " : "") + "." + wren::codeStyleClass(style) + " {" + body + "; }\n";
}

std::string lookEntry(const Look& look) {
  std::ostringstream out;
  out << std::boolalpha << "    {" << (look.color != 0) << ", " << (look.background != 0) << ", " << look.bold << ", " << look.italic
      << ", " << look.underline << ", " << look.strikeThrough << ", 0x" << hex(look.color).substr(1) << ", 0x"
      << hex(look.background).substr(1) << "},\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_code_css OUTPUT.h\n";
    return 2;
  }
  KSyntaxHighlighting::Repository repository;
  const Theme light = repository.theme(QStringLiteral("GitHub Light"));
  const Theme dark = repository.theme(QStringLiteral("GitHub Dark"));
  if (!light.isValid() || !dark.isValid()) {
    std::cerr << "make_code_css: KSyntaxHighlighting has no GitHub Light or GitHub Dark theme\n";
    return 1;
  }

  // Normal text keeps the page's colours: no rule for it.
  std::string css;
  std::string darkRules;
  for (std::size_t i = 1; i < wren::kCodeStyleCount; ++i) {
    const auto style = static_cast<wren::CodeStyle>(i);
    const Look lightLook = lookOf(light, style);
    css += rule(style, lightLook, nullptr);
    const Look darkLook = lookOf(dark, style);
    darkRules += rule(style, darkLook, &lightLook);
  }
  css += "@media screen and (prefers-color-scheme: dark) {\n" + darkRules + "}\n";

  std::ostringstream header;
  header << "// Written by tools/make_code_css from KSyntaxHighlighting's GitHub Light and GitHub Dark\n"
            "// themes at build time.\n"
            "#pragma once\n\n"
            "#include <string_view>\n\n"
            "#include \"highlight/CodeHighlightTheme.h\"\n\n"
            "namespace wren::generated {\n\n"
            "inline constexpr std::string_view kCodeHighlightCSS = R\"css("
         << css << ")css\";\n\n"
         << "// In the order of wren::CodeStyle.\n"
            "inline constexpr CodeStyleLook kLightLooks[] = {\n";
  for (std::size_t i = 0; i < wren::kCodeStyleCount; ++i) {
    header << lookEntry(lookOf(light, static_cast<wren::CodeStyle>(i)));
  }
  header << "};\n\n}  // namespace wren::generated\n";

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << header.str();
  out.close();
  if (!out) {
    std::cerr << "make_code_css: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}

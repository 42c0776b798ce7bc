// Arguments read as text straight from the source rather than as tokens: \text{…},
// environment names, colours, lengths, delimiters.

#include "math/Parser.h"

namespace wren::math {

// The text of a braced argument (or of the one token given instead), after which the
// tokens resume; nothing when there is none or its brace never closes.
std::optional<Parser::Range> Parser::rawArgument() {
  const std::string_view s = f_.source;
  const std::uint32_t p = tokens_.skipSpace();
  if (p >= s.size()) return std::nullopt;
  if (s[p] != '{') {
    const Token t = tokens_.next();
    if (t.kind == TokenKind::Char || t.kind == TokenKind::Command) return Range{t.begin, t.end};
    tokens_.seek(t.begin);
    return std::nullopt;
  }
  int depth = 1;
  std::size_t i = p + 1;
  for (; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '{') {
      ++depth;
    } else if (s[i] == '}' && --depth == 0) {
      break;
    }
  }
  if (i >= s.size()) {
    tokens_.seek(static_cast<std::uint32_t>(s.size()));
    return std::nullopt;
  }
  tokens_.seek(static_cast<std::uint32_t>(i + 1));
  return Range{p + 1, static_cast<std::uint32_t>(i)};
}

// "[…]" right after a command: its contents, or nothing (and nothing read).
std::optional<std::string_view> Parser::bracketOption() {
  const std::uint32_t saved = tokens_.position();
  const std::uint32_t p = tokens_.skipSpace();
  const std::string_view s = f_.source;
  if (p < s.size() && s[p] == '[') {
    // Options are short ([2pt], [HTML]); a bounded look keeps stray brackets linear.
    const std::size_t close = s.substr(p, 64).find(']');
    if (close != std::string_view::npos) {
      const std::size_t at = p + close;
      tokens_.seek(static_cast<std::uint32_t>(at + 1));
      return s.substr(p + 1, at - p - 1);
    }
  }
  tokens_.seek(saved);
  return std::nullopt;
}

std::string Parser::textContent(Range r) const {
  const std::string_view s = slice(r);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      std::size_t j = i + 1;
      if (isAsciiLetter(static_cast<unsigned char>(s[j]))) {
        while (j < s.size() && isAsciiLetter(static_cast<unsigned char>(s[j]))) ++j;
        const std::string_view name = s.substr(i + 1, j - i - 1);
        if (name == "textbackslash")
          out += '\\';
        else if (name == "ldots" || name == "dots" || name == "textellipsis")
          out += "\u2026";
        else if (name == "quad")
          out += "\u2003";
        else if (name == "qquad")
          out += "\u2003\u2003";
        else if (name == "textendash")
          out += "\u2013";
        else if (name == "textemdash")
          out += "\u2014";
        else
          out += s.substr(i, j - i);  // kept as written rather than lost
        while (j < s.size() && s[j] == ' ') ++j;
        i = j;
        continue;
      }
      const char e = s[j];
      if (e == ',')
        out += "\u2009";
      else if (e == ' ' || e == '\\')
        out += ' ';
      else if (e == '{' || e == '}' || e == '$' || e == '%' || e == '&' || e == '#' || e == '_')
        out += e;
      else
        out += s.substr(i, 2);
      i = j + 1;
      continue;
    }
    if (c == '{' || c == '}' || c == '$') {
      ++i;
    } else if (c == '~') {
      out += "\u00A0";
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (out.empty() || out.back() != ' ') out += ' ';
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  // Token elements lose white space at their ends; TeX keeps it.
  if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\u00A0");
  if (!out.empty() && out.back() == ' ') out.replace(out.size() - 1, 1, "\u00A0");
  return out;
}

// The delimiter after \left, \right, \middle or \big: its text ("" for '.').
std::optional<std::string> Parser::delimiter() {
  const Token t = tokens_.next();
  const Symbol* s = nullptr;
  if (t.kind == TokenKind::Char) {
    if (t.ch == '.') return std::string();
    if (t.ch == '<') return std::string("\u27E8");
    if (t.ch == '>') return std::string("\u27E9");
    if (t.ch == '/') return std::string("/");
    s = findCharacter(t.ch);
  } else if (t.kind == TokenKind::Command) {
    s = findSymbol(t.name);
    if (s && (t.name.find("arrow") != std::string_view::npos || t.name == "backslash")) {
      return std::string(s->text);
    }
  }
  if (s && (s->kind == SymbolKind::Open || s->kind == SymbolKind::Close ||
            s->kind == SymbolKind::Fence)) {
    return std::string(s->text);
  }
  // Braces and the end keep their meaning for the groups around.
  if (t.kind == TokenKind::BeginGroup || t.kind == TokenKind::EndGroup ||
      t.kind == TokenKind::End) {
    tokens_.seek(t.begin);
  }
  return std::nullopt;
}

// "3mu", "-0.5em", "2pt" … in thousandths of an em, within ±100 em.
std::optional<std::int32_t> Parser::length(std::string_view text, std::size_t* used) const {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
  double value = 0, scale = 0;
  bool digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
      if (value > 1e6) return std::nullopt;
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::string_view unit = text.substr(i, 2);
  double em;
  if (unit == "em")
    em = 1;
  else if (unit == "ex")
    em = 0.431;
  else if (unit == "pt")
    em = 0.1;
  else if (unit == "mu")
    em = 1.0 / 18;
  else if (unit == "mm")
    em = 0.2845;
  else if (unit == "cm")
    em = 2.845;
  else if (unit == "in")
    em = 7.227;
  else if (unit == "px")
    em = 0.075;
  else
    return std::nullopt;
  if (used) *used = i + 2;
  double thousandths = sign * value * em * 1000;
  if (thousandths > 100000) thousandths = 100000;
  if (thousandths < -100000) thousandths = -100000;
  return static_cast<std::int32_t>(thousandths + (thousandths < 0 ? -0.5 : 0.5));
}

}  // namespace wren::math

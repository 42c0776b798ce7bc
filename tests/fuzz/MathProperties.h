#pragma once
// What the formula fuzz target checks, shared with the unit test that replays its saved
// inputs: any text converts to MathML and Office Math that are well-formed, not nested
// deeper than an HTML parser keeps, and no more than a constant times the input in size.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/Math.h"

namespace wren::fuzz {

struct XmlShape {
  std::size_t elements = 0;
  std::size_t depth = 0;
};

// Nothing when `xml` is one balanced element tree whose tags, attributes and character
// references are well-formed; else what is wrong. Only what the writers produce is
// accepted: no comments, processing instructions or CDATA.
inline std::optional<std::string> xmlProblem(std::string_view xml, XmlShape* shape = nullptr) {
  std::vector<std::string_view> open;
  std::size_t deepest = 0, elements = 0;
  const auto nameChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '-' || c == '_' || c == '.';
  };
  const auto reference = [&](std::size_t& i) -> bool {
    const std::size_t semicolon = xml.find(';', i);
    if (semicolon == std::string_view::npos || semicolon - i > 10) return false;
    const std::string_view r = xml.substr(i + 1, semicolon - i - 1);
    const bool named = r == "amp" || r == "lt" || r == "gt" || r == "quot" || r == "apos";
    bool numeric = r.size() > 1 && r[0] == '#';
    for (std::size_t k = 1; numeric && k < r.size(); ++k) {
      const char c = r[k];
      numeric = (k == 1 && c == 'x') || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                (c >= 'A' && c <= 'F');
    }
    i = semicolon + 1;
    return named || numeric;
  };
  std::size_t i = 0;
  bool rootClosed = false;
  while (i < xml.size()) {
    const char c = xml[i];
    if (c == '&') {
      if (!reference(i)) return "bad character reference at " + std::to_string(i);
      continue;
    }
    if (c == '>') return "stray '>' at " + std::to_string(i);
    if (c != '<') {
      if (open.empty()) return "text outside the root element at " + std::to_string(i);
      ++i;
      continue;
    }
    if (rootClosed) return "a second root element at " + std::to_string(i);
    const bool closing = i + 1 < xml.size() && xml[i + 1] == '/';
    std::size_t j = i + (closing ? 2 : 1);
    const std::size_t nameStart = j;
    while (j < xml.size() && nameChar(xml[j])) ++j;
    const std::string_view name = xml.substr(nameStart, j - nameStart);
    if (name.empty()) return "a tag without a name at " + std::to_string(i);
    if (closing) {
      if (j >= xml.size() || xml[j] != '>') return "bad end tag at " + std::to_string(i);
      if (open.empty() || open.back() != name)
        return "end tag </" + std::string(name) + "> does not match";
      open.pop_back();
      rootClosed = open.empty();
      i = j + 1;
      continue;
    }
    // Attributes: name="value" with no '<' and only well-formed references in the value.
    while (true) {
      while (j < xml.size() && xml[j] == ' ') ++j;
      if (j >= xml.size()) return "unterminated tag <" + std::string(name) + ">";
      if (xml[j] == '>' || (xml[j] == '/' && j + 1 < xml.size() && xml[j + 1] == '>')) break;
      const std::size_t attributeStart = j;
      while (j < xml.size() && nameChar(xml[j])) ++j;
      if (j == attributeStart || j + 1 >= xml.size() || xml[j] != '=' || xml[j + 1] != '"') {
        return "bad attribute in <" + std::string(name) + ">";
      }
      j += 2;
      while (j < xml.size() && xml[j] != '"') {
        if (xml[j] == '<') return "'<' in an attribute of <" + std::string(name) + ">";
        if (xml[j] == '&') {
          if (!reference(j)) return "bad reference in an attribute of <" + std::string(name) + ">";
        } else {
          ++j;
        }
      }
      if (j >= xml.size()) return "unterminated attribute in <" + std::string(name) + ">";
      ++j;
    }
    ++elements;
    if (xml[j] == '/') {
      if (open.empty()) rootClosed = true;
      i = j + 2;
      continue;
    }
    open.push_back(name);
    deepest = std::max(deepest, open.size());
    i = j + 1;
  }
  if (!open.empty()) return "<" + std::string(open.back()) + "> is never closed";
  if (!rootClosed) return "no root element";
  if (shape) *shape = {elements, deepest};
  return std::nullopt;
}

// The writers emit at most a few dozen bytes for each byte of input (a lone '|' becomes a
// 48-byte <mo>); far more would mean output growing faster than the input.
inline bool sizeIsLinear(std::size_t output, std::size_t input) {
  return output <= 64 * input + 1024;
}

// An HTML parser stops nesting elements 512 deep; the formula must stay within that.
constexpr std::size_t kMaxXmlDepth = 480;

// Nothing when every output of `input` is sound, else what is wrong with it.
inline std::optional<std::string> mathProblem(std::string_view input) {
  const math::Formula formula = math::parse(input);
  for (const auto display : {math::Display::Inline, math::Display::Block}) {
    const std::string mathml = math::toMathML(formula, display);
    XmlShape shape;
    if (auto problem = xmlProblem(mathml, &shape)) return "MathML: " + *problem;
    if (shape.depth > kMaxXmlDepth) return "MathML nested " + std::to_string(shape.depth) + " deep";
    if (!sizeIsLinear(mathml.size(), input.size()))
      return "MathML of " + std::to_string(mathml.size()) + " bytes";
    // Office Math uses the document's namespace prefixes: a wrapper stands in for it.
    const std::string omml = math::toOMML(formula, display);
    if (auto problem = xmlProblem("<w>" + omml + "</w>", &shape)) return "OMML: " + *problem;
    if (shape.depth > kMaxXmlDepth) return "OMML nested " + std::to_string(shape.depth) + " deep";
    if (!sizeIsLinear(omml.size(), input.size()))
      return "OMML of " + std::to_string(omml.size()) + " bytes";
  }
  const std::string text = math::toLinearText(formula);
  if (!sizeIsLinear(text.size(), input.size()))
    return "linear text of " + std::to_string(text.size()) + " bytes";
  if (math::hasErrors(formula) != (formula.errors > 0)) return "hasErrors disagrees with the tree";
  return std::nullopt;
}

}  // namespace wren::fuzz

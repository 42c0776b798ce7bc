/*
 * Turns parsed inline content into one string, so that a test can compare a whole tree with a
 * plain literal. render parses and hands the list to print; below that, printInlines and
 * printInline call each other down through the nested children, all appending to the same string.
 * The functions are inline because several test files may include this header.
 */
#pragma once
// Test helpers for the inline parser: a compact HTML-like printer of Inline lists (text
// escaped, raw HTML as is, formulas as <m>…</m> and display formulas as <M>…</M>), and a
// parse shortcut.

#include <string>
#include <string_view>
#include <unordered_set>

#include "markdown/Arena.h"
#include "markdown/InlineParser.h"
#include "markdown/Model.h"

namespace wren::md::testing {

// Quotes are escaped too, because the same function writes destinations and titles into quoted
// attributes.
inline void printEscaped(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

// Declared ahead because printInline needs it for children, while its own body calls printInline.
inline void printInlines(std::string& out, Inlines list);

inline void printInline(std::string& out, const Inline& i) {
  using K = Inline::Kind;
  switch (i.kind) {
    case K::text: printEscaped(out, i.text()); break;
    case K::code: out += "<code>"; printEscaped(out, i.text()); out += "</code>"; break;
    // Printed unescaped, so a tag the parser took as raw HTML reads <b>, while one it left as text
    // reads &lt;b&gt;.
    case K::html: out += i.text(); break;
    case K::math:
      out += i.displayMath() ? "<M>" : "<m>";
      printEscaped(out, i.text());
      out += i.displayMath() ? "</M>" : "</m>";
      break;
    case K::emphasis: out += "<em>"; printInlines(out, i.children()); out += "</em>"; break;
    case K::strong: out += "<strong>"; printInlines(out, i.children()); out += "</strong>"; break;
    case K::strikethrough: out += "<del>"; printInlines(out, i.children()); out += "</del>"; break;
    case K::link:
      out += "<a href=\"";
      printEscaped(out, i.destination());
      out += "\"";
      // An empty title prints nothing, so a test cannot tell it from a title that is absent.
      if (!i.title().empty()) {
        out += " title=\"";
        printEscaped(out, i.title());
        out += "\"";
      }
      out += ">";
      printInlines(out, i.children());
      out += "</a>";
      break;
    case K::image:
      out += "<img src=\"";
      printEscaped(out, i.destination());
      out += "\" alt=\"";
      printInlines(out, i.children());  // inlines shown as they are, to see their structure
      out += "\"";
      if (!i.title().empty()) {
        out += " title=\"";
        printEscaped(out, i.title());
        out += "\"";
      }
      out += " />";
      break;
    // Shows the number the parser gave the note, not the label in the source.
    case K::footnoteReference: out += "[^" + std::to_string(i.number()) + "]"; break;
    case K::softBreak: out += "\n"; break;
    // The line break follows the tag, so a hard break differs from a soft one only by the <br />.
    case K::hardBreak: out += "<br />\n"; break;
  }
}

inline void printInlines(std::string& out, Inlines list) {
  for (const Inline& i : list) printInline(out, i);
}

inline std::string print(Inlines list) {
  std::string out;
  printInlines(out, list);
  return out;
}

// Parses `input` with a fresh parser and prints the result.
inline std::string render(std::string_view input, const ReferenceMap& references = {},
                          std::unordered_set<std::string> footnotes = {}) {
  InlineParser parser(references, std::move(footnotes));
  // The arena has to live until print has walked the list; the returned string owns its characters
  // and does not depend on it.
  Arena arena;
  return print(parser.parse(input, arena));
}

// Both are C strings, which end at the first zero byte when turned into a view, so an input with a
// zero byte inside has to call render directly with an explicit length.
struct RenderCase {
  const char* input;
  const char* expected;
};

}  // namespace wren::md::testing

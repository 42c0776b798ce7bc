#pragma once
// What the Rich Text export reads from libxml2's HTML tree: element kinds, attributes,
// classes and alignment.

#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace wren::rtf {

enum class Tag : std::uint8_t {
  other,    // unknown elements: their content flows on
  skipped,  // head, script, style...: nothing of them shows
  block,    // div, section...: a paragraph boundary and nothing else
  center,
  p,
  heading,
  blockquote,
  ul,
  ol,
  li,
  pre,
  hr,
  br,
  img,
  input,
  a,
  bold,
  italic,
  strike,
  underline,
  code,
  keyboard,
  sup,
  sub,
  mark,
  small,
  table,
  tableSection,  // thead, tbody, tfoot
  tr,
  cell,  // td, th
  caption,
  dl,
  dt,
  dd,
  details,
  summary,
  math,  // MathML: written as the formula's linear text
};

Tag tagOf(const xmlNode* element);

inline std::string_view nameOf(const xmlNode* n) {
  return n->name ? std::string_view(reinterpret_cast<const char*>(n->name)) : std::string_view();
}

inline bool isElement(const xmlNode* n, std::string_view name) {
  return n && n->type == XML_ELEMENT_NODE && nameOf(n) == name;
}

// An attribute's value; empty when absent.
std::string_view attribute(const xmlNode* element, std::string_view name);
bool hasAttribute(const xmlNode* element, std::string_view name);
bool hasClass(const xmlNode* element, std::string_view name);

// The alignment an align attribute or a text-align style asks for: 'l', 'c', 'r', 'j', or 0.
char alignmentOf(const xmlNode* element);

// The first child or next sibling that is an element, or null.
const xmlNode* firstElementChild(const xmlNode* n);
const xmlNode* nextElement(const xmlNode* n);

bool isCheckbox(const xmlNode* n);
// A task item: its checkbox comes first, directly or in its first paragraph.
bool startsWithCheckbox(const xmlNode* item);
// Whether the element before this one is a list item.
bool followsItem(const xmlNode* item);
// Whether any text inside an element holds a tab.
bool containsTab(const xmlNode* element);
// The text of the page's title element.
std::string titleOf(const xmlDoc* page);
// A number attribute's value, or `fallback` when it holds no number.
long numberAttribute(std::string_view text, long fallback);

}  // namespace wren::rtf

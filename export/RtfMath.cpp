/*
 * Finds the LaTeX source inside a <math> element, parses it and turns it into linear text, noting
 * whether the formula stands as a block.
 */
#include "export/RtfMath.h"

#include "export/RtfHtml.h"
#include "math/Math.h"

namespace wren::rtf {

namespace {

// The first <annotation encoding="application/x-tex"> below `math`, walked without
// recursion; or null.
const xmlNode* texAnnotation(const xmlNode* math) {
  const xmlNode* node = math->children;
  while (node != nullptr && node != math) {
    if (isElement(node, "annotation") && attribute(node, "encoding") == "application/x-tex") return node;
    // Down first, then on to the next sibling, climbing where there is none. Climbing back to
    // `math` ends the walk.
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
      continue;
    }
    while (node != math && node->next == nullptr) node = node->parent;
    if (node != math) node = node->next;
  }
  return nullptr;
}

}  // namespace

std::optional<FormulaText> formulaText(const xmlNode* math) {
  const xmlNode* annotation = texAnnotation(math);
  if (annotation == nullptr) return std::nullopt;
  std::string latex;
  // The source may be split over several text and CDATA nodes, so the pieces are joined in order;
  // other nodes, such as comments, are left out.
  for (const xmlNode* c = annotation->children; c != nullptr; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content != nullptr)
      latex += reinterpret_cast<const char*>(c->content);
  return FormulaText{math::toLinearText(math::parse(latex)), attribute(math, "display") == "block"};
}

}  // namespace wren::rtf

/*
 * Parses an SVG, replaces its drop shadow filters by simpler primitives, marks its white space as
 * preserved and writes it out again. The shadows are collected first and expanded afterwards,
 * because each expansion inserts new siblings and frees the old node. Input that cannot be parsed
 * or written out comes back as it was.
 */
#include "diagram/SvgForLibrsvg.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <vector>

namespace wren {

namespace {

struct DocumentDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

const xmlChar* name(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The fallback is for a missing attribute only: one that is present but empty gives "". libxml2
// hands out a copy, which is freed here.
std::string attribute(xmlNode* node, const char* key, const char* otherwise) {
  xmlChar* value = xmlGetProp(node, name(key));
  if (value == nullptr) return otherwise;
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// Inserts right before the given node, so successive calls with the same node end up in the order
// of the calls. The tree owns the new node.
xmlNode* primitive(xmlNode* before, const char* element, std::initializer_list<std::pair<const char*, std::string>> attributes) {
  xmlNode* node = xmlNewNode(before->ns, name(element));
  for (const auto& [key, value] : attributes) xmlSetProp(node, name(key), name(value.c_str()));
  xmlAddPrevSibling(before, node);
  return node;
}

// What a primitive works on: its `in`, else the result of the one before it, else the shape.
std::string inputOf(xmlNode* node) {
  if (xmlHasProp(node, name("in")) != nullptr) return attribute(node, "in", "");
  xmlNode* before = node->prev;
  while (before != nullptr && before->type != XML_ELEMENT_NODE) before = before->prev;
  if (before == nullptr) return "SourceGraphic";
  // The expansion names its input twice, with new primitives in between, so relying on "the one
  // before" would no longer work and an unnamed neighbour needs a name. Repeated names do no harm
  // within a filter, as a reference takes the nearest earlier result.
  if (xmlHasProp(before, name("result")) == nullptr) xmlSetProp(before, name("result"), name("wren-shadow-source"));
  return attribute(before, "result", "");
}

// The steps a drop shadow stands for: the shape's alpha blurred and moved, filled with the
// shadow's colour, and the shape itself over it.
void expandDropShadow(xmlNode* shadow) {
  const std::string in = inputOf(shadow);
  const std::string result = attribute(shadow, "result", "");
  // Other inputs are blurred with their colours, but the composite below uses only the alpha of
  // the blurred layer, so the shadow has the flood's colour either way.
  primitive(shadow, "feGaussianBlur", {{"in", in == "SourceGraphic" ? "SourceAlpha" : in},
                                       {"stdDeviation", attribute(shadow, "stdDeviation", "2")},
                                       {"result", "wren-shadow-blur"}});
  primitive(shadow, "feOffset", {{"in", "wren-shadow-blur"},
                                 {"dx", attribute(shadow, "dx", "2")},
                                 {"dy", attribute(shadow, "dy", "2")},
                                 {"result", "wren-shadow-offset"}});
  primitive(shadow, "feFlood", {{"flood-color", attribute(shadow, "flood-color", "black")},
                                {"flood-opacity", attribute(shadow, "flood-opacity", "1")},
                                {"result", "wren-shadow-colour"}});
  primitive(shadow, "feComposite", {{"in", "wren-shadow-colour"},
                                    {"in2", "wren-shadow-offset"},
                                    {"operator", "in"},
                                    {"result", "wren-shadow"}});
  xmlNode* merge = primitive(shadow, "feMerge", {});
  // Later primitives that refer to the shadow by its result now find the merge. Without a name,
  // the next primitive still takes the merge as the one before it.
  if (!result.empty()) xmlSetProp(merge, name("result"), name(result.c_str()));
  // Merge nodes are painted in order, so the shadow comes first and the input lands on top.
  for (const std::string& layer : {std::string("wren-shadow"), in}) {
    xmlNode* node = xmlNewChild(merge, shadow->ns, name("feMergeNode"), nullptr);
    xmlSetProp(node, name("in"), name(layer.c_str()));
  }
  // Unlinked before it is freed, and only after all its attributes were read. The caller's pointer
  // is dead from here on.
  xmlUnlinkNode(shadow);
  xmlFreeNode(shadow);
}

void collectDropShadows(xmlNode* node, std::vector<xmlNode*>& found) {
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    // A match is not searched further, so no collected node lies inside another that gets freed
    // first.
    if (xmlStrcmp(child->name, name("feDropShadow")) == 0) found.push_back(child);
    else collectDropShadows(child, found);
  }
}

}  // namespace

std::string svgForLibrsvg(std::string_view svg) {
  // The parser takes the length as an int.
  if (svg.size() > static_cast<std::size_t>(INT_MAX)) return std::string(svg);
  std::unique_ptr<xmlDoc, DocumentDeleter> doc(
      xmlReadMemory(svg.data(), static_cast<int>(svg.size()), nullptr, "UTF-8",
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (root == nullptr) return std::string(svg);
  std::vector<xmlNode*> shadows;
  collectDropShadows(root, shadows);
  for (xmlNode* shadow : shadows) expandDropShadow(shadow);
  // As the page keeps it: the space between two runs of a label belongs to the second run.
  xmlNodeSetSpacePreserve(root, 1);
  xmlChar* text = nullptr;
  int size = 0;
  // The buffer is allocated by libxml2 and has to go back through xmlFree.
  xmlDocDumpMemoryEnc(doc.get(), &text, &size, "UTF-8");
  if (text == nullptr) return std::string(svg);
  std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
  xmlFree(text);
  return out;
}

}  // namespace wren

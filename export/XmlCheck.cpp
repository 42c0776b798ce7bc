/*
 * Parses XML held in memory with libxml2, then either says why it is not well-formed or reads out
 * its text. Both public functions go through parse, whose owning pointer is null on failure.
 * documentText hands the root element to collectText, which appends to a single string as it
 * walks. Elements are recognised by namespace URI and local name, so the prefix a document chooses
 * does not matter.
 */
#include "export/XmlCheck.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cstring>
#include <memory>

namespace wren {

namespace {

constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kMathNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/math";

struct DocDeleter {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// Parses without network, entity substitution or DTD loading; silences libxml2's own
// reporting so the caller decides what to print.
std::unique_ptr<xmlDoc, DocDeleter> parse(std::string_view bytes, std::string* error) {
  // xmlReadMemory takes its length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > INT_MAX) {
    if (error) *error = "document too large";
    return nullptr;
  }
  // libxml2 keeps the last error between calls; clearing it stops an earlier parse's message from
  // describing this one.
  xmlResetLastError();
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc && error) {
    const xmlError* last = xmlGetLastError();
    // The message usually ends in a line feed, which is trimmed so that the line number can follow
    // on the same line.
    std::string message = last && last->message ? last->message : "unknown parser error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    if (last) message += " (line " + std::to_string(last->line) + ")";
    *error = message;
  }
  return std::unique_ptr<xmlDoc, DocDeleter>(doc);
}

bool isWord(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
         kWordNamespace == reinterpret_cast<const char*>(node->ns->href) &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool isMathText(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
         kMathNamespace == reinterpret_cast<const char*>(node->ns->href) &&
         std::strcmp(reinterpret_cast<const char*>(node->name), "t") == 0;
}

// Walks the tree without recursion, so deep documents cannot exhaust the stack.
void collectText(xmlNode* root, std::string& out) {
  xmlNode* node = root;
  while (true) {
    bool descend = node->type == XML_ELEMENT_NODE;
    if (isWord(node, "t") || isMathText(node)) {
      for (xmlNode* c = node->children; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
          out += reinterpret_cast<const char*>(c->content);
      // The text was just taken from the direct children, so the walk need not enter them. Text
      // outside w:t and m:t, such as indentation, adds nothing.
      descend = false;
    } else if (isWord(node, "tab")) {
      out += '\t';
    } else if (isWord(node, "br") || isWord(node, "cr")) {
      out += '\n';
    }
    if (descend && node->children) {
      node = node->children;
      continue;
    }
    // The node is done: close it and every ancestor that has no further sibling.
    while (true) {
      // This runs on leaving a node, after its children, so a paragraph's line feed follows its
      // text: runs "a", w:tab, "b" in one w:p give "a", a tab, "b" and a line feed. An empty
      // paragraph still gives its line feed.
      if (isWord(node, "p")) out += '\n';
      // Tested before the sibling and parent steps, so the walk ends at the root and never climbs
      // to the document node.
      if (node == root) return;
      if (node->next) {
        node = node->next;
        break;
      }
      node = node->parent;
    }
  }
}

}  // namespace

std::optional<std::string> xmlWellFormednessError(std::string_view bytes) {
  std::string error;
  if (parse(bytes, &error)) return std::nullopt;
  return error;
}

std::optional<std::string> documentText(std::string_view documentXML) {
  auto doc = parse(documentXML, nullptr);
  if (!doc) return std::nullopt;
  std::string text;
  if (xmlNode* root = xmlDocGetRootElement(doc.get())) collectText(root, text);
  return text;
}

}  // namespace wren

#pragma once
// Office Math read back with libxml2 (so the test also proves it well-formed, namespaces
// and all) and written as a compact skeleton a case table can compare:
//   f(num("a") den("b"))    elements by local name, runs as their quoted text
//   p"sin"  n"if"  #FF0000"x"   runs with m:sty p, with m:nor, in a colour
//   nary{chr=∑ limLoc=undOvr}(…)   property elements as their settings

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>

namespace wren::math::testing {

inline constexpr std::string_view kOfficeMathNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/math";
inline constexpr std::string_view kWordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

namespace detail {

inline std::string name(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

inline std::string attribute(const xmlNode* n, const char* local) {
  for (const xmlAttr* a = n->properties; a; a = a->next) {
    if (name(reinterpret_cast<const xmlNode*>(a)) == local && a->children && a->children->content) {
      return reinterpret_cast<const char*>(a->children->content);
    }
  }
  return "";
}

inline std::string text(const xmlNode* n) {
  std::string out;
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE && c->content) out += reinterpret_cast<const char*>(c->content);
  }
  return out;
}

inline bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "chr=∑ limLoc=undOvr" for the children of a property element.
inline std::string settings(const xmlNode* properties) {
  std::string out;
  for (const xmlNode* q = properties->children; q; q = q->next) {
    if (q->type != XML_ELEMENT_NODE) continue;
    if (!out.empty()) out += ' ';
    if (name(q) != "mcs") {
      out += name(q) + "=" + attribute(q, "val");
      continue;
    }
    // Matrix columns: "2center" for each group, comma-separated.
    out += "mcs=";
    for (const xmlNode* mc = q->children; mc; mc = mc->next) {
      for (const xmlNode* mcPr = mc->children; mcPr; mcPr = mcPr->next) {
        std::string count, jc;
        for (const xmlNode* s = mcPr->children; s; s = s->next) {
          if (s->type == XML_ELEMENT_NODE && name(s) == "count") count = attribute(s, "val");
          if (s->type == XML_ELEMENT_NODE && name(s) == "mcJc") jc = attribute(s, "val");
        }
        out += count + jc + ",";
      }
    }
    out.pop_back();
  }
  return out;
}

// Depth here is that of the small formulas in the tables, never of the fuzzed ones.
inline void skeleton(const xmlNode* n, std::string& out) {
  bool first = true;
  for (const xmlNode* c = n; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (!first) out += ' ';
    first = false;
    const std::string local = name(c);
    const bool math =
        c->ns && c->ns->href && reinterpret_cast<const char*>(c->ns->href) == kOfficeMathNamespace;
    if (!math) {
      out += "?" + local;
      continue;
    }
    if (local == "r") {
      std::string prefix, t;
      for (const xmlNode* p = c->children; p; p = p->next) {
        if (p->type != XML_ELEMENT_NODE) continue;
        const std::string pn = name(p);
        if (pn == "rPr") {
          for (const xmlNode* q = p->children; q; q = q->next) {
            if (q->type != XML_ELEMENT_NODE) continue;
            if (name(q) == "sty") prefix += attribute(q, "val");
            if (name(q) == "nor") prefix += "n";
            if (name(q) == "color") prefix += "#" + attribute(q, "val");
          }
        } else if (pn == "t") {
          t += text(p);
        }
      }
      out += prefix + "\"" + t + "\"";
      continue;
    }
    out += local;
    const xmlNode* content = c->children;
    while (content && content->type != XML_ELEMENT_NODE) content = content->next;
    // Properties attach to the element's name; contents go in parentheses.
    if (content && endsWith(name(content), "Pr")) {
      out += "{" + settings(content) + "}";
      content = content->next;
    }
    std::string inner;
    if (content) skeleton(content, inner);
    out += "(" + inner + ")";
  }
}

}  // namespace detail

// The skeleton of an OMML fragment, or nothing when it is not well-formed XML.
inline std::optional<std::string> ommlSkeleton(const std::string& omml) {
  const std::string document = "<w:document xmlns:m=\"" + std::string(kOfficeMathNamespace) +
                               "\" xmlns:w=\"" + std::string(kWordNamespace) + "\">" + omml +
                               "</w:document>";
  xmlDoc* doc =
      xmlReadMemory(document.data(), static_cast<int>(document.size()), "omml.xml", "UTF-8",
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (!doc) return std::nullopt;
  std::string out;
  detail::skeleton(xmlDocGetRootElement(doc)->children, out);
  xmlFreeDoc(doc);
  return out;
}

}  // namespace wren::math::testing

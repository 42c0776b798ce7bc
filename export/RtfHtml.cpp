/*
 * Answers questions about a parsed HTML tree: which kind an element is, what its attributes,
 * classes and alignment say, and which elements stand beside it. Kinds come from a sorted name
 * table; the other answers come from following libxml2's linked nodes. The functions keep no state
 * and leave the tree as it is. The views that attribute() and nameOf() return point into the
 * tree's own strings, so they hold only while the tree lives unchanged.
 */
#include "export/RtfHtml.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

namespace wren::rtf {

namespace {

using Entry = std::pair<std::string_view, Tag>;

// Sorted by name, for a binary search.
constexpr auto kTags = std::to_array<Entry>({
    {"a", Tag::a},
    {"address", Tag::block},
    {"article", Tag::block},
    {"aside", Tag::block},
    {"b", Tag::bold},
    {"blockquote", Tag::blockquote},
    {"body", Tag::block},
    {"br", Tag::br},
    {"caption", Tag::caption},
    {"center", Tag::center},
    {"cite", Tag::italic},
    {"code", Tag::code},
    {"col", Tag::skipped},
    {"colgroup", Tag::skipped},
    {"dd", Tag::dd},
    {"del", Tag::strike},
    {"details", Tag::details},
    {"dfn", Tag::italic},
    {"dir", Tag::ul},
    {"div", Tag::block},
    {"dl", Tag::dl},
    {"dt", Tag::dt},
    {"em", Tag::italic},
    {"fieldset", Tag::block},
    {"figcaption", Tag::block},
    {"figure", Tag::block},
    {"footer", Tag::block},
    {"form", Tag::block},
    {"h1", Tag::heading},
    {"h2", Tag::heading},
    {"h3", Tag::heading},
    {"h4", Tag::heading},
    {"h5", Tag::heading},
    {"h6", Tag::heading},
    {"head", Tag::skipped},
    {"header", Tag::block},
    {"hgroup", Tag::block},
    {"hr", Tag::hr},
    {"html", Tag::block},
    {"i", Tag::italic},
    {"iframe", Tag::skipped},
    {"img", Tag::img},
    {"input", Tag::input},
    {"ins", Tag::underline},
    {"kbd", Tag::keyboard},
    {"legend", Tag::block},
    {"li", Tag::li},
    {"main", Tag::block},
    {"mark", Tag::mark},
    {"math", Tag::math},
    {"menu", Tag::ul},
    {"nav", Tag::block},
    {"noscript", Tag::skipped},
    {"object", Tag::skipped},
    {"ol", Tag::ol},
    {"p", Tag::p},
    {"pre", Tag::pre},
    {"s", Tag::strike},
    {"samp", Tag::code},
    {"script", Tag::skipped},
    {"section", Tag::block},
    {"small", Tag::small},
    {"strike", Tag::strike},
    {"strong", Tag::bold},
    {"style", Tag::skipped},
    {"sub", Tag::sub},
    {"summary", Tag::summary},
    {"sup", Tag::sup},
    {"svg", Tag::skipped},
    {"table", Tag::table},
    {"tbody", Tag::tableSection},
    {"td", Tag::cell},
    {"template", Tag::skipped},
    {"tfoot", Tag::tableSection},
    {"th", Tag::cell},
    {"thead", Tag::tableSection},
    {"title", Tag::skipped},
    {"tr", Tag::tr},
    {"tt", Tag::code},
    {"u", Tag::underline},
    {"ul", Tag::ul},
    {"var", Tag::italic},
});

// tagOf() finds nothing reliably in an unsorted table, so an entry put in the wrong place stops
// the build here.
static_assert(std::is_sorted(kTags.begin(), kTags.end(),
                             [](const Entry& a, const Entry& b) { return a.first < b.first; }));

// ASCII only and independent of the locale; 32 is the distance from 'A' (65) to 'a' (97).
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Trailing semicolons go as well as blanks, so "center ;" becomes "center".
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == ';'))
    s.remove_suffix(1);
  return s;
}

// "start" and "end" count as left and right whatever the direction of the text. 0 means that the
// value names no alignment, and alignmentOf() then looks further.
char alignmentNamed(std::string_view value) {
  value = trimmed(value);
  if (equalsIgnoringCase(value, "left") || equalsIgnoringCase(value, "start")) return 'l';
  if (equalsIgnoringCase(value, "center")) return 'c';
  if (equalsIgnoringCase(value, "right") || equalsIgnoringCase(value, "end")) return 'r';
  if (equalsIgnoringCase(value, "justify")) return 'j';
  return 0;
}

}  // namespace

Tag tagOf(const xmlNode* element) {
  // The parser gives names in lower case.
  const std::string_view name = nameOf(element);
  // The search gives the first entry not less than the name, which on a miss is a neighbour: "bdo"
  // lands on "blockquote". Hence the second comparison below.
  const auto it = std::lower_bound(kTags.begin(), kTags.end(), name,
                                   [](const Entry& e, std::string_view n) { return e.first < n; });
  return it != kTags.end() && it->first == name ? it->second : Tag::other;
}

std::string_view attribute(const xmlNode* element, std::string_view name) {
  for (const xmlAttr* a = element->properties; a; a = a->next) {
    if (!a->name || reinterpret_cast<const char*>(a->name) != name) continue;
    const xmlNode* value = a->children;
    if (value && value->type == XML_TEXT_NODE && value->content)
      return reinterpret_cast<const char*>(value->content);
    // An attribute without a text value looks the same as an absent one here; hasAttribute() tells
    // them apart.
    return {};
  }
  return {};
}

// Looks at the name alone, so it also finds attributes written without a value, such as a bare
// "checked".
bool hasAttribute(const xmlNode* element, std::string_view name) {
  for (const xmlAttr* a = element->properties; a; a = a->next)
    if (a->name && reinterpret_cast<const char*>(a->name) == name) return true;
  return false;
}

bool hasClass(const xmlNode* element, std::string_view name) {
  std::string_view classes = attribute(element, "class");
  while (!classes.empty()) {
    const std::size_t space = classes.find_first_of(" \t\n");
    // For the last class `space` is npos, and substr() then takes all that is left. Two blanks in
    // a row give an empty piece, which matches no real class name.
    if (classes.substr(0, space) == name) return true;
    if (space == std::string_view::npos) break;
    classes.remove_prefix(space + 1);
  }
  return false;
}

char alignmentOf(const xmlNode* element) {
  std::string_view style = attribute(element, "style");
  // A value that names no alignment does not end the search: "text-align: inherit; text-align:
  // right" gives 0 for the first match and 'r' for the second.
  for (std::size_t at = style.find("text-align"); at != std::string_view::npos;
       at = style.find("text-align", at + 1)) {
    std::string_view rest = style.substr(at + 10);
    // Cut at the semicolon first, so that the colon found next belongs to this declaration and not
    // to a later one.
    rest = rest.substr(0, rest.find(';'));
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) continue;
    if (const char a = alignmentNamed(rest.substr(colon + 1))) return a;
  }
  // The style goes before the align attribute, which counts only when no text-align gave a result.
  return alignmentNamed(attribute(element, "align"));
}

const xmlNode* firstElementChild(const xmlNode* n) {
  const xmlNode* c = n->children;
  while (c && c->type != XML_ELEMENT_NODE) c = c->next;
  return c;
}

const xmlNode* nextElement(const xmlNode* n) {
  const xmlNode* c = n->next;
  while (c && c->type != XML_ELEMENT_NODE) c = c->next;
  return c;
}

long numberAttribute(std::string_view text, long fallback) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  long value = 0;
  // from_chars stops at the first character that is no digit, so "12px" gives 12. Text without
  // leading digits, a plus sign or a number too large for long gives the fallback.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() ? value : fallback;
}

bool isCheckbox(const xmlNode* n) {
  // Null is allowed, because startsWithCheckbox() passes on what firstElementChild() found, and an
  // item may hold no elements.
  return n && n->type == XML_ELEMENT_NODE && tagOf(n) == Tag::input && attribute(n, "type") == "checkbox";
}

bool startsWithCheckbox(const xmlNode* item) {
  const xmlNode* first = firstElementChild(item);
  if (first && tagOf(first) == Tag::p) first = firstElementChild(first);
  return isCheckbox(first);
}

// Walks the subtree in document order without recursion, so deep nesting costs no stack.
bool containsTab(const xmlNode* element) {
  const xmlNode* n = element->children;
  while (n) {
    if (n->type == XML_TEXT_NODE && n->content &&
        std::strchr(reinterpret_cast<const char*>(n->content), '\t'))
      return true;
    // Go down first. Without children, the loop below climbs to the nearest ancestor that has a
    // next sibling, stopping at `element` so that the walk never leaves the subtree.
    if (n->type == XML_ELEMENT_NODE && n->children) {
      n = n->children;
      continue;
    }
    while (n && n != element && !n->next) n = n->parent;
    if (!n || n == element) break;
    n = n->next;
  }
  return false;
}

bool followsItem(const xmlNode* item) {
  // White space between two items is a text node of its own, so the nearest sibling is often not
  // an element.
  const xmlNode* n = item->prev;
  while (n && n->type != XML_ELEMENT_NODE) n = n->prev;
  return isElement(n, "li");
}

std::string titleOf(const xmlDoc* page) {
  const xmlNode* root = xmlDocGetRootElement(page);
  // Only a head directly below the root and a title directly inside it count, so the title of an
  // inline svg is not taken. An empty document has no root and gives an empty title.
  for (const xmlNode* head = root ? firstElementChild(root) : nullptr; head; head = nextElement(head)) {
    if (!isElement(head, "head")) continue;
    for (const xmlNode* t = firstElementChild(head); t; t = nextElement(t)) {
      if (!isElement(t, "title")) continue;
      // libxml2 allocates this text for the caller: it is copied into the string first and then
      // released with xmlFree.
      xmlChar* text = xmlNodeGetContent(t);
      std::string title = text ? reinterpret_cast<const char*>(text) : "";
      xmlFree(text);
      return title;
    }
  }
  return {};
}

}  // namespace wren::rtf

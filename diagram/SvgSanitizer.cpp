/*
 * Rebuilds an SVG from a parsed tree, writing only the elements and attributes it knows. Nothing
 * is edited in place: the tree is walked once, and whatever is not on a list, or goes over a
 * limit, is not copied to the output. Ids and the references to them get the same prefix, so that
 * links within one diagram still hold, and CSS goes through the cleaner. On the way the size,
 * title, description and kind are read off the root for the caller.
 */
#include "diagram/SvgSanitizer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>

#include "diagram/CssCleaner.h"

namespace wren {

namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";

// Sorted, for binary search.
constexpr std::array<std::string_view, 37> kElements = {
    "a", "circle", "clipPath", "defs", "desc", "ellipse", "feBlend", "feColorMatrix", "feComposite",
    "feDropShadow", "feFlood", "feGaussianBlur", "feMerge", "feMergeNode", "feMorphology", "feOffset",
    "filter", "g", "line", "linearGradient", "marker", "mask", "path", "pattern", "polygon", "polyline",
    "radialGradient", "rect", "stop", "style", "svg", "symbol", "text", "textPath", "title", "tspan", "use"};

// Also searched by halves, so a new name must go in at its place in byte order, where "-" comes
// before capitals and capitals before small letters: "clip-rule", "clipPathUnits", "color". The
// array's size has to match the entries, since a larger one would add empty names at the end and
// break the order.
constexpr std::array<std::string_view, 105> kAttributes = {
    "alignment-baseline", "aria-describedby", "aria-hidden", "aria-label", "aria-labelledby",
    "aria-roledescription", "baseline-shift", "class", "clip-path", "clip-rule", "clipPathUnits", "color",
    "cx", "cy", "d", "display", "dominant-baseline", "dx", "dy", "fill", "fill-opacity", "fill-rule",
    "filter", "filterUnits", "flood-color", "flood-opacity", "font-family", "font-size", "font-style",
    "font-variant", "font-weight", "fr", "fx", "fy", "gradientTransform", "gradientUnits", "height", "href",
    "id", "in", "in2", "k1", "k2", "k3", "k4", "lengthAdjust", "letter-spacing", "marker-end", "marker-mid",
    "marker-start", "markerHeight", "markerUnits", "markerWidth", "mask", "maskContentUnits", "maskUnits",
    "mode", "offset", "opacity", "operator", "orient", "overflow", "paint-order", "pathLength",
    "patternContentUnits", "patternTransform", "patternUnits", "points", "preserveAspectRatio",
    "primitiveUnits", "r", "radius", "refX", "refY", "result", "role", "rotate", "rx", "ry",
    "shape-rendering", "spreadMethod", "stdDeviation", "stop-color", "stop-opacity", "stroke",
    "stroke-dasharray", "stroke-dashoffset", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit",
    "stroke-opacity", "stroke-width", "style", "text-anchor", "text-decoration", "textLength", "transform",
    "transform-origin", "type", "values", "vector-effect", "viewBox", "visibility", "width", "word-spacing",
};
// (x, y, x1 ... are checked apart: short names that need no table.)

// Attributes whose value may be a reference url(#id) to an element of the diagram.
constexpr std::array<std::string_view, 8> kReferenceAttributes = {
    "clip-path", "fill", "filter", "marker-end", "marker-mid", "marker-start", "mask", "stroke"};

// Elements whose text is content: everywhere else text is only white space between tags.
constexpr std::array<std::string_view, 6> kTextElements = {"desc", "style", "text", "textPath", "title", "tspan"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& sorted, std::string_view name) {
  return std::binary_search(sorted.begin(), sorted.end(), name);
}

// A plain scan for the short lists, which need no order.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string_view nameOf(const xmlChar* name) { return reinterpret_cast<const char*>(name); }

// Compares the address the prefix stands for, so it makes no difference which prefix the document
// uses.
bool inNamespace(const xmlNs* ns, std::string_view uri) {
  return ns != nullptr && ns->href != nullptr && nameOf(ns->href) == uri;
}

bool coordinateName(std::string_view name) {
  return name == "x" || name == "y" || name == "x1" || name == "y1" || name == "x2" || name == "y2";
}

bool dataName(std::string_view name) {
  // Size 5 is the bare "data-". The length limit counts the prefix too.
  if (!name.starts_with("data-") || name.size() == 5 || name.size() > 64) return false;
  for (char c : name.substr(5))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

// The needle must already be in lower case, as only the text is folded, and only its ASCII
// letters: "URL(" is found by "url(".
bool containsNoCase(std::string_view text, std::string_view lowerNeedle) {
  if (text.size() < lowerNeedle.size()) return false;
  for (std::size_t i = 0; i + lowerNeedle.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < lowerNeedle.size() && same; ++k) {
      char c = text[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == lowerNeedle[k];
    }
    if (same) return true;
  }
  return false;
}

// The text of an attribute or element: its text children only, so entity references are
// never expanded.
std::string textOf(const xmlNode* first) {
  std::string text;
  for (const xmlNode* n = first; n != nullptr; n = n->next)
    if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content != nullptr)
      text += nameOf(n->content);
  return text;
}

// A parser turns a raw line break or tab in an attribute into a space, and a raw carriage return
// anywhere into a newline, so these are written as references where they would be lost. Single
// quotes can stay because attributes are written in double quotes.
void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\r': out += "&#13;"; break;
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      default: out += c;
    }
  }
}

// Gives the shortest text that reads back as the same number, with a point whatever the locale.
// The buffer has room for the longest double.
void appendNumber(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// The four numbers of a viewBox, or nothing.
std::optional<std::array<double, 4>> viewBoxOf(std::string_view text) {
  std::array<double, 4> numbers{};
  std::size_t i = 0;
  for (double& number : numbers) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t' || text[i] == '\n')) ++i;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), number);
    // from_chars also reads "nan" and "inf". The negated range test refuses both, since
    // comparisons with NaN are false.
    if (result.ec != std::errc() || !(number > -1e7 && number < 1e7)) return std::nullopt;
    // Goes on behind the number just read: "0 0 512.5,300" gives 0, 0, 512.5 and 300. Text after
    // the fourth number is not looked at.
    i = static_cast<std::size_t>(result.ptr - text.data());
  }
  return numbers;
}

// Collects the output and the element count for a single document, so each document needs a new
// one. It keeps a view of the prefix and a reference to the limits, and both must outlive it.
class Writer {
 public:
  Writer(std::string_view prefix, const SvgLimits& limits) : prefix_(prefix), limits_(limits) {}

  SanitizedSvg result;

  void root(const xmlNode* svg) {
    // Reads the root's facts before anything is written, because the start tag of the root already
    // needs the size.
    for (const xmlAttr* a = svg->properties; a != nullptr; a = a->next) {
      if (a->ns != nullptr) continue;
      const std::string_view name = nameOf(a->name);
      if (name == "viewBox") {
        // A box without a positive width and height is not taken as a size.
        if (const auto box = viewBoxOf(textOf(a->children)); box && (*box)[2] > 0 && (*box)[3] > 0) {
          result.width = (*box)[2];
          result.height = (*box)[3];
        }
      } else if (name == "aria-roledescription") {
        result.roleDescription = textOf(a->children).substr(0, 100);
      }
    }
    for (const xmlNode* child = svg->children; child != nullptr; child = child->next) {
      if (child->type != XML_ELEMENT_NODE || !inNamespace(child->ns, kSvgNamespace)) continue;
      const std::string_view name = nameOf(child->name);
      // Only direct children of the root count, and the first one with text wins. Titles deeper
      // down are written as content but do not name the picture.
      if (name == "title" && result.title.empty()) result.title = textOf(child->children).substr(0, 1000);
      if (name == "desc" && result.description.empty()) result.description = textOf(child->children).substr(0, 4000);
    }
    element(svg, 0, true);
  }

 private:
  void element(const xmlNode* node, std::size_t depth, bool isRoot) {
    // Past a limit, further elements are skipped with their content, while those already open are
    // still closed, so the output stays well formed. Only elements that get written are counted.
    if (depth >= limits_.maxDepth || elements_ >= limits_.maxElements) return;
    if (!inNamespace(node->ns, kSvgNamespace)) return;
    const std::string_view name = nameOf(node->name);
    // Returning here drops the whole subtree, not just the tag. An svg element inside another goes
    // the same way.
    if (!contains(kElements, name) || (name == "svg" && !isRoot)) return;
    ++elements_;
    out() += '<';
    out() += name;
    if (isRoot) {
      out() += " xmlns=\"http://www.w3.org/2000/svg\"";
      if (result.width > 0) {
        out() += " width=\"";
        appendNumber(out(), result.width);
        out() += "\" height=\"";
        appendNumber(out(), result.height);
        out() += '"';
      }
    }
    for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) attribute(name, a, isRoot);
    out() += '>';
    // Taken right after the start tag, to tell at the end whether any content was written.
    const std::size_t contentStart = out().size();
    const bool text = listed(kTextElements, name);
    if (name == "style") {
      // The sheet may be spread over several text nodes, so it is joined and cleaned as a whole.
      // One over the limit is left out, and an empty style element remains.
      const std::string sheet = textOf(node->children);
      if (sheet.size() <= limits_.maxText) appendEscaped(out(), css::cleanStyleSheet(sheet, prefix_), false);
    } else {
      for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
          element(child, depth + 1, false);
        } else if (text && (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
                   child->content != nullptr) {
          const std::string_view piece = nameOf(child->content);
          // The limit holds for each run of text by itself, not for their sum.
          if (piece.size() <= limits_.maxText) appendEscaped(out(), piece, false);
        }
        // Comments, processing instructions and entity references are left out.
      }
    }
    // Nothing followed the start tag, so its last character is overwritten: "<g>" becomes "<g/>".
    if (out().size() == contentStart) {
      out().back() = '/';
      out() += '>';
    } else {
      out() += "</";
      out() += name;
      out() += '>';
    }
  }

  void attribute(std::string_view element, const xmlAttr* a, bool isRoot) {
    std::string_view name = nameOf(a->name);
    if (a->ns != nullptr) {
      // xlink:href is href; xml:space and the rest of other namespaces go.
      if (!(inNamespace(a->ns, kXlinkNamespace) && name == "href")) return;
    }
    if (isRoot && (name == "width" || name == "height" || name == "style")) return;  // sized by its viewBox
    if (!contains(kAttributes, name) && !coordinateName(name) && !dataName(name)) return;
    const std::string value = textOf(a->children);
    // Too long a value costs the whole attribute, as a value cut short could mean something else.
    if (value.size() > limits_.maxAttributeValue) return;
    std::string clean;
    if (name == "id") {
      if (!css::isSafeId(value)) return;
      clean = css::prefixedId(value, prefix_);
    } else if (name == "href") {
      // On other elements a link is dropped, whatever it points to.
      if (element != "use" && element != "a" && element != "textPath" && element != "linearGradient" &&
          element != "radialGradient" && element != "pattern" && element != "filter")
        return;
      // Only a link within the diagram is kept: "#" and at least one character that makes a safe
      // id.
      if (value.size() < 2 || value.front() != '#' || !css::isSafeId(value.substr(1))) return;
      // Prefixed by the same call as the id itself, so the link still meets its target.
      clean = "#" + css::prefixedId(value.substr(1), prefix_);
    } else if (name == "aria-labelledby" || name == "aria-describedby") {
      std::size_t from = 0;
      while (from < value.size()) {
        // The value is a list of ids parted by spaces. Empty pieces are skipped, so two spaces in
        // a row come out as one, and a single unsafe id drops the whole attribute.
        std::size_t end = value.find(' ', from);
        if (end == std::string::npos) end = value.size();
        const std::string_view id = std::string_view(value).substr(from, end - from);
        if (!id.empty()) {
          if (!css::isSafeId(id)) return;
          if (!clean.empty()) clean += ' ';
          clean += css::prefixedId(id, prefix_);
        }
        from = end + 1;
      }
    } else if (name == "style") {
      clean = css::cleanDeclarations(value, prefix_);
    } else if (listed(kReferenceAttributes, name) && containsNoCase(value, "url(")) {
      // Reached only when the value has a reference in it. A plain colour such as "red" takes the
      // last branch and is kept as it is.
      clean = css::cleanValue(value, prefix_);
    } else {
      // An attribute that is not on the reference list has no use for url(), so it is dropped
      // rather than repaired.
      if (containsNoCase(value, "url(") || containsNoCase(value, "javascript:")) return;
      clean = value;
    }
    // Covers both a value that was empty from the start and one of which cleaning left nothing.
    if (clean.empty()) return;
    out() += ' ';
    // The local name, without a prefix: xlink:href is written as href, since the output declares
    // no xlink namespace.
    out() += name;
    out() += "=\"";
    appendEscaped(out(), clean, true);
    out() += '"';
  }

  std::string& out() { return result.svg; }

  std::string_view prefix_;
  const SvgLimits& limits_;
  std::size_t elements_ = 0;
};

struct DocumentDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

std::optional<SanitizedSvg> sanitizeSvg(std::string_view svg, std::string_view idPrefix, const SvgLimits& limits) {
  // The parser takes the length as an int, so the last test guards the cast below even if the
  // caller's limit is larger.
  if (svg.empty() || svg.size() > limits.maxInput || svg.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  // libxml2 wants to be initialised before several threads use it. A static local is set once, and
  // other threads wait until that is done.
  static const bool initialized = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialized;
  // No entity substitution, no DTD loaded, nothing from the network; no messages on stderr.
  std::unique_ptr<xmlDoc, DocumentDeleter> doc(
      xmlReadMemory(svg.data(), static_cast<int>(svg.size()), nullptr, "UTF-8",
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
  if (!doc) return std::nullopt;
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  // A root with the right name but another namespace, or none, is refused, since every element
  // would be dropped anyway.
  if (root == nullptr || !inNamespace(root->ns, kSvgNamespace) || nameOf(root->name) != "svg") return std::nullopt;
  Writer writer(idPrefix, limits);
  writer.root(root);
  return std::move(writer.result);
}

}  // namespace wren

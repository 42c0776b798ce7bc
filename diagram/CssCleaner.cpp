/*
 * Filters CSS by building a new text from the parts that pass its checks; a part that fails is
 * left out. A style sheet loses its comments first, then cleanRules walks it rule by rule, calling
 * itself for @media and handing declaration blocks to cleanDeclarations, which also serves style
 * attributes directly. Values end in safeValue, which checks function names and adds the prefix to
 * url(#id). The id prefix is passed down through these steps, so that selectors and references are
 * judged by the same one.
 */
#include "diagram/CssCleaner.h"

#include <array>
#include <optional>
#include <vector>

namespace wren::css {

namespace {

// The style sheet itself is level 0, so four @media blocks may stand inside one another; a fifth
// is dropped with its content.
constexpr std::size_t kMaxNesting = 4;  // @media inside @media ...

bool isIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// ASCII only and independent of the locale, which is enough for the names compared here.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The text without comments. Strings are kept as they are.
std::string withoutComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      out += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      // A comment that is never closed swallows the rest of the text.
      if (end == std::string_view::npos) break;
      // This is the closing slash; the loop's own increment steps past it.
      i = end + 1;
      out += ' ';
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    out += c;
  }
  return out;
}

// The first of `stops` at `from` or after that is outside strings, parentheses and brackets;
// npos when there is none.
std::size_t findOutside(std::string_view text, std::size_t from, std::string_view stops) {
  // One depth counter serves both parentheses and brackets. A closing one met at depth 0 is not
  // counted and may itself be the stop, which is how safeValue finds the end of url( by starting
  // just after it. An unclosed quote or parenthesis hides everything behind it, and the result is
  // npos.
  char quote = 0;
  int depth = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    } else if (depth == 0 && stops.find(c) != std::string_view::npos) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The end of the block whose "{" is at `open`: the index of its "}", or npos.
std::size_t blockEnd(std::string_view text, std::size_t open) {
  // text[open] must be the "{", which brings the depth to 1. In "{a{}b}" with open at 0 the depth
  // goes 1, 2, 1, 0 and the result is 5, the last brace. Braces inside strings or parentheses are
  // not counted, because findOutside passes over them.
  int depth = 0;
  for (std::size_t i = open; i < text.size();) {
    const std::size_t at = findOutside(text, i, "{}");
    if (at == std::string_view::npos) return at;
    depth += text[at] == '{' ? 1 : -1;
    if (depth == 0) return at;
    i = at + 1;
  }
  return std::string_view::npos;
}

// Functions that only compute a colour, a length, a shape or a transform.
bool harmlessFunction(std::string_view name) {
  // Compared exactly, so the caller must pass the name in lower case. The array's size has to
  // follow the list: a smaller size does not compile, and a larger one leaves empty entries that
  // would match an empty name.
  static constexpr std::array<std::string_view, 52> kNames = {
      "rgb", "rgba", "hsl", "hsla", "hwb", "lab", "lch", "oklab", "oklch", "color", "calc", "min", "max",
      "clamp", "var", "translate", "translatex", "translatey", "translate3d", "scale", "scalex", "scaley",
      "scale3d", "rotate", "rotatex", "rotatey", "rotatez", "rotate3d", "skew", "skewx", "skewy", "matrix",
      "matrix3d", "perspective", "cubic-bezier", "steps", "drop-shadow", "blur", "brightness", "contrast",
      "grayscale", "hue-rotate", "invert", "opacity", "saturate", "sepia", "linear-gradient", "radial-gradient",
      "repeating-linear-gradient", "repeating-radial-gradient", "conic-gradient", "color-mix"};
  for (std::string_view known : kNames)
    if (known == name) return true;
  return false;
}

// The value with its url(#id) references prefixed, or nothing when it may not stay.
std::optional<std::string> safeValue(std::string_view value, std::string_view prefix) {
  // A backslash refuses the whole value, even inside a string, since an escape can spell a name
  // differently: "\75rl(" means "url(" to a CSS parser but would not be recognised below.
  if (value.find('\\') != std::string_view::npos || value.find('@') != std::string_view::npos) return std::nullopt;
  std::string out;
  std::size_t i = 0;
  while (i < value.size()) {
    const std::size_t open = value.find('(', i);
    if (open == std::string_view::npos) {
      out += value.substr(i);
      break;
    }
    // The function's name is read backwards from its parenthesis, but never before i, where the
    // text not yet copied begins.
    std::size_t start = open;
    while (start > i && isIdentChar(value[start - 1])) --start;
    std::string name;
    for (std::size_t k = start; k < open; ++k) name += lower(value[k]);
    if (name == "url") {
      const std::size_t close = findOutside(value, open + 1, ")");
      if (close == std::string_view::npos) return std::nullopt;
      std::string_view target = trim(value.substr(open + 1, close - open - 1));
      if (target.size() >= 2 && (target.front() == '"' || target.front() == '\'') && target.back() == target.front())
        target = target.substr(1, target.size() - 2);
      // The target must be "#" and at least one valid id character. With the prefix "d1", url(
      // "#arrow" ) loses its spaces and quotes here and comes out as url(#d1-arrow); a target that
      // is a file or an address refuses the value.
      if (target.size() < 2 || target.front() != '#' || !isSafeId(target.substr(1))) return std::nullopt;
      out += value.substr(i, start - i);
      out += "url(#";
      out += prefixedId(target.substr(1), prefix);
      out += ')';
      i = close + 1;
      continue;
    }
    // A parenthesis without a name groups (calc's inner terms); any other name must be known.
    if (!name.empty() && !harmlessFunction(name)) return std::nullopt;
    // Copies only as far as the parenthesis, so the arguments are searched in the next rounds: in
    // "calc(1px + foo(2))" calc passes, then foo is met and the whole value is refused.
    out += value.substr(i, open + 1 - i);
    i = open + 1;
  }
  return out;
}

// Custom properties such as "--x" pass, as hyphens count as identifier characters; a name with an
// escape or a space inside does not.
bool safePropertyName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!isIdentChar(c)) return false;
  return true;
}

// Each selector of the list starts at an element of the diagram: "#<prefixed id>".
bool scopedSelectors(std::string_view selectors, std::string_view prefix) {
  if (selectors.find('\\') != std::string_view::npos) return false;
  // One bad selector refuses the list. With the prefix "d1", "#d1-a:hover, #d1-b .c" passes and
  // "#d1-a, body" does not; an empty entry, as after a trailing comma, fails too. Commas inside
  // parentheses, as in :is(), do not split.
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = findOutside(selectors, from, ",");
    const std::string_view one = trim(selectors.substr(from, comma == std::string_view::npos ? comma : comma - from));
    if (one.size() < 2 || one.front() != '#') return false;
    std::size_t end = 1;  // the id ends where the selector goes on: "#a:hover", "#a .b"
    while (end < one.size() && isIdentChar(one[end])) ++end;
    if (!one.substr(1, end - 1).starts_with(prefix)) return false;
    if (comma == std::string_view::npos) return true;
    from = comma + 1;
  }
}

void cleanRules(std::string_view text, std::string_view prefix, std::size_t nesting, std::string& out);

// A @keyframes block: its keyframe selectors (from, to, percentages) and their declarations.
void cleanKeyframes(std::string_view text, std::string_view prefix, std::string& out) {
  // Works like cleanRules without at-rules. A block that is never closed ends the walk, and the
  // keyframes already written to out stay.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = findOutside(text, i, "{");
    if (open == std::string_view::npos) return;
    const std::size_t close = blockEnd(text, open);
    if (close == std::string_view::npos) return;
    const std::string_view selector = trim(text.substr(i, open - i));
    bool plain = !selector.empty();
    for (char c : selector) plain = plain && (isIdentChar(c) || c == '%' || c == '.' || c == ',' || c == ' ');
    const std::string declarations = cleanDeclarations(text.substr(open + 1, close - open - 1), prefix);
    // A keyframe goes when none of its declarations is left, or when its selector holds other
    // characters than "0%, 50.5%" or "from" needs.
    if (plain && !declarations.empty()) {
      out += selector;
      out += '{';
      out += declarations;
      out += '}';
    }
    i = close + 1;
  }
}

void cleanRules(std::string_view text, std::string_view prefix, std::size_t nesting, std::string& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Stopping at ";" and "}" too keeps a statement without a block from becoming part of the next
    // rule's prelude.
    const std::size_t stop = findOutside(text, i, "{;}");
    if (stop == std::string_view::npos) return;
    if (text[stop] != '{') {  // a statement without a block (@import ...;) or a stray "}"
      i = stop + 1;
      continue;
    }
    const std::size_t close = blockEnd(text, stop);
    if (close == std::string_view::npos) return;
    const std::string_view prelude = trim(text.substr(i, stop - i));
    const std::string_view body = text.substr(stop + 1, close - stop - 1);
    // Moved on before the checks, so that each "continue" below drops just this rule and goes on
    // with the next one.
    i = close + 1;
    if (prelude.starts_with('@')) {
      std::size_t nameEnd = 1;
      while (nameEnd < prelude.size() && isIdentChar(prelude[nameEnd])) ++nameEnd;
      std::string name;
      // At-rule names ignore case in CSS, so "@MEDIA" has to be compared as "media"; the prelude
      // itself is written out as it came.
      for (char c : prelude.substr(1, nameEnd - 1)) name += lower(c);
      const std::string_view rest = prelude.substr(nameEnd);
      const bool plainRest = rest.find('\\') == std::string_view::npos && rest.find('(') == std::string_view::npos;
      const bool mediaRest = rest.find('\\') == std::string_view::npos && rest.find("url") == std::string_view::npos &&
                             rest.find("URL") == std::string_view::npos;
      if ((name == "keyframes" || name == "-webkit-keyframes") && plainRest) {
        // Collected apart, and written even when empty, unlike the @media case below.
        std::string inner;
        cleanKeyframes(body, prefix, inner);
        out += prelude;
        out += '{';
        out += inner;
        out += '}';
      } else if (name == "media" && mediaRest && nesting < kMaxNesting) {
        std::string inner;
        cleanRules(body, prefix, nesting + 1, inner);
        if (!inner.empty()) {
          out += prelude;
          out += '{';
          out += inner;
          out += '}';
        }
      }
      continue;  // every other at-rule goes: @import, @font-face, @namespace, ...
    }
    // The selectors are copied unchanged, not given the prefix, so they must carry it already.
    if (!scopedSelectors(prelude, prefix)) continue;
    const std::string declarations = cleanDeclarations(body, prefix);
    if (declarations.empty()) continue;
    out += prelude;
    out += '{';
    out += declarations;
    out += '}';
  }
}

}  // namespace

// The allowed characters hold no quote, space or parenthesis, so an accepted id cannot end the
// url(#...) that safeValue writes around it.
bool isSafeId(std::string_view id) {
  if (id.empty() || id.size() > 256) return false;
  for (char c : id)
    if (!isIdentChar(c) && c != '.' && c != ':') return false;
  return true;
}

// Applying it twice changes nothing: with the prefix "d1", "a" becomes "d1-a" and then stays. An
// empty prefix leaves the id as it is.
std::string prefixedId(std::string_view id, std::string_view prefix) {
  if (id.starts_with(prefix)) return std::string(id);
  std::string out(prefix);
  out += '-';
  out += id;
  return out;
}

// A value without a parenthesis, such as "none", comes back trimmed. Of the rest only one that
// starts with "url(" goes on to safeValue, so "rgb(1,2,3)" gives an empty string, the same result
// as a refused reference.
std::string cleanValue(std::string_view value, std::string_view idPrefix) {
  const std::string_view v = trim(value);
  if (v.find('(') == std::string_view::npos) return std::string(v);
  if (!v.starts_with("url(")) return {};
  return safeValue(v, idPrefix).value_or(std::string());
}

std::string cleanDeclarations(std::string_view text, std::string_view idPrefix) {
  const std::string plain = withoutComments(text);
  // Views into plain, which has to live as long as the loop.
  const std::string_view all = plain;
  std::string out;
  std::size_t i = 0;
  while (i < all.size()) {
    // A ";" inside quotes or parentheses does not end a declaration, so "url(data:a;b)" is judged,
    // and refused, as one value.
    std::size_t end = findOutside(all, i, ";");
    if (end == std::string_view::npos) end = all.size();
    const std::string_view declaration = all.substr(i, end - i);
    i = end + 1;
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trim(declaration.substr(0, colon));
    if (!safePropertyName(name)) continue;
    // A refused value costs only its own declaration: with the prefix "d1",
    // "fill:red;x:foo(1);stroke:url(#a)" becomes "fill:red;stroke:url(#d1-a);".
    const std::optional<std::string> value = safeValue(trim(declaration.substr(colon + 1)), idPrefix);
    if (!value || value->empty()) continue;
    out += name;
    out += ':';
    out += *value;
    out += ';';
  }
  return out;
}

std::string cleanStyleSheet(std::string_view text, std::string_view idPrefix) {
  std::string out;
  // cleanRules holds views into the temporary string, which lives until this call has returned;
  // out receives copies.
  cleanRules(withoutComments(text), idPrefix, 0, out);
  return out;
}

}  // namespace wren::css

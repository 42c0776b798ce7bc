// Mathematics in running text, as GitHub writes it: "$…$" and "$`…`$" for a formula in
// the line, "$$…$$" for a display formula. What lies between the delimiters is LaTeX,
// taken as it stands: no emphasis, escapes or references are read inside.

#include "markdown/ByteClasses.h"
#include "markdown/InlineParserImpl.h"

namespace wren::md {

namespace {

bool isSpaceOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// LaTeX has no use for a backtick, while Markdown starts a code span with one: a formula
// ends before any, so that "$10 and `$x$`" keeps its code span (code wins, as it does over
// every other inline but raw HTML and autolinks).
constexpr char kCodeMark = '`';

// The closing "$" of an in-line formula opened at `open`, or npos. The search ends at the
// first unescaped "$" after the opener: were it to go on past a "$" that cannot close,
// "$5 and $10 and $x$" would make one formula of the prices. A backslash keeps the byte
// after it in the formula ("\$" is a dollar sign in LaTeX too).
std::size_t inlineCloser(std::string_view s, std::size_t open) {
  for (std::size_t j = open + 1; j < s.size(); ++j) {
    if (s[j] == '\\') {
      ++j;
      continue;
    }
    if (s[j] == kCodeMark) return std::string_view::npos;
    if (s[j] != '$') continue;
    const bool single = j + 1 >= s.size() || s[j + 1] != '$';
    const bool closes = single && !isSpaceOrLineEnd(s[j - 1]) && (j + 1 >= s.size() || !isDigit(s[j + 1]));
    return closes ? j : std::string_view::npos;
  }
  return std::string_view::npos;
}

// The first byte of the "$$" that closes a display formula opened at `open`, or npos. A
// single "$" inside belongs to the formula (\text{$x$} may hold one).
std::size_t displayCloser(std::string_view s, std::size_t open) {
  for (std::size_t j = open + 2; j + 1 < s.size(); ++j) {
    if (s[j] == '\\') {
      ++j;
      continue;
    }
    if (s[j] == kCodeMark) return std::string_view::npos;
    if (s[j] == '$' && s[j + 1] == '$') return j;
  }
  return std::string_view::npos;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpaceOrLineEnd(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpaceOrLineEnd(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

void InlineParser::Impl::appendMath(std::string_view latex, bool display) {
  const NodeId node = append(INode::Kind::math);
  nodes[node].start = static_cast<std::uint32_t>(latex.data() - subject.data());
  nodes[node].length = static_cast<std::uint32_t>(latex.size());
  nodes[node].number = display ? 1 : 0;
}

void InlineParser::Impl::parseDollar() {
  const std::size_t start = pos;
  std::size_t run = 0;
  while (start + run < subject.size() && subject[start + run] == '$') ++run;
  pos = start + run;
  if (run == 2) {
    const std::size_t closer = displayCloser(subject, start);
    const std::string_view latex =
        closer == std::string_view::npos ? std::string_view() : trimmed(subject.substr(start + 2, closer - start - 2));
    if (!latex.empty()) {
      appendMath(latex, true);
      pos = closer + 2;
      return;
    }
  } else if (run == 1 && pos < subject.size() && subject[pos] == '`') {
    // "$`…`$": the formula is what a code span there would hold.
    std::size_t ticks = pos;
    while (ticks < subject.size() && subject[ticks] == '`') ++ticks;
    const std::size_t length = ticks - pos;
    const std::size_t closer = findBacktickCloser(ticks, length);
    if (closer != std::string_view::npos && closer + length < subject.size() && subject[closer + length] == '$') {
      const std::string_view latex = trimmed(subject.substr(ticks, closer - ticks));
      if (!latex.empty()) {
        appendMath(latex, false);
        pos = closer + length + 1;
        return;
      }
    }
  } else if (run == 1 && pos < subject.size() && !isSpaceOrLineEnd(subject[pos])) {
    const std::size_t closer = inlineCloser(subject, start);
    if (closer != std::string_view::npos) {
      appendMath(subject.substr(start + 1, closer - start - 1), false);
      pos = closer + 1;
      return;
    }
  }
  appendText(start, run);  // a price, a lone sign, or a run of three or more: text
}

}  // namespace wren::md

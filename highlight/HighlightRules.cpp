/*
 * Holds the table of Markdown highlighting rules and finds one rule's matches in a text. Each rule
 * pairs a regular expression with a scan function, and findMatches chooses between them. The table
 * is built, and its patterns compiled, on the first call of highlightRules and shared from then
 * on. Its order matters: a later rule is meant to win where two set the same attribute.
 */
#include "highlight/HighlightRules.h"

#include <climits>
#include <cstdint>
#include <stdexcept>

namespace wren::highlight {

namespace {

Attributes colored(ColorRole color) { return {.color = color}; }
Attributes colored(ColorRole color, FontVariant font) { return {.color = color, .font = font}; }
// The colour stays empty, so emphasis inside a block quote keeps the quote's colour and changes
// only the font.
Attributes withFont(FontVariant font) { return {.font = font}; }

std::shared_ptr<const icu::RegexPattern> compile(std::u16string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  icu::UnicodeString source(false, pattern.data(), static_cast<int32_t>(pattern.size()));
  // Multiline mode lets ^ and $ match at every line. \z still means the end of the whole text,
  // which is how an unclosed fence runs to the end.
  std::shared_ptr<const icu::RegexPattern> compiled(
      icu::RegexPattern::compile(source, UREGEX_MULTILINE, parseError, status));
  // The patterns are constants; failing to compile one is a build fault, not bad input.
  if (U_FAILURE(status) || !compiled) throw std::logic_error("highlight pattern does not compile");
  return compiled;
}

std::vector<Rule> buildRules() {
  using enum ColorRole;
  // Lookarounds keep neighbouring characters out of a match: for "- item" only the "-" is
  // coloured. The math rule refuses a closing dollar sign before a digit, so "$5-$6" stays plain.
  // The fence rule's \1 repeats the opening marker, so three tildes do not close a fence opened
  // with four.
  std::vector<Rule> rules = {
      {u"ATX heading line", uR"(^ {0,3}#{1,6}(?:[ \t].*)?$)", 0,
       colored(systemIndigoColor, FontVariant::bold), scanAtxHeadings},
      {u"setext underline", uR"(^ {0,3}(?:=+|-+)[ \t]*$)", 0, colored(systemIndigoColor),
       scanSetextUnderlines},
      {u"block-quote line", uR"(^ {0,3}>.*$)", 0, colored(secondaryLabelColor), scanBlockQuotes},
      {u"list marker", uR"(^[ \t]*(?:[-*+]|\d{1,9}[.)])(?=[ \t]))", 0,
       colored(systemOrangeColor, FontVariant::bold), scanListMarkers},
      {u"emphasis with asterisks", uR"((?<![*\w])\*(?![*\s])[^*\n]+?(?<![\s*])\*(?![*\w]))", 0,
       withFont(FontVariant::italic), scanAsteriskEmphasis},
      {u"emphasis with underscores", uR"((?<![_\w])_(?![_\s])[^_\n]+?(?<![\s_])_(?![_\w]))", 0,
       withFont(FontVariant::italic), scanUnderscoreEmphasis},
      {u"strong emphasis", uR"(\*\*(?!\s)[^\n]+?(?<!\s)\*\*|__(?!\s)[^\n]+?(?<!\s)__)", 0,
       withFont(FontVariant::bold), scanStrongEmphasis},
      {u"strikethrough", uR"(~~[^~\n]+~~)", 0, {.strikethroughStyle = 1}, scanStrikethrough},
      {u"links, images and autolinks",
       uR"(!?\[[^\]\n]*\]\([^)\n]*\)|!?\[[^\]\n]*\]\[[^\]\n]*\]|<https?://[^>\s]+>)", 0,
       colored(linkColor), scanLinks},
      {u"link reference definition", uR"(^ {0,3}\[[^\]\n]+\]:.*$)", 0, colored(linkColor),
       scanReferenceDefinitions},
      {u"HTML tags and comments", uR"(<\/?[A-Za-z][^>\n]*>|<!--[\s\S]*?-->)", 0,
       colored(systemTealColor), scanHtml},
      // Before code spans, so that a "$" inside one shows as code: code wins in the engine too.
      {u"math", uR"((?<!\\)\$\$[^$]+\$\$|(?<!\\)\$(?![$\s])[^$\n]+?(?<![\s\\])\$(?!\d))", 0,
       colored(systemPinkColor), scanMath},
      {u"code span", uR"(`[^`\n]+`)", 0, colored(systemPinkColor), scanCodeSpans},
      // Everything inside a fence goes back to the base font, whatever the rules above set.
      {u"fenced code block", uR"(^ {0,3}(`{3,}|~{3,})[^\n]*\n[\s\S]*?(?:^ {0,3}\1[ \t]*$|\z))", 0,
       colored(secondaryLabelColor, FontVariant::base), scanFencedCode},
  };
  // regex is unset until this loop, and findRegexMatches uses it unchecked, so each rule has to
  // pass through here.
  for (Rule& rule : rules) rule.regex = compile(rule.pattern);
  return rules;
}

Matches findRegexMatches(const Rule& rule, Text text) {
  Matches matches;
  // ICU counts positions in int32_t, so a longer text gets no matches instead of a truncated
  // length.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return matches;
  UErrorCode status = U_ZERO_ERROR;
  // This borrows the characters without copying them, and the matcher refers to this object in
  // turn. It is declared before the matcher so that it is destroyed after it.
  icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
  std::unique_ptr<icu::RegexMatcher> matcher(rule.regex->matcher(input, status));
  if (U_FAILURE(status)) return matches;
  // No stack limit: this is the reference result, however deep the backtracking goes.
  matcher->setStackLimit(0, status);
  while (U_SUCCESS(status) && matcher->find(status)) {
    int32_t begin = matcher->start(rule.group, status);
    int32_t end = matcher->end(rule.group, status);
    // ICU reports -1 for a group that took no part in the match. After an error, the loop
    // condition ends the search and the matches found so far are returned.
    if (U_FAILURE(status) || begin < 0) continue;
    matches.push_back({static_cast<std::size_t>(begin), static_cast<std::size_t>(end)});
  }
  return matches;
}

}  // namespace

const std::vector<Rule>& highlightRules() {
  // Initialisation of a local static is thread-safe; if buildRules throws, the next call tries
  // again.
  static const std::vector<Rule> rules = buildRules();
  return rules;
}

}  // namespace wren::highlight

namespace wren::highlight {

Matches findMatches(const Rule& rule, Text text, MatchEngine engine) {
  // A rule without a scan function uses its regular expression whichever engine was asked for.
  if (engine == MatchEngine::regex || rule.scan == nullptr) return findRegexMatches(rule, text);
  Matches matches;
  rule.scan(text, matches);
  return matches;
}

}  // namespace wren::highlight

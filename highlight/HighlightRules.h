#pragma once
// The ordered highlighting rules. Each rule carries its exact regular expression (ICU
// syntax, compiled with anchors matching lines) and a scanner that finds the same matches
// in linear time; the regular expressions stay the reference the scanners are tested
// against and can still be used for highlighting (MatchEngine::regex).

#include "highlight/Attributes.h"
#include "highlight/RuleScanners.h"

#include <unicode/regex.h>

#include <memory>
#include <string_view>
#include <vector>

namespace wren::highlight {

struct Rule {
  std::u16string_view name;
  std::u16string_view pattern;
  int group = 0;  // the capture group whose range receives the attributes
  Attributes attributes;
  void (*scan)(Text, Matches&) = nullptr;
  std::shared_ptr<const icu::RegexPattern> regex;
};

// The process-wide rule list, in the order the rules are applied; built once, thread-safe.
const std::vector<Rule>& highlightRules();

}  // namespace wren::highlight

namespace wren {

enum class MatchEngine {
  scanner,  // linear-time scanners (the default)
  regex,    // the regular-expression engine; slow on some adversarial texts
};

namespace highlight {

// All non-overlapping matches of `rule` in `text`, leftmost first, as ranges of the rule's
// capture group (matches where the group did not take part are left out).
Matches findMatches(const Rule& rule, Text text, MatchEngine engine);

}  // namespace highlight
}  // namespace wren

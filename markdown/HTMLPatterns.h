#pragma once
// HTML block start and end conditions, and the tag pieces shared with inline raw HTML.
//
// The conditions are defined by ICU regular expressions (the strings below). Matching
// runs on bytes with hand-written matchers that give exactly the result of those
// expressions (tests/markdown/html_patterns_test.cpp compares them on generated input);
// ICU itself is used only where case folding of non-ASCII text could matter.
// All matchers take raw UTF-8 bytes; an invalid sequence behaves like U+FFFD.

#include <cstddef>
#include <string_view>

namespace wren::md::html {

// Pattern pieces, in ICU syntax.
extern const char* const kTagName;
extern const char* const kAttribute;
extern const char* const kOpenTag;
extern const char* const kClosingTag;

// Block start patterns by kind 1-7 (index 0 is a placeholder), compiled case-insensitive.
extern const char* const kBlockStartPatterns[8];
// Block end patterns by kind 1-5 (index 0 is a placeholder), compiled case-insensitive.
extern const char* const kBlockEndPatterns[6];

// True when the start pattern of `kind` (1-7) matches `rest`, the line from its first
// non-space byte (which is '<' for any match) to its end.
bool matchesHTMLBlockStart(int kind, std::string_view rest);

// The first kind 1-7 (1-6 without `withKind7`) whose start pattern matches `rest`, or 0.
int htmlBlockStartKind(std::string_view rest, bool withKind7 = true);

// True when the end pattern of `kind` (1-5) is found anywhere in `line`.
bool matchesHTMLBlockEnd(int kind, std::string_view line);

// Length in bytes of the open tag (`kOpenTag`) at the very start of `s`, or 0 when there
// is none. `caseInsensitive` selects the case-insensitive reading of the letter classes
// (which then also admit U+017F and U+212A, as ICU's case closure does).
std::size_t matchOpenTag(std::string_view s, bool caseInsensitive);

// Length in bytes of the closing tag (`kClosingTag`) at the very start of `s`, or 0.
std::size_t matchClosingTag(std::string_view s, bool caseInsensitive);

}  // namespace wren::md::html

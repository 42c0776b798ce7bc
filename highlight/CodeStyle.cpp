/*
 * Maps a highlighting style to its CSS class name through a table indexed by the style's number.
 */
#include "highlight/CodeStyle.h"

#include <array>

namespace wren {

namespace {

// The order must follow CodeStyle: a name inserted here alone shifts the class of each later
// style. A list that is too short still compiles and leaves null pointers at its end.
constexpr std::array<const char*, kCodeStyleCount> kClasses = {
    "hl-normal",          "hl-keyword",       "hl-function",     "hl-variable",
    "hl-control-flow",    "hl-operator",      "hl-built-in",     "hl-extension",
    "hl-preprocessor",    "hl-attribute",     "hl-char",         "hl-special-char",
    "hl-string",          "hl-verbatim-string", "hl-special-string", "hl-import",
    "hl-data-type",       "hl-dec-val",       "hl-base-n",       "hl-float",
    "hl-constant",        "hl-comment",       "hl-documentation", "hl-annotation",
    "hl-comment-var",     "hl-region-marker", "hl-information",  "hl-warning",
    "hl-alert",           "hl-error",         "hl-others",
};

}  // namespace

const char* codeStyleClass(CodeStyle style) {
  const auto index = static_cast<std::size_t>(style);
  return index < kClasses.size() ? kClasses[index] : kClasses[0];
}

}  // namespace wren

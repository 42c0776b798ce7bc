#pragma once
// The kinds of text a fenced code block's highlighting tells apart. The same list, in the
// same order, as KSyntaxHighlighting's default text styles, so that the syntax module can
// hand them over as numbers (syntax/ checks the two lists agree).

#include <cstddef>
#include <cstdint>

namespace wren {

enum class CodeStyle : std::uint8_t {
  Normal,
  Keyword,
  Function,
  Variable,
  ControlFlow,
  Operator,
  BuiltIn,
  Extension,
  Preprocessor,
  Attribute,
  Char,
  SpecialChar,
  String,
  VerbatimString,
  SpecialString,
  Import,
  DataType,
  DecVal,
  BaseN,
  Float,
  Constant,
  Comment,
  Documentation,
  Annotation,
  CommentVar,
  RegionMarker,
  Information,
  Warning,
  Alert,
  Error,
  Others,
};

inline constexpr std::size_t kCodeStyleCount = static_cast<std::size_t>(CodeStyle::Others) + 1;

// The CSS class of a style: "hl-keyword", "hl-control-flow", …; "hl-normal" for values
// outside the list.
const char* codeStyleClass(CodeStyle style);

}  // namespace wren

#pragma once
// Formulas of the export page in Rich Text: RTF has no mathematics that both Word and
// LibreOffice read, so a formula is written as its linear text (x², (a+b)/c), made again
// from the LaTeX source the page keeps in the formula's annotation.

#include <libxml/tree.h>

#include <optional>
#include <string>

namespace wren::rtf {

struct FormulaText {
  std::string linear;
  bool display = false;  // <math display="block">: a paragraph of its own
};

// The linear text of a <math> element; nothing when it carries no LaTeX annotation.
std::optional<FormulaText> formulaText(const xmlNode* math);

}  // namespace wren::rtf

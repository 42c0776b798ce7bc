#pragma once
// A sanitised diagram rewritten where librsvg would draw it otherwise than the page does:
// librsvg (2.54) knows no feDropShadow, and leaves out whatever refers to a filter made with
// one (Mermaid's boxes), and it strips the white space at the start of each text run, which
// Mermaid puts between the runs of a label ("+String" " name").

#include <string>
#include <string_view>

namespace wren {

// The same picture for librsvg: each feDropShadow as the blur, offset, flood and merge it
// stands for, and the text's white space kept as it is. The input unchanged if it does
// not parse.
std::string svgForLibrsvg(std::string_view svg);

}  // namespace wren

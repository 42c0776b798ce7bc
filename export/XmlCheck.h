#pragma once
// XML well-formedness and a word processor's reading of a document part, on libxml2.
// Neither loads external entities, DTDs or anything from the network.

#include <optional>
#include <string>
#include <string_view>

namespace wren {

// Nothing when `bytes` is a well-formed XML document, else the parser's description.
std::optional<std::string> xmlWellFormednessError(std::string_view bytes);

// The text of the runs of a WordprocessingML document part in document order: w:t text and
// the m:t text of formulas (without their structure: a fraction reads "ab"), w:tab as a tab, w:br and w:cr as line feeds, and a line feed after every paragraph.
// Nothing when the part is not well-formed.
std::optional<std::string> documentText(std::string_view documentXML);

}  // namespace wren

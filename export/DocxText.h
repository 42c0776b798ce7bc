#pragma once
// Text helpers of the Word export: XML escaping, bookmark names, and the two readings of
// raw HTML (picture sources and visible text).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

// Escapes " & < > and drops the code points XML 1.0 cannot carry.
std::string xmlEscaped(std::string_view text);
void appendXmlEscaped(std::string& out, std::string_view text);

// "_" followed by the text with every scalar that is not an ASCII letter or digit turned
// into "_", at most 40 characters in all.
std::string bookmarkName(std::string_view text);

// The src values of <img> tags, in order, exactly as written.
std::vector<std::string> imageSources(std::string_view html);

// The visible text of an HTML fragment: tags dropped, breaks kept as line feeds, white
// space collapsed, escapes and character references resolved.
std::string htmlText(std::string_view html);

// Number of user-perceived characters (extended grapheme clusters), counting at most `cap`.
std::size_t graphemeCount(std::string_view text, std::size_t cap);

}  // namespace wren

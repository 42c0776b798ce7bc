#pragma once
// HTML escaping of text: & < > " become entities. The page is mostly escaped text, so
// this is written for speed; both functions give the same bytes.

#include <string>
#include <string_view>

#include "markdown/HTMLSink.h"

namespace wren::md {

// Appends `s` escaped; for short texts.
void appendEscapedText(std::string& out, std::string_view s);

// Appends `s` escaped to the renderer's buffer, sixteen bytes at a time.
void escapeInto(HTMLSink& sink, std::string_view s);

}  // namespace wren::md

#pragma once
// Percent-encoding of link destinations.

#include <string>
#include <string_view>

namespace wren::md {

// Keeps unreserved and reserved URI characters and existing "%XX" escapes; writes every
// other byte (space, quotes, angle brackets, controls, non-ASCII bytes...) as "%XX".
std::string normalizeURI(std::string_view s);
// True when normalizeURI would return `s` unchanged and `s` holds no "&" or "\\" (so it
// needs no unescaping either): every byte allowed, no "%".
bool isPlainURI(std::string_view s);
void appendNormalizedURI(std::string& out, std::string_view s);

}  // namespace wren::md

#pragma once
// The little URL handling the Word export needs: absolute URLs, RFC 3986 resolution of
// relative references, percent-decoding and file URLs.

#include <optional>
#include <string>
#include <string_view>

namespace wren::url {

// True when `text` is a well-formed URL reference: no spaces, controls or characters
// outside the URL set, and every "%" followed by two hex digits. Other non-ASCII bytes are
// accepted (they are percent-encoded when a URL is built from them).
bool isValidReference(std::string_view text);

// True when `text` is a valid reference that starts with a scheme ("mailto:", "https:"...).
bool isAbsolute(std::string_view text);

// The scheme in lower case, or empty when there is none.
std::string scheme(std::string_view text);

// Resolves `reference` against the absolute `base` (RFC 3986 section 5); nothing when either
// is not a valid reference or the base is not absolute.
std::optional<std::string> resolve(std::string_view base, std::string_view reference);

// Removes percent-encoding; nothing when a sequence is invalid or the result is not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text);

// The local path of a file URL ("file:///p" or "file://localhost/p"), or nothing.
std::optional<std::string> filePath(std::string_view url);

// The file URL of a folder, ending in "/".
std::string fileURLForDirectory(std::string_view absolutePath);

}  // namespace wren::url

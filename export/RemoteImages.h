#pragma once
// Remote pictures of a document: which sources there are, and downloading them.

#include <string>
#include <vector>

#include "export/DocxBuilder.h"
#include "export/WordExport.h"

namespace wren {

// The distinct http(s) picture sources of the document, in order of first appearance
// (body first, then footnotes in order).
std::vector<std::string> remoteImageSources(const md::Markdown& document);

// Downloads the first `settings.maxSources` sources concurrently with libcurl: plain GETs,
// http and https only (also after redirects), public addresses only, no cookies, no cache.
// Sources that fail, time out, answer with a status of 400 or more or hold too many bytes
// (each, or all together, counted after decompression) are left out. Blocks until done.
RemoteImageMap fetchRemoteImages(const std::vector<std::string>& sources, const WordExport::FetchSettings& settings);

}  // namespace wren

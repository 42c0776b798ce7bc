#pragma once
// What the Word export fuzz target checks, shared with the unit test that replays its saved
// inputs: the export of any text reads back as a ZIP whose XML parts are all well-formed.

#include <optional>
#include <string>
#include <string_view>

#include "export/WordExport.h"
#include "export/XmlCheck.h"
#include "export/ZipReader.h"

namespace wren::fuzz {

// Pictures stay off, so an export never reads a file or opens a connection; the base URL
// names a folder that does not exist, only so relative links get resolved.
inline Bytes exportWithoutPictures(std::string_view markdown) {
  WordExport::Options options;
  options.baseURL = "file:///nonexistent-fuzz-folder/";
  options.embedPictures = false;
  WordExport::FetchSettings fetch;
  fetch.maxSources = 0;
  return WordExport::makeDocx(md::Markdown::parse(markdown), options, fetch);
}

inline bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Nothing when the package is sound, else what is wrong with it.
inline std::optional<std::string> packageProblem(const Bytes& package) {
  const auto entries = readZipEntries(package);
  if (!entries) return "the package does not read back as a ZIP archive";
  if (!entries->count("word/document.xml")) return "the package has no word/document.xml";
  for (const auto& [name, bytes] : *entries) {
    if (!endsWith(name, ".xml") && !endsWith(name, ".rels")) continue;
    if (auto error = xmlWellFormednessError(bytes)) return name + " is not well-formed: " + *error;
  }
  return std::nullopt;
}

}  // namespace wren::fuzz

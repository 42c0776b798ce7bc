/*
 * Derives an export's suggested name and folder from the text of the document path, without
 * looking at the disk.
 */
#include "app/core/ExportNaming.h"

namespace wren {

std::string exportBaseName(const std::string& documentPath) {
  std::string name = documentPath.substr(documentPath.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  // A leading dot is no extension: .notes stays whole, while a.tar.gz becomes a.tar.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? "Document" : name;
}

std::optional<std::string> exportDirectory(const std::string& documentPath, bool isResourceDocument) {
  if (isResourceDocument) return std::nullopt;
  const std::size_t slash = documentPath.find_last_of('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? "/" : documentPath.substr(0, slash);
}

}  // namespace wren

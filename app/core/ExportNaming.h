#pragma once
// What the export dialogs suggest: the file name and the folder.

#include <optional>
#include <string>

namespace wren {

// The document file's name without its extension ("notes" for notes.md); "Document" when
// that is empty.
std::string exportBaseName(const std::string& documentPath);

// The folder holding the document, or nothing for the program's own documents (the
// welcome document never suggests the program's folder).
std::optional<std::string> exportDirectory(const std::string& documentPath, bool isResourceDocument);

}  // namespace wren

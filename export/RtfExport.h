#pragma once
// The Rich Text export: the document's export page, parsed with libxml2's HTML parser and
// written as RTF that Word and LibreOffice read, with lists, tables and pictures. Needs no
// toolkit.

#include <optional>
#include <string>
#include <string_view>

#include "export/PictureRule.h"
#include "markdown/Model.h"

namespace wren::RtfExport {

// The src a picture gets in the export page: a source with a scheme unchanged; otherwise,
// with the document's folder (an absolute path), the file: URL it names relative to that
// folder; otherwise unchanged.
std::string imageSource(const std::string& source, const std::optional<std::string>& documentFolder);

// The complete export page of a document: its HTML with the export style sheet.
// Fenced blocks `fencePicture` gives a picture for are that picture.
std::string pageForExport(const md::Markdown& document, const std::string& title,
                          const std::optional<std::string>& documentFolder, const FencePictureRule& fencePicture = {});

// An HTML page as an RTF document. Pictures come from file: and data: sources; others show
// their alternative text. Never fails: any input gives a complete document.
// Local pictures are read only where `mayEmbedFile` allows.
std::string htmlToRtf(std::string_view page, const LocalPictureRule& mayEmbedFile = {});

std::string makeRtf(const md::Markdown& document, const std::string& title,
                    const std::optional<std::string>& documentFolder, const LocalPictureRule& mayEmbedFile = {},
                    const FencePictureRule& fencePicture = {});

}  // namespace wren::RtfExport

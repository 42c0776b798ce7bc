#pragma once
// The parts of the Word package that do not depend on the document, and the wrappers of
// the parts that do.

#include <string>
#include <string_view>
#include <vector>

namespace wren::docx {

inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view kDrawingNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr std::string_view kDrawingMainNamespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view kPictureNamespace = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr std::string_view kMathNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/math";

// The five namespace declarations of the document and footnotes roots, with a leading space.
std::string documentNamespaces();

const std::string& contentTypesXML();
const std::string& packageRelationshipsXML();
const std::string& appXML();
const std::string& settingsXML();
const std::string& stylesXML();

std::string coreXML(std::string_view title, std::string_view timestamp);
// word/document.xml is built in place: the opening up to <w:body>, then the body, then the end.
std::string documentStart();
inline constexpr std::string_view kDocumentEnd = "</w:body></w:document>";
// The document part's relationships: the four fixed ones when `withFixed`, then `dynamic`.
std::string relationshipsXML(const std::vector<std::string>& dynamic, bool withFixed);
std::string numberingXML(const std::vector<std::string>& instances);
std::string footnotesXML(const std::vector<std::string>& notes);
std::string sectionProperties(long long widthTwips, long long heightTwips);

// The current time as an ISO 8601 UTC date-time with seconds, e.g. 2026-12-15T04:34:55Z.
std::string utcTimestampNow();

}  // namespace wren::docx

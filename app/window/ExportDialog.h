#pragma once
// The save dialog of an export, and the alert when an export fails.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace wren {

struct ExportFormat {
  enum Kind { Pdf, Word, RichText } kind;
  const char* title;       // of the dialog
  const char* extension;   // without the dot
  const char* mimeType;
  const char* filterName;
  const char* failure;     // the alert's message
};

inline constexpr ExportFormat kPdfExport{ExportFormat::Pdf, "Export as PDF", "pdf", "application/pdf", "PDF documents",
                                         "The PDF could not be created."};
inline constexpr ExportFormat kWordExport{
    ExportFormat::Word, "Export as Word Document", "docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "Word documents", "The Word document could not be saved."};
inline constexpr ExportFormat kRichTextExport{ExportFormat::RichText, "Export as Rich Text", "rtf", "application/rtf", "Rich Text documents",
                                              "The Rich Text file could not be saved."};

inline constexpr const char* kExportFailureAdvice = "Check that the folder exists and that you can save files there.";

// A checkbox in the save dialog; `chosen` gets its state when the user exports.
struct ExportCheckbox {
  const char* label;
  bool checked = false;
  std::function<void(bool)> chosen;
};

inline constexpr const char* kPageNumbersLabel = "Page numbers and title in the margins";

// Asks where to export, modal to `parent`, suggesting `baseName` plus the extension in
// `folder`; `chosen` gets the path (with the extension added when the name has none), after
// `checkbox`, when there is one, has got its state. Cancelling does nothing.
void chooseExportPath(GtkWindow* parent, const ExportFormat& format, const std::string& baseName,
                      const std::optional<std::string>& folder, std::function<void(const std::string&)> chosen,
                      std::optional<ExportCheckbox> checkbox = std::nullopt);

// The failure alert of an export, modal to `parent`, with one OK button (response "ok").
void showExportFailure(GtkWindow* parent, const ExportFormat& format);

}  // namespace wren

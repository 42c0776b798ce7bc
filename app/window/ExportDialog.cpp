/*
 * Runs the save dialog of an export without blocking, and shows the alert for a failed one.
 * Opening the dialog packs the format and callbacks into a heap record that travels with the
 * response signal. The response handler takes that record over, reads the path and checkbox,
 * disposes of the dialog and only then calls back, checkbox first.
 */
#include "app/window/ExportDialog.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "app/window/AccessibleNames.h"

namespace wren {

namespace {

// Compares without regard to case, so "a.PDF" matches "pdf". The length test comes first to keep
// the index in range, and it turns down a bare ".pdf".
bool endsWithExtension(const std::string& path, const std::string& extension) {
  if (path.size() <= extension.size() + 1 || path[path.size() - extension.size() - 1] != '.') return false;
  return std::equal(extension.rbegin(), extension.rend(), path.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

constexpr const char* kCheckboxId = "checkbox";

// Keeps a pointer to the format, not a copy, so the format must outlive the dialog, as the
// constants in the header do.
struct Choice {
  const ExportFormat* format;
  std::function<void(const std::string&)> chosen;
  std::optional<ExportCheckbox> checkbox;
};

void onResponse(GtkNativeDialog* self, int response, gpointer data) {
  // Owning the record from here frees it on each way out, cancelling included.
  std::unique_ptr<Choice> choice(static_cast<Choice*>(data));
  std::string path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(self))) {
      // Null when the chosen file has no local path; the path then stays empty and the response
      // counts as cancelled.
      char* chosenPath = g_file_get_path(file);
      if (chosenPath != nullptr) path = chosenPath;
      g_free(chosenPath);
      g_object_unref(file);
    }
  }
  bool checked = false;
  if (choice->checkbox) {
    // Has to be read while the dialog still exists.
    const char* state = gtk_file_chooser_get_choice(GTK_FILE_CHOOSER(self), kCheckboxId);
    checked = state != nullptr && std::string_view(state) == "true";
  }
  gtk_native_dialog_destroy(self);
  // GTK keeps no reference of its own to a native dialog, so the one from its creation is dropped
  // here.
  g_object_unref(self);
  if (path.empty()) return;
  if (choice->checkbox) choice->checkbox->chosen(checked);
  // A name typed without the extension gets it.
  if (!endsWithExtension(path, choice->format->extension)) path += std::string(".") + choice->format->extension;
  choice->chosen(path);
}

}  // namespace

void chooseExportPath(GtkWindow* parent, const ExportFormat& format, const std::string& baseName,
                      const std::optional<std::string>& folder, std::function<void(const std::string&)> chosen,
                      std::optional<ExportCheckbox> checkbox) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(format.title, parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Export", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_current_name(chooser, (baseName + "." + format.extension).c_str());
  if (folder) {
    GFile* start = g_file_new_for_path(folder->c_str());
    gtk_file_chooser_set_current_folder(chooser, start, nullptr);
    g_object_unref(start);
  }
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, format.filterName);
  gtk_file_filter_add_mime_type(filter, format.mimeType);
  gtk_file_filter_add_suffix(filter, format.extension);
  gtk_file_chooser_add_filter(chooser, filter);
  g_object_unref(filter);
  if (checkbox) {
    // Passing no options makes this a boolean choice, whose state is the text "true" or "false".
    gtk_file_chooser_add_choice(chooser, kCheckboxId, checkbox->label, nullptr, nullptr);
    gtk_file_chooser_set_choice(chooser, kCheckboxId, checkbox->checked ? "true" : "false");
  }
  // The checkbox is moved from here, so the dialog's use of its label and state comes before.
  auto* choice = new Choice{&format, std::move(chosen), std::move(checkbox)};
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), choice);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void showExportFailure(GtkWindow* parent, const ExportFormat& format) {
  GtkWidget* alert = adw_message_dialog_new(parent, format.failure, kExportFailureAdvice);
  adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(alert), "ok", "_OK");
  nameMnemonicButtonsByTheirText(alert);
  gtk_window_set_modal(GTK_WINDOW(alert), TRUE);
  // A response closes the dialog, which destroys it.
  gtk_window_present(GTK_WINDOW(alert));
}

}  // namespace wren

/*
 * Carries out what the document layer asks of the desktop: it makes reader windows, records recent
 * paths, and reports a failed open both on stderr and in a dialog.
 */
#include "app/window/GtkDocumentHost.h"

#include <adwaita.h>

#include <cstdio>
#include <string>

#include "app/window/AccessibleNames.h"

namespace wren {

std::unique_ptr<DocumentView> GtkDocumentHost::makeView(ReaderDocument& document) {
  return std::make_unique<ReaderWindow>(application_, document, services_);
}

void GtkDocumentHost::noteRecent(const std::string& path) { recent_.add(path); }

void GtkDocumentHost::reportOpenFailure(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "wrenfold-markdown: cannot open %s: %s\n", path.c_str(), reason.c_str());
  char* name = g_path_get_basename(path.c_str());
  const std::string heading = std::string("The document \u201C") + name + "\u201D could not be opened.";
  g_free(name);
  // This is null when the application has no window yet, and the dialog then appears without a
  // parent.
  GtkWindow* parent = gtk_application_get_active_window(application_);
  GtkWidget* dialog = adw_message_dialog_new(parent, heading.c_str(), reason.c_str());
  adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), "ok", "_OK");
  nameMnemonicButtonsByTheirText(dialog);
  // Belonging to the application keeps it running while the message is up.
  gtk_window_set_application(GTK_WINDOW(dialog), application_);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace wren

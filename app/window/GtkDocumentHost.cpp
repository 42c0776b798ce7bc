#include "app/window/GtkDocumentHost.h"

#include <cstdio>

namespace wren {

std::unique_ptr<DocumentView> GtkDocumentHost::makeView(ReaderDocument& document) {
  return std::make_unique<ReaderWindow>(application_, document, services_);
}

void GtkDocumentHost::noteRecent(const std::string& path) { recent_.add(path); }

void GtkDocumentHost::reportOpenFailure(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "wrenfold-markdown: cannot open %s: %s\n", path.c_str(), reason.c_str());
  char* name = g_path_get_basename(path.c_str());
  GtkWindow* parent = gtk_application_get_active_window(application_);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "The document \u201C%s\u201D could not be opened.",
                                             name);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_free(name);
  // Belonging to the application keeps it running while the message is up.
  gtk_window_set_application(GTK_WINDOW(dialog), application_);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_window_destroy), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace wren

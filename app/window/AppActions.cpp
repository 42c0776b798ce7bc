// The application-wide commands ("app." actions): Open, Open Recent, Preferences, Keyboard
// Shortcuts, Help (the welcome document), About and Quit.

#include <algorithm>

#include "app/window/Application.h"
#include "app/core/Navigation.h"

namespace wren {

namespace {

using Handler = void (*)(ReaderApplication&, GVariant*);

// One row of the action table: parameterType is a GVariant type string, or null for an action
// without a parameter. The handler is a plain function pointer, so only lambdas without captures
// fit.
struct ActionEntry {
  const char* name;
  const char* parameterType;
  Handler handler;
};

void quitAction(ReaderApplication& app, GVariant*) {
  // Remember the size of the window in front, as closing it by hand would.
  if (GtkWindow* window = gtk_application_get_active_window(app.gtk())) {
    // The active window may be another kind, such as a dialog; only a reader window is closed
    // here.
    if (ReaderWindow::fromWindow(window) != nullptr) gtk_window_close(window);
  }
  app.quit();
}

void openRecent(ReaderApplication& app, GVariant* parameter) {
  // The action is declared with type "s", and GSimpleAction ignores an activation of another type,
  // so the parameter is a string here.
  app.openFiles({g_variant_get_string(parameter, nullptr)});
}

// Runs once the user has answered the dialog. Any response but accept leaves the list empty, and
// openFiles is still called with it.
void openDialogResponse(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* app = static_cast<ReaderApplication*>(data);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (guint i = 0; i < g_list_model_get_n_items(files); ++i) {
      auto* file = static_cast<GFile*>(g_list_model_get_item(files, i));
      char* path = g_file_get_path(file);
      // A file without a local path, such as some remote locations, gives null and is left out.
      if (path != nullptr) paths.emplace_back(path);
      g_free(path);
      g_object_unref(file);
    }
    g_object_unref(files);
  }
  // Comes after the files have been read from the dialog. GTK does not own a native dialog, so
  // destroying it only hides it and the unref below gives up the reference from its creation.
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);
  app->openFiles(paths);
}

}  // namespace

// Returns as soon as the dialog is shown; the chosen files arrive later in openDialogResponse,
// which also releases the dialog. The application object therefore has to outlive an open dialog.
void ReaderApplication::runOpenDialog() {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      "Open", gtk_application_get_active_window(application_.get()), GTK_FILE_CHOOSER_ACTION_OPEN,
      "_Open", "_Cancel");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), TRUE);
  GtkFileFilter* markdown = gtk_file_filter_new();
  gtk_file_filter_set_name(markdown, "Markdown documents");
  for (const char* extension : {"md", "markdown", "mdown", "mkd", "mkdn", "mdwn", "mdtxt", "mdtext",
                                "mdx", "rmd", "txt", "text"}) {
    // A suffix rule ignores case, unlike a glob pattern, so "README.MD" matches too.
    gtk_file_filter_add_suffix(markdown, extension);
  }
  gtk_file_filter_add_mime_type(markdown, "text/markdown");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), markdown);
  // Any file can be opened as Markdown.
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All files");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), all);
  // The chooser holds its own references to both filters, so the ones from their creation are
  // dropped.
  g_object_unref(markdown);
  g_object_unref(all);
  g_signal_connect(dialog, "response", G_CALLBACK(openDialogResponse), this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void ReaderApplication::installActions() {
  static const ActionEntry kEntries[] = {
      {"about", nullptr, [](ReaderApplication& app, GVariant*) { app.showAbout(); }},
      {"quit", nullptr, quitAction},
      {"open", nullptr, [](ReaderApplication& app, GVariant*) { app.runOpenDialog(); }},
      {"open-recent", "s", openRecent},
      {"clear-recent", nullptr, [](ReaderApplication& app, GVariant*) { app.recent_.clear(); }},
      {"preferences", nullptr, [](ReaderApplication& app, GVariant*) { app.showPreferences(); }},
      {"open-style-folder", nullptr, [](ReaderApplication& app, GVariant*) { app.services_.openStyleSheetFolder(); }},
      {"shortcuts", nullptr, [](ReaderApplication& app, GVariant*) { app.showShortcuts(); }},
      {"show-welcome", nullptr, [](ReaderApplication& app, GVariant*) { app.showWelcome(); }},
  };
  // Each action carries its handler as object data, which lets one activate callback serve the
  // whole table: a new command needs only a new row. The application is passed as a bare pointer
  // and must outlive the actions.
  for (const ActionEntry& entry : kEntries) {
    GSimpleAction* action = g_simple_action_new(
        entry.name, entry.parameterType != nullptr ? G_VARIANT_TYPE(entry.parameterType) : nullptr);
    // The data is a function's address, not an allocation, so it needs no destroy notify.
    g_object_set_data(G_OBJECT(action), "wren-handler", reinterpret_cast<gpointer>(entry.handler));
    g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction* self, GVariant* parameter, gpointer app) {
      auto handler = reinterpret_cast<Handler>(g_object_get_data(G_OBJECT(self), "wren-handler"));
      handler(*static_cast<ReaderApplication*>(app), parameter);
    }), this);
    g_action_map_add_action(G_ACTION_MAP(application_.get()), G_ACTION(action));
    // The action map keeps its own reference, so the action lives on after this one is dropped.
    g_object_unref(action);
  }
}

}  // namespace wren

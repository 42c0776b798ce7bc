#include "app/window/LinkOpener.h"

#include <adwaita.h>

#include <memory>

#include "app/core/Navigation.h"

namespace wren {

namespace {

std::string fileURI(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string result = uri != nullptr ? uri : "";
  g_free(uri);
  return result;
}

// What the question names: a file by its name, an address as it is (shortened).
std::string describeTarget(const LinkTarget& target) {
  if (target.kind != LinkTargetKind::OtherScheme) {
    char* name = g_path_get_basename(target.location.c_str());
    std::string result = name;
    g_free(name);
    return result;
  }
  constexpr std::size_t kLongest = 120;
  if (target.location.size() <= kLongest) return target.location;
  return target.location.substr(0, kLongest) + "\u2026";
}

void askThenOpen(GtkWindow* parent, const LinkTarget& target, const std::string& uri, const SystemLauncher& launcher) {
  const std::string question = "Open \u201C" + describeTarget(target) + "\u201D with another application?";
  GtkWidget* dialog = adw_message_dialog_new(
      parent, question.c_str(),
      target.kind == LinkTargetKind::OtherScheme
          ? "The document links to an address that another application handles. Open it only if you trust the document."
          : "The document links to a file that another application opens. Open it only if you trust the document.");
  AdwMessageDialog* message = ADW_MESSAGE_DIALOG(dialog);
  adw_message_dialog_add_responses(message, "cancel", "_Cancel", "open", "_Open", nullptr);
  adw_message_dialog_set_default_response(message, "cancel");
  adw_message_dialog_set_close_response(message, "cancel");
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  struct Pending {
    std::string uri;
    SystemLauncher launcher;
  };
  g_signal_connect_data(dialog, "response", G_CALLBACK(+[](AdwMessageDialog* self, const char* response,
                                                           Pending* pending) {
    if (g_strcmp0(response, "open") == 0) {
      pending->launcher.openURI(gtk_window_get_transient_for(GTK_WINDOW(self)), pending->uri);
    }
  }), new Pending{uri, launcher}, [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); },
                        GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

void showItemsOver(GDBusConnection* bus, GtkWindow* parent, const std::string& path) {
  const std::string uri = fileURI(path);
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri.c_str());
  struct Fallback {
    GtkWindow* parent;
    std::string folder;
  };
  char* folder = g_path_get_dirname(path.c_str());
  auto* fallback = new Fallback{parent, fileURI(folder)};
  g_free(folder);
  if (parent != nullptr) g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&fallback->parent));
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                         [](GObject* source, GAsyncResult* result, gpointer data) {
                           std::unique_ptr<Fallback> fallback(static_cast<Fallback*>(data));
                           GError* error = nullptr;
                           GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                           if (reply != nullptr) g_variant_unref(reply);
                           if (fallback->parent != nullptr) {
                             g_object_remove_weak_pointer(G_OBJECT(fallback->parent),
                                                          reinterpret_cast<gpointer*>(&fallback->parent));
                           }
                           if (error == nullptr) return;
                           g_error_free(error);
                           // No file manager answers: open the folder instead.
                           gtk_show_uri(fallback->parent, fallback->folder.c_str(), GDK_CURRENT_TIME);
                         },
                         fallback);
}

}  // namespace

SystemLauncher SystemLauncher::desktop() {
  return {
      [](GtkWindow* parent, const std::string& uri) { gtk_show_uri(parent, uri.c_str(), GDK_CURRENT_TIME); },
      [](GtkWindow* parent, const std::string& path) {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus == nullptr) {
          char* folder = g_path_get_dirname(path.c_str());
          gtk_show_uri(parent, fileURI(folder).c_str(), GDK_CURRENT_TIME);
          g_free(folder);
          return;
        }
        showItemsOver(bus, parent, path);
        g_object_unref(bus);
      },
  };
}

void followLink(GtkWindow* parent, const std::string& url, const SystemLauncher& launcher,
                const std::function<void(const std::string& path)>& openDocument) {
  const LinkTarget target = classifyLink(url, fileKindOf);
  switch (target.kind) {
    case LinkTargetKind::WebPage:
      launcher.openURI(parent, target.location);
      break;
    case LinkTargetKind::Folder:
      launcher.openURI(parent, fileURI(target.location));
      break;
    case LinkTargetKind::MarkdownFile:
      openDocument(target.location);
      break;
    case LinkTargetKind::OtherScheme:
      askThenOpen(parent, target, target.location, launcher);
      break;
    case LinkTargetKind::OtherFile:
      askThenOpen(parent, target, fileURI(target.location), launcher);
      break;
    case LinkTargetKind::RunnableFile:
      launcher.showInFolder(parent, target.location);
      break;
    case LinkTargetKind::MissingFile:
      gtk_widget_error_bell(GTK_WIDGET(parent));
      break;
  }
}

}  // namespace wren

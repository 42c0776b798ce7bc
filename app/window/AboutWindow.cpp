#include "app/window/AboutWindow.h"

#include <algorithm>

#include "app/core/Version.h"
#include "app/window/Menu.h"

namespace wren {

AboutWindow::AboutWindow() : window_(ADW_ABOUT_WINDOW(adw_about_window_new())) {
  // Ours until we destroy it, whatever GTK does with toplevels meanwhile.
  g_object_ref_sink(window_);
  // The title the window list and screen readers give it.
  gtk_window_set_title(GTK_WINDOW(window_), "About Wrenfold Markdown");
  adw_about_window_set_application_icon(window_, "com.wrenfold.Markdown");
  adw_about_window_set_application_name(window_, kApplicationName);
  adw_about_window_set_version(window_, kVersionText);
  adw_about_window_set_copyright(window_, kLegalNotice);
  gtk_window_set_hide_on_close(GTK_WINDOW(window_), TRUE);
  gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
}

AboutWindow::~AboutWindow() {
  gtk_window_destroy(GTK_WINDOW(window_));
  g_object_unref(window_);
}

void AboutWindow::show(GtkWindow* parent) {
  // Over the window it was asked from; GTK cannot place windows, the window manager does.
  GtkWindow* about = GTK_WINDOW(window_);
  if (parent != about && parent != gtk_window_get_transient_for(about)) {
    gtk_window_set_transient_for(about, parent);
    // GTK keeps the parent even once it is destroyed: let go of it then.
    if (parent != nullptr) {
      g_signal_connect_object(parent, "destroy", G_CALLBACK(+[](GtkWindow* gone, GtkWindow* self) {
        if (gtk_window_get_transient_for(self) == gone) gtk_window_set_transient_for(self, nullptr);
      }), about, GConnectFlags(0));
    }
  }
  gtk_window_present(GTK_WINDOW(window_));
}

std::vector<std::string> AboutWindow::contents() const {
  std::vector<std::string> texts;
  const auto add = [&](std::string text) {
    if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
  };
  const auto text = [&](const char* property, const char* prefix = "") {
    char* value = nullptr;
    g_object_get(window_, property, &value, nullptr);
    if (value != nullptr && *value != '\0') add(prefix + std::string(value));
    g_free(value);
  };
  text("application-name");
  text("version", "Version ");
  text("copyright");
  for (const char* property : {"developer-name", "comments", "website", "support-url", "issue-url", "license",
                               "release-notes", "debug-info", "translator-credits"}) {
    text(property);
  }
  for (const char* property : {"developers", "designers", "artists", "documenters"}) {
    char** names = nullptr;
    g_object_get(window_, property, &names, nullptr);
    for (char** name = names; name != nullptr && *name != nullptr; ++name) add(*name);
    g_strfreev(names);
  }
  return texts;
}

}  // namespace wren

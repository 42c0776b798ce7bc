#include "app/window/ReaderWindow.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <string_view>

#include "app/core/Navigation.h"
#include "app/core/WindowGeometry.h"
#include "markdown/HTMLRenderer.h"
#include "markdown/PreviewStyle.h"

namespace wren {

namespace {

constexpr const char* kWindowKey = "wren-reader-window";

// Commands that arrive with later features: present in menus and toolbar, disabled for now.
constexpr const char* kLaterActions[] = {
    "print", "page-setup", "export-pdf", "export-word", "export-rtf", "find", "find-next",
    "find-previous", "use-selection-for-find", "actual-size", "zoom-in", "zoom-out",
    "customize-toolbar",
};

std::optional<WindowSize> workAreaSize() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GListModel* monitors = gdk_display_get_monitors(display);
  if (g_list_model_get_n_items(monitors) == 0) return std::nullopt;
  auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_MONITOR(monitor)) gdk_x11_monitor_get_workarea(monitor, &area);
#endif
  g_object_unref(monitor);
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return WindowSize{area.width, area.height};
}

}  // namespace

ReaderWindow::ReaderWindow(GtkApplication* application, ReaderDocument& document,
                           ReaderServices& services)
    : document_(document),
      services_(services),
      window_(GTK_WINDOW(gtk_application_window_new(application))),
      preview_(services.settings->storedZoom()) {
  g_object_set_data(G_OBJECT(window_), kWindowKey, this);
  gtk_window_set_title(window_, document.displayName().c_str());
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), TRUE);
  gtk_widget_set_size_request(GTK_WIDGET(window_), kMinimumWindowSize.width, kMinimumWindowSize.height);
  WindowSize size = services.settings->windowSize().value_or(initialWindowSize(workAreaSize()));
  gtk_window_set_default_size(window_, size.width, size.height);

  buildLayout();
  installActions();

  preview_.onOpenLink = [this](const std::string& url) { openLink(url); };
  preview_.onOpenFiles = [this](const std::vector<std::string>& paths) {
    services_.controller->openDocuments(paths);
  };

  g_signal_connect(window_, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer self) -> gboolean {
    auto* reader = static_cast<ReaderWindow*>(self);
    reader->rememberSize();
    // Closing the document destroys this object and its window.
    reader->services_.controller->close(&reader->document_);
    return TRUE;
  }), this);
}

ReaderWindow::~ReaderWindow() {
  g_signal_handlers_disconnect_by_data(window_, this);
  g_object_set_data(G_OBJECT(window_), kWindowKey, nullptr);
  gtk_window_destroy(window_);
}

ReaderWindow* ReaderWindow::fromWindow(GtkWindow* window) {
  if (window == nullptr) return nullptr;
  return static_cast<ReaderWindow*>(g_object_get_data(G_OBJECT(window), kWindowKey));
}

void ReaderWindow::buildLayout() {
  split_ = GTK_PANED(gtk_paned_new(GTK_ORIENTATION_HORIZONTAL));
  gtk_paned_set_wide_handle(split_, FALSE);
  gtk_paned_set_start_child(split_, source_.widget());
  gtk_paned_set_end_child(split_, preview_.widget());
  // The source pane keeps its width when the window is resized; the preview takes the rest.
  gtk_paned_set_resize_start_child(split_, FALSE);
  gtk_paned_set_shrink_start_child(split_, FALSE);
  gtk_paned_set_resize_end_child(split_, TRUE);
  gtk_paned_set_shrink_end_child(split_, FALSE);
  gtk_widget_set_size_request(preview_.widget(), kPreviewMinimumWidth, -1);
  gtk_widget_set_visible(source_.widget(), FALSE);  // the window opens on the preview alone
  gtk_widget_set_vexpand(GTK_WIDGET(split_), TRUE);

  toolbar_ = buildReaderToolbar();
  // A notice above the page while the file cannot be read; the page keeps its last text.
  problemBar_ = GTK_INFO_BAR(gtk_info_bar_new());
  gtk_info_bar_set_message_type(problemBar_, GTK_MESSAGE_WARNING);
  problemLabel_ = GTK_LABEL(gtk_label_new(nullptr));
  gtk_label_set_wrap(problemLabel_, TRUE);
  gtk_label_set_xalign(problemLabel_, 0);
  gtk_info_bar_add_child(problemBar_, GTK_WIDGET(problemLabel_));
  gtk_info_bar_set_revealed(problemBar_, FALSE);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(column), toolbar_.bar);
  gtk_box_append(GTK_BOX(column), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
  gtk_box_append(GTK_BOX(column), GTK_WIDGET(problemBar_));
  gtk_box_append(GTK_BOX(column), GTK_WIDGET(split_));
  gtk_window_set_child(window_, column);
  // Find arrives with a later feature; the field is there but cannot take input yet.
  gtk_widget_set_sensitive(toolbar_.searchEntry, FALSE);
}

void ReaderWindow::installActions() {
  struct Entry {
    const char* name;
    void (*run)(ReaderWindow&);
  };
  static const Entry kEntries[] = {
      {"toggle-markdown", [](ReaderWindow& w) { w.toggleMarkdown(); }},
      {"copy", [](ReaderWindow& w) { w.copySelection(); }},
      {"select-all", [](ReaderWindow& w) { w.selectAll(); }},
      {"toggle-toolbar", [](ReaderWindow& w) { w.toggleToolbar(); }},
      {"close", [](ReaderWindow& w) { gtk_window_close(w.window_); }},
  };
  for (const Entry& entry : kEntries) {
    // "Show Toolbar" carries its state, so the menu shows a check mark while it is shown.
    GSimpleAction* action = std::string_view(entry.name) == "toggle-toolbar"
                                ? g_simple_action_new_stateful(entry.name, nullptr, g_variant_new_boolean(TRUE))
                                : g_simple_action_new(entry.name, nullptr);
    g_object_set_data(G_OBJECT(action), "wren-run", reinterpret_cast<gpointer>(entry.run));
    // The window's action map owns the action, so the window outlives it.
    g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction* self, GVariant*, gpointer data) {
      ReaderWindow* reader = fromWindow(static_cast<GtkWindow*>(data));
      auto run = reinterpret_cast<void (*)(ReaderWindow&)>(g_object_get_data(G_OBJECT(self), "wren-run"));
      if (reader != nullptr && run != nullptr) run(*reader);
    }), window_);
    g_action_map_add_action(G_ACTION_MAP(window_), G_ACTION(action));
    g_object_unref(action);
  }
  for (const char* name : kLaterActions) {
    GSimpleAction* action = g_simple_action_new(name, nullptr);
    g_simple_action_set_enabled(action, FALSE);
    g_action_map_add_action(G_ACTION_MAP(window_), G_ACTION(action));
    g_object_unref(action);
  }
}

void ReaderWindow::reload(bool initial) {
  gint64 started = g_get_monotonic_time();
  std::optional<std::string> base = schemeURLForPath(document_.path());
  md::HTMLRenderer renderer([](const std::string& source) { return mapImageSource(source); });
  std::string body = renderer.render(document_.markdown());
  std::string page = md::HTMLRenderer::page(body, document_.displayName(), md::PreviewStyle::css());
  lastRenderMilliseconds_ = static_cast<double>(g_get_monotonic_time() - started) / 1000.0;
  if (initial) {
    preview_.loadPage(page, base);
  } else {
    preview_.reloadKeepingScroll(std::move(page), base);
  }
  // A hidden source pane is filled when it is shown: highlighting a large file takes longer
  // than rendering it, and nobody sees it until then.
  sourceStale_ = true;
  if (isMarkdownVisible()) fillSourcePane();
}

void ReaderWindow::fillSourcePane() {
  if (!sourceStale_) return;
  gint64 started = g_get_monotonic_time();
  source_.show(document_.text(), services_.settings->storedZoom());
  lastSourceMilliseconds_ = static_cast<double>(g_get_monotonic_time() - started) / 1000.0;
  sourceStale_ = false;
}

void ReaderWindow::present() { gtk_window_present(window_); }

void ReaderWindow::showReadProblem(const std::optional<std::string>& message) {
  if (message) gtk_label_set_text(problemLabel_, (*message + " The page shows its last contents.").c_str());
  gtk_info_bar_set_revealed(problemBar_, message.has_value());
}

bool ReaderWindow::isMarkdownVisible() const { return gtk_widget_get_visible(source_.widget()); }

void ReaderWindow::toggleMarkdown() {
  if (!isMarkdownVisible()) {
    fillSourcePane();
    gtk_widget_set_visible(source_.widget(), TRUE);
    int width = gtk_widget_get_width(GTK_WIDGET(split_));
    gtk_paned_set_position(split_, sourcePanePosition(width));
  } else {
    if (source_.hasFocus()) gtk_widget_grab_focus(preview_.widget());
    gtk_widget_set_visible(source_.widget(), FALSE);
  }
  updateMarkdownButton(toolbar_, isMarkdownVisible());
  if (services_.markdownVisibilityChanged) services_.markdownVisibilityChanged(*this);
}

void ReaderWindow::copySelection() {
  if (source_.hasFocus()) {
    g_signal_emit_by_name(source_.textView(), "copy-clipboard");
  } else {
    webkit_web_view_execute_editing_command(preview_.view(), WEBKIT_EDITING_COMMAND_COPY);
  }
}

void ReaderWindow::selectAll() {
  if (source_.hasFocus()) {
    g_signal_emit_by_name(source_.textView(), "select-all", TRUE);
  } else {
    webkit_web_view_execute_editing_command(preview_.view(), WEBKIT_EDITING_COMMAND_SELECT_ALL);
  }
}

void ReaderWindow::toggleToolbar() {
  bool shown = !gtk_widget_get_visible(toolbar_.bar);
  gtk_widget_set_visible(toolbar_.bar, shown);
  GAction* action = g_action_map_lookup_action(G_ACTION_MAP(window_), "toggle-toolbar");
  g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_boolean(shown));
}

void ReaderWindow::openLink(const std::string& url) {
  followLink(window_, url, services_.launcher,
             [this](const std::string& path) { services_.controller->openDocuments({path}); });
}

void ReaderWindow::rememberSize() {
  if (gtk_window_is_maximized(window_) || gtk_window_is_fullscreen(window_)) return;
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(window_, &width, &height);
  if (width > 0 && height > 0) services_.settings->setWindowSize({width, height});
}

}  // namespace wren

#include "app/window/AboutWindow.h"

#include <string>

#include "app/core/Version.h"
#include "app/window/Menu.h"

namespace wren {

namespace {

GtkWidget* label(const char* text, const char* cssClass) {
  GtkWidget* widget = gtk_label_new(text);
  gtk_label_set_wrap(GTK_LABEL(widget), TRUE);
  gtk_label_set_justify(GTK_LABEL(widget), GTK_JUSTIFY_CENTER);
  gtk_widget_add_css_class(widget, cssClass);
  return widget;
}

}  // namespace

AboutWindow::AboutWindow() : window_(GTK_WINDOW(gtk_window_new())) {
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, "About Wrenfold Markdown");
  gtk_window_set_resizable(window_, FALSE);
  gtk_window_set_hide_on_close(window_, TRUE);
  gtk_window_set_default_size(window_, 340, -1);

  // A title bar without a title and with only the close button.
  GtkWidget* header = gtk_header_bar_new();
  gtk_header_bar_set_title_widget(GTK_HEADER_BAR(header), gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(header), ":close");
  gtk_widget_add_css_class(header, "flat");
  gtk_window_set_titlebar(window_, header);

  GtkWidget* stack = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_halign(stack, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(stack, 34 - 24);  // the header bar takes most of the top margin
  gtk_widget_set_margin_bottom(stack, 22);
  gtk_widget_set_margin_start(stack, 24);
  gtk_widget_set_margin_end(stack, 24);
  gtk_widget_set_size_request(stack, 340 - 48, -1);

  GtkWidget* icon = gtk_image_new_from_icon_name("com.wrenfold.Markdown");
  gtk_image_set_pixel_size(GTK_IMAGE(icon), 72);
  gtk_widget_set_margin_bottom(icon, 12 - 4);
  GtkWidget* name = label(kApplicationName, "wren-about-name");
  GtkWidget* version = label((std::string("Version ") + kVersionText).c_str(), "wren-about-version");
  gtk_widget_set_margin_bottom(version, 14 - 4);
  GtkWidget* notice = label(kLegalNotice, "wren-about-notice");
  gtk_box_append(GTK_BOX(stack), icon);
  gtk_box_append(GTK_BOX(stack), name);
  gtk_box_append(GTK_BOX(stack), version);
  gtk_box_append(GTK_BOX(stack), notice);
  gtk_window_set_child(window_, stack);

  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  ".wren-about-name { font-weight: bold; font-size: 14pt; }"
                                  ".wren-about-version { font-size: 13pt; }"
                                  ".wren-about-notice { font-size: 12pt; }",
                                  -1);
  gtk_style_context_add_provider_for_display(gtk_widget_get_display(GTK_WIDGET(window_)),
                                             GTK_STYLE_PROVIDER(css),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  // Escape closes (hides) the window.
  GtkEventController* shortcuts = gtk_shortcut_controller_new();
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(shortcuts),
      gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                       gtk_named_action_new("window.close")));
  gtk_widget_add_controller(GTK_WIDGET(window_), shortcuts);
}

AboutWindow::~AboutWindow() {
  gtk_window_destroy(window_);
  g_object_unref(window_);
}

void AboutWindow::show() {
  // GTK cannot place windows; the window manager decides where it first appears.
  gtk_window_present(window_);
}

}  // namespace wren

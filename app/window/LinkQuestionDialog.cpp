#include "app/window/LinkQuestionDialog.h"

namespace wren {

namespace {

constexpr int kShowInFolder = 1;

struct Choices {
  std::function<void(GtkWindow*)> accept;
  std::function<void(GtkWindow*)> showInFolder;
};

// The details as selectable text that wraps anywhere, in a box that scrolls once it is
// taller than a few lines: a long address is seen whole.
GtkWidget* detailsView(const std::string& details) {
  GtkWidget* label = gtk_label_new(details.c_str());
  gtk_widget_set_name(label, "wren-link-details");
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  // A hyphen added where a line breaks would read as part of the address.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  pango_attr_list_unref(attributes);
  gtk_widget_add_css_class(label, "monospace");
  GtkWidget* scroller = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller), 160);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), label);
  return scroller;
}

}  // namespace

void askAboutLink(GtkWindow* parent, const LinkQuestion& question, std::function<void(GtkWindow*)> accept,
                  std::function<void(GtkWindow*)> showInFolder) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", question.explanation.c_str());
  if (!question.details.empty()) {
    gtk_box_append(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))),
                   detailsView(question.details));
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
  if (question.offerShowInFolder && showInFolder) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Show in Folder", kShowInFolder);
  gtk_dialog_add_button(GTK_DIALOG(dialog), question.accept.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* self, int response, Choices* choices) {
    GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(self));
    if (response == GTK_RESPONSE_ACCEPT && choices->accept) choices->accept(owner);
    if (response == kShowInFolder && choices->showInFolder) choices->showInFolder(owner);
    gtk_window_destroy(GTK_WINDOW(self));
  }), new Choices{std::move(accept), std::move(showInFolder)},
                        [](gpointer data, GClosure*) { delete static_cast<Choices*>(data); }, GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace wren

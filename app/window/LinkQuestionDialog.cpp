/*
 * Turns a LinkQuestion into a modal AdwMessageDialog and runs the callback that fits the answer.
 * The question's texts become the heading, the body and, when there are details, a scrolling label
 * below them. The two callbacks move into a heap object that belongs to the "response" handler, so
 * they live as long as the dialog can still answer.
 */
#include "app/window/LinkQuestionDialog.h"

#include "app/window/AccessibleNames.h"

namespace wren {

namespace {


// Made by askAboutLink and deleted by the closure's destroy notify, once the handler goes away
// with the dialog. Either function may be empty, so the handler tests each before calling it.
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
  // Caps the width the label asks for: a long address becomes more lines, not a wider dialog.
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  // A hyphen added where a line breaks would read as part of the address.
  PangoAttrList* attributes = pango_attr_list_new();
  // The list takes over the attribute, so only the list is released below; the label keeps its own
  // reference to it.
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  pango_attr_list_unref(attributes);
  gtk_widget_add_css_class(label, "monospace");
  GtkWidget* scroller = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // A short address takes just the height it needs; past 160 pixels the height stops growing and
  // the text scrolls.
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller), 160);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), label);
  return scroller;
}

}  // namespace

void askAboutLink(GtkWindow* parent, const LinkQuestion& question, std::function<void(GtkWindow*)> accept,
                  std::function<void(GtkWindow*)> showInFolder) {
  GtkWidget* dialog = adw_message_dialog_new(parent, question.title.c_str(), question.explanation.c_str());
  AdwMessageDialog* message = ADW_MESSAGE_DIALOG(dialog);
  if (!question.details.empty()) adw_message_dialog_set_extra_child(message, detailsView(question.details));
  adw_message_dialog_add_response(message, kCancel, "_Cancel");
  // Needs both the flag and a callback, so a button that would do nothing is not shown.
  if (question.offerShowInFolder && showInFolder) adw_message_dialog_add_response(message, kShowInFolder, "_Show in Folder");
  adw_message_dialog_add_response(message, kAccept, question.accept.c_str());
  adw_message_dialog_set_default_response(message, kCancel);
  adw_message_dialog_set_close_response(message, kCancel);
  // Comes after the responses are added, because each button exists only once its response does.
  nameMnemonicButtonsByTheirText(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  // The dialog closes itself after the answer.
  g_signal_connect_data(dialog, "response", G_CALLBACK(+[](AdwMessageDialog* self, const char* response,
                                                           Choices* choices) {
    // Asked of the dialog when the answer comes, so no window pointer is kept while the question
    // is open. "cancel" matches neither comparison below and runs nothing.
    GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(self));
    if (g_strcmp0(response, kAccept) == 0 && choices->accept) choices->accept(owner);
    if (g_strcmp0(response, kShowInFolder) == 0 && choices->showInFolder) choices->showInFolder(owner);
  }), new Choices{std::move(accept), std::move(showInFolder)},
                        [](gpointer data, GClosure*) { delete static_cast<Choices*>(data); }, GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace wren

/*
 * Builds the row of buttons and the Find field, then shows, hides and relabels its items.
 * buildReaderToolbar enters each item's widget in a map under its identifier; showToolbarItems and
 * shownToolbarLabels work through that map, so they need a toolbar it has built. The identifiers
 * must agree with kToolbarItems, which gives the order and the fallback names of the labels. The
 * buttons hold no code of their own: a click fires a named window action.
 */
#include "app/window/ReaderWindowToolbar.h"

#include <algorithm>

namespace wren {

namespace {

struct ToolbarButton {
  const char* label;
  const char* tooltip;
  const char* icon;
  const char* action;
};

// Stacks the icon over the label in a box that becomes the button's child; shownToolbarLabels
// walks that box to read the text back, so the nesting matters. labelOut, when given, receives the
// inner label, which stays owned by the box.
GtkWidget* makeButton(const ToolbarButton& spec, GtkLabel** labelOut = nullptr) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* icon = gtk_image_new_from_icon_name(spec.icon);
  gtk_image_set_pixel_size(GTK_IMAGE(icon), 16);
  GtkWidget* label = gtk_label_new(spec.label);
  gtk_widget_add_css_class(label, "caption");
  gtk_box_append(GTK_BOX(box), icon);
  gtk_box_append(GTK_BOX(box), label);

  GtkWidget* button = gtk_button_new();
  gtk_button_set_child(GTK_BUTTON(button), box);
  gtk_widget_add_css_class(button, "flat");
  gtk_widget_set_tooltip_text(button, spec.tooltip);
  gtk_actionable_set_action_name(GTK_ACTIONABLE(button), spec.action);
  // Set by hand, so a changed label text needs a new accessible name as well, as in
  // updateMarkdownButton.
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, spec.label, -1);
  if (labelOut != nullptr) *labelOut = GTK_LABEL(label);
  return button;
}

// A flexible space takes the row's spare width and so pushes what follows it to the far end; a
// fixed one asks for 12 pixels.
GtkWidget* makeSpace(bool flexible) {
  GtkWidget* space = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  if (flexible) {
    gtk_widget_set_hexpand(space, TRUE);
  } else {
    gtk_widget_set_size_request(space, 12, -1);
  }
  return space;
}

}  // namespace

// The struct holds plain pointers and no references: the bar is floating until a container takes
// it, and the other widgets live as long as the bar keeps them.
ReaderToolbar buildReaderToolbar() {
  ReaderToolbar toolbar;
  toolbar.bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_add_css_class(toolbar.bar, "toolbar");
  gtk_widget_set_margin_start(toolbar.bar, 6);
  gtk_widget_set_margin_end(toolbar.bar, 8);
  gtk_widget_set_margin_top(toolbar.bar, 2);
  gtk_widget_set_margin_bottom(toolbar.bar, 2);

  toolbar.markdownButton =
      makeButton({"View Markdown", "Show the Markdown source beside the preview",
                  "sidebar-show-symbolic", "win.toggle-markdown"},
                 &toolbar.markdownLabel);
  // Only what goes through here can be hidden by the user's choice; the spaces are put in the bar
  // directly and stay.
  const auto append = [&](const char* identifier, GtkWidget* item) {
    gtk_box_append(GTK_BOX(toolbar.bar), item);
    toolbar.items[identifier] = item;
  };
  append("WrenMarkdown.Outline", makeButton({"Outline", "Show the document's headings beside the page",
                                             "view-list-symbolic", "win.toggle-outline"}));
  gtk_box_append(GTK_BOX(toolbar.bar), makeSpace(true));
  append("WrenMarkdown.ViewMarkdown", toolbar.markdownButton);
  gtk_box_append(GTK_BOX(toolbar.bar), makeSpace(false));
  append("WrenMarkdown.Print",
         makeButton({"Print", "Print, or preview the printed pages", "printer-symbolic", "win.print"}));
  append("WrenMarkdown.ExportPDF",
         makeButton({"PDF", "Export as a PDF document", "x-office-document-symbolic", "win.export-pdf"}));
  append("WrenMarkdown.ExportWord", makeButton({"Word", "Export as a Word document (.docx)",
                                                "text-x-generic-symbolic", "win.export-word"}));
  gtk_box_append(GTK_BOX(toolbar.bar), makeSpace(false));

  toolbar.searchEntry = gtk_search_entry_new();
  g_object_set(toolbar.searchEntry, "placeholder-text", "Find", nullptr);
  gtk_accessible_update_property(GTK_ACCESSIBLE(toolbar.searchEntry), GTK_ACCESSIBLE_PROPERTY_LABEL, "Find", -1);
  // Preferred width 180, at most 220: the field does not grow with the window.
  gtk_widget_set_size_request(toolbar.searchEntry, 180, -1);
  gtk_widget_set_hexpand(toolbar.searchEntry, FALSE);
  gtk_widget_set_valign(toolbar.searchEntry, GTK_ALIGN_CENTER);
  toolbar.searchCount = GTK_LABEL(gtk_label_new(nullptr));
  gtk_widget_add_css_class(GTK_WIDGET(toolbar.searchCount), "dim-label");
  gtk_widget_add_css_class(GTK_WIDGET(toolbar.searchCount), "numeric");
  // Hidden while it has no text, so the box leaves no 6-pixel gap before the field.
  gtk_widget_set_visible(GTK_WIDGET(toolbar.searchCount), FALSE);
  // The count comes and goes with the field.
  GtkWidget* search = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_append(GTK_BOX(search), GTK_WIDGET(toolbar.searchCount));
  gtk_box_append(GTK_BOX(search), toolbar.searchEntry);
  append("WrenMarkdown.Search", search);
  return toolbar;
}

std::vector<std::string> defaultToolbarItems() {
  std::vector<std::string> all;
  for (const ToolbarItem& item : kToolbarItems) all.emplace_back(item.identifier);
  return all;
}

// The order of the names in shown has no effect, names not in the map are ignored, and an empty
// list hides every item.
void showToolbarItems(const ReaderToolbar& toolbar, const std::vector<std::string>& shown) {
  for (const auto& [identifier, widget] : toolbar.items) {
    gtk_widget_set_visible(widget, std::find(shown.begin(), shown.end(), identifier) != shown.end());
  }
}

std::vector<std::pair<std::string, std::string>> shownToolbarLabels(const ReaderToolbar& toolbar) {
  std::vector<std::pair<std::string, std::string>> labels;
  for (const ToolbarItem& item : kToolbarItems) {
    // at throws when the map lacks the identifier, so a new entry in kToolbarItems needs a widget
    // appended in buildReaderToolbar.
    GtkWidget* widget = toolbar.items.at(item.identifier);
    // The widget's own flag, whatever the state of its parents, so this also works before the
    // window is shown.
    if (!gtk_widget_get_visible(widget)) continue;
    std::string label = item.name;
    // A button shows its label under its icon (View Markdown changes to Hide Markdown).
    if (GTK_IS_BUTTON(widget)) {
      GtkWidget* column = gtk_button_get_child(GTK_BUTTON(widget));
      for (GtkWidget* child = gtk_widget_get_first_child(column); child; child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_LABEL(child)) label = gtk_label_get_text(GTK_LABEL(child));
      }
    }
    labels.emplace_back(item.identifier, label);
  }
  return labels;
}

// The text set here is what shownToolbarLabels then reports: with the source visible,
// WrenMarkdown.ViewMarkdown comes back as "Hide Markdown".
void updateMarkdownButton(const ReaderToolbar& toolbar, bool markdownVisible) {
  const char* label = markdownVisible ? "Hide Markdown" : "View Markdown";
  gtk_label_set_text(toolbar.markdownLabel, label);
  gtk_widget_set_tooltip_text(toolbar.markdownButton, markdownVisible
                                                          ? "Hide the Markdown source"
                                                          : "Show the Markdown source beside the preview");
  gtk_accessible_update_property(GTK_ACCESSIBLE(toolbar.markdownButton), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 label, -1);
}

}  // namespace wren

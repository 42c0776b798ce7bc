/*
 * Builds the reader window's header bar, its main menu with a zoom row, and the find bar.
 * buildReaderHeaderBar makes the widgets and returns them in a ReaderHeaderBar, whose pointers the
 * later calls use to change visibility, labels and zoom text. Most buttons carry only an action
 * name, so a click goes to the window's or application's action and not to code here; Find is
 * bound directly to the find bar. Buttons that can be hidden are registered by identifier, each
 * with a label attached to the widget that shownHeaderBarLabels reads back.
 */
#include "app/window/ReaderHeaderBar.h"

#include <algorithm>
#include <cmath>

#include "app/window/Menu.h"

namespace wren {

namespace {

// The key under which the label is attached to the widget as object data.
constexpr const char* kLabelKey = "wren-label";  // an item's name as the self-test reads it

// The icon gives no text, so the name and the tooltip are stated separately: "Find Next" is the
// name where the tooltip says "Find the next match".
struct IconButton {
  GType type;           // GTK_TYPE_BUTTON or GTK_TYPE_TOGGLE_BUTTON
  const char* icon;
  const char* name;     // what a screen reader says
  const char* tooltip;
  const char* action;   // nullptr: wired by the caller
};

// The type is a parameter because a toggle button can show the state of its action as pressed or
// not, which a plain button cannot. Both types have the "icon-name" property used here.
GtkWidget* makeIconButton(const IconButton& spec) {
  GtkWidget* button = GTK_WIDGET(g_object_new(spec.type, "icon-name", spec.icon, nullptr));
  gtk_widget_set_tooltip_text(button, spec.tooltip);
  // The property list is variadic and must end with -1.
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, spec.name, -1);
  // GTK looks the name up in the action groups of the widget's ancestors, so the button works once
  // it sits in a window that has the action, and is insensitive without it.
  if (spec.action != nullptr) gtk_actionable_set_action_name(GTK_ACTIONABLE(button), spec.action);
  return button;
}

// − 100% +, the zoom row of the main menu. The buttons stay in the open menu, so the zoom
// can be stepped while watching the page.
GtkWidget* makeZoomRow(GtkLabel** label) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* out = makeIconButton({GTK_TYPE_BUTTON, "zoom-out-symbolic", "Zoom Out", "Zoom Out", "win.zoom-out"});
  // Starts at 100% until showZoom is called. GTK makes a label as this button's child, and that
  // label is handed out below; giving the button another child would leave the pointer stale.
  GtkWidget* reset = gtk_button_new_with_label(zoomText(1.0).c_str());
  gtk_widget_set_tooltip_text(reset, "Reset Zoom");
  gtk_actionable_set_action_name(GTK_ACTIONABLE(reset), "win.actual-size");
  // The middle button takes the spare width, which pushes minus and plus to the edges of the menu.
  gtk_widget_set_hexpand(reset, TRUE);
  GtkWidget* in = makeIconButton({GTK_TYPE_BUTTON, "zoom-in-symbolic", "Zoom In", "Zoom In", "win.zoom-in"});
  for (GtkWidget* button : {out, reset, in}) {
    gtk_widget_add_css_class(button, "flat");
    gtk_box_append(GTK_BOX(row), button);
  }
  gtk_widget_add_css_class(out, "circular");
  gtk_widget_add_css_class(in, "circular");
  *label = GTK_LABEL(gtk_button_get_child(GTK_BUTTON(reset)));
  return row;
}

// The find field with buttons for the previous and next match, centred under the bar, and
// after them how many matches there are.
GtkSearchBar* makeFindBar(GtkWidget** entryOut, GtkLabel** countOut) {
  // The entry and the count are passed back through the out parameters, borrowed from the bar that
  // holds them.
  GtkWidget* entry = gtk_search_entry_new();
  g_object_set(entry, "placeholder-text", "Find", nullptr);
  // The placeholder is only a hint inside the field, so the name for screen readers is set on its
  // own.
  gtk_accessible_update_property(GTK_ACCESSIBLE(entry), GTK_ACCESSIBLE_PROPERTY_LABEL, "Find", -1);
  gtk_widget_set_size_request(entry, 260, -1);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_add_css_class(row, "linked");
  gtk_box_append(GTK_BOX(row), entry);
  gtk_box_append(GTK_BOX(row), makeIconButton({GTK_TYPE_BUTTON, "go-up-symbolic", "Find Previous",
                                               "Find the previous match", "win.find-previous"}));
  gtk_box_append(GTK_BOX(row), makeIconButton({GTK_TYPE_BUTTON, "go-down-symbolic", "Find Next",
                                               "Find the next match", "win.find-next"}));
  GtkLabel* count = GTK_LABEL(gtk_label_new(nullptr));
  gtk_widget_add_css_class(GTK_WIDGET(count), "dim-label");
  // Digits of equal width keep the text steady while the number changes.
  gtk_widget_add_css_class(GTK_WIDGET(count), "numeric");
  // Hidden until there is a count to show; whoever sets the text must also make the label visible.
  gtk_widget_set_visible(GTK_WIDGET(count), FALSE);
  gtk_widget_set_margin_start(GTK_WIDGET(count), 12);
  // The field stays in the middle while the count comes, goes and changes its width.
  GtkWidget* line = gtk_center_box_new();
  gtk_center_box_set_center_widget(GTK_CENTER_BOX(line), row);
  gtk_center_box_set_end_widget(GTK_CENTER_BOX(line), GTK_WIDGET(count));
  GtkSearchBar* bar = GTK_SEARCH_BAR(gtk_search_bar_new());
  // The entry sits inside two boxes and is not the bar's direct child, so the bar cannot find it
  // by itself and has to be connected to it.
  gtk_search_bar_set_child(bar, line);
  // Escape in the field closes the bar.
  gtk_search_bar_connect_entry(bar, GTK_EDITABLE(entry));
  *entryOut = entry;
  *countOut = count;
  return bar;
}

}  // namespace

// Rounds instead of cutting off, because a product can land just below the whole number: 1.15 *
// 100 is slightly less than 115 in floating point and would otherwise show as 114%.
std::string zoomText(double zoom) { return std::to_string(std::lround(zoom * 100)) + "%"; }

// The order of the calls sets the layout: pack_start fills from the start edge inwards and
// pack_end from the end edge inwards. The find bar is returned in the struct but not packed here,
// so the caller has to place it.
ReaderHeaderBar buildReaderHeaderBar(GMenuModel* primaryMenu) {
  ReaderHeaderBar header;
  header.bar = adw_header_bar_new();
  AdwHeaderBar* bar = ADW_HEADER_BAR(header.bar);
  header.title = ADW_WINDOW_TITLE(adw_window_title_new("", ""));
  adw_header_bar_set_title_widget(bar, GTK_WIDGET(header.title));

  // Packed without `add`, like the menu button, so neither is in `items` and showHeaderBarItems
  // cannot hide them.
  GtkWidget* open = gtk_button_new_with_label("Open");
  gtk_widget_set_tooltip_text(open, "Open a Document");
  gtk_actionable_set_action_name(GTK_ACTIONABLE(open), "app.open");
  adw_header_bar_pack_start(bar, open);

  // Registers a button under its identifier, attaches its label and packs it. The label is a copy
  // that is freed with the widget or when another label replaces it. The map only borrows the
  // button; the header bar owns it.
  const auto add = [&](const char* identifier, GtkWidget* button, const char* label, bool atStart) {
    g_object_set_data_full(G_OBJECT(button), kLabelKey, g_strdup(label), g_free);
    header.items[identifier] = button;
    if (atStart) {
      adw_header_bar_pack_start(bar, button);
    } else {
      adw_header_bar_pack_end(bar, button);
    }
  };
  add("WrenMarkdown.Outline",
      makeIconButton({GTK_TYPE_TOGGLE_BUTTON, "sidebar-show-symbolic", "Outline",
                      "Show the document's headings beside the page", "win.toggle-outline"}),
      "Outline", true);
  // The tooltip is left empty because updateMarkdownButton, called below, sets it together with
  // the name.
  header.markdownButton = makeIconButton({GTK_TYPE_TOGGLE_BUTTON, "view-dual-symbolic", "View Markdown", "",
                                          "win.toggle-markdown"});
  add("WrenMarkdown.ViewMarkdown", header.markdownButton, "View Markdown", true);
  // Needs header.markdownButton to be set already. False matches a window that starts with the
  // Markdown source hidden.
  updateMarkdownButton(header, false);

  // From the end inwards: the menu, Find, Word, PDF, Print.
  header.menuButton = GTK_MENU_BUTTON(gtk_menu_button_new());
  gtk_menu_button_set_icon_name(header.menuButton, "open-menu-symbolic");
  gtk_widget_set_tooltip_text(GTK_WIDGET(header.menuButton), "Main Menu");
  gtk_accessible_update_property(GTK_ACCESSIBLE(header.menuButton), GTK_ACCESSIBLE_PROPERTY_LABEL, "Main Menu", -1);
  GtkWidget* menu = gtk_popover_menu_new_from_model(primaryMenu);
  // The zoom label is kept in the header so that showZoom can reach it inside the menu.
  GtkWidget* zoomRow = makeZoomRow(&header.zoomLabel);
  // The row appears at the menu item whose "custom" attribute equals kZoomRowName, so primaryMenu
  // must contain such an item.
  gtk_popover_menu_add_child(GTK_POPOVER_MENU(menu), zoomRow, kZoomRowName);
  gtk_menu_button_set_popover(header.menuButton, menu);
  adw_header_bar_pack_end(bar, GTK_WIDGET(header.menuButton));

  header.findBar = makeFindBar(&header.searchEntry, &header.searchCount);
  // Has no action name, since the binding below does its work.
  GtkWidget* find = makeIconButton({GTK_TYPE_TOGGLE_BUTTON, "edit-find-symbolic", "Find", "Find in the page", nullptr});
  // Works both ways: the button opens and closes the bar, and closing the bar with Escape releases
  // the button. SYNC_CREATE first copies the button's state to the bar, so the bar starts closed.
  // The bar must exist before this.
  g_object_bind_property(find, "active", header.findBar, "search-mode-enabled",
                         GBindingFlags(G_BINDING_BIDIRECTIONAL | G_BINDING_SYNC_CREATE));
  add("WrenMarkdown.Search", find, "Find", false);
  add("WrenMarkdown.ExportWord",
      makeIconButton({GTK_TYPE_BUTTON, "x-office-document-symbolic", "Export as Word Document",
                      "Export as a Word document (.docx)", "win.export-word"}),
      "Word", false);
  add("WrenMarkdown.ExportPDF",
      makeIconButton({GTK_TYPE_BUTTON, "document-send-symbolic", "Export as PDF", "Export as a PDF document",
                      "win.export-pdf"}),
      "PDF", false);
  add("WrenMarkdown.Print",
      makeIconButton({GTK_TYPE_BUTTON, "printer-symbolic", "Print", "Print, or preview the printed pages",
                      "win.print"}),
      "Print", false);
  return header;
}

// Each identifier in kHeaderBarItems, in the order of that table, which means that nothing is
// hidden.
std::vector<std::string> defaultHeaderBarItems() {
  std::vector<std::string> all;
  for (const HeaderBarItem& item : kHeaderBarItems) all.emplace_back(item.identifier);
  return all;
}

// Sets each registered button one way or the other, so a call fully replaces the choice before it.
// An empty list hides them all, an identifier without a button is ignored, and the order of
// `shown` does not move anything.
void showHeaderBarItems(const ReaderHeaderBar& header, const std::vector<std::string>& shown) {
  for (const auto& [identifier, widget] : header.items) {
    gtk_widget_set_visible(widget, std::find(shown.begin(), shown.end(), identifier) != shown.end());
  }
}

// Pairs of identifier and current label, in the order of kHeaderBarItems and not in that of the
// bar.
std::vector<std::pair<std::string, std::string>> shownHeaderBarLabels(const ReaderHeaderBar& header) {
  std::vector<std::pair<std::string, std::string>> labels;
  for (const HeaderBarItem& item : kHeaderBarItems) {
    // Looks up with at(), so each identifier in the table needs a matching `add` in
    // buildReaderHeaderBar; a new table entry without one would throw here.
    GtkWidget* widget = header.items.at(item.identifier);
    // Tests the button's own visible flag, the one showHeaderBarItems sets, so the answer does not
    // depend on the window being on screen.
    if (!gtk_widget_get_visible(widget)) continue;
    labels.emplace_back(item.identifier, static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kLabelKey)));
  }
  return labels;
}

// Changes the attached label, the tooltip and the accessible name together, so that they agree on
// what the next click does. Whether the button looks pressed is not set here; that follows the
// win.toggle-markdown action.
void updateMarkdownButton(const ReaderHeaderBar& header, bool markdownVisible) {
  const char* label = markdownVisible ? "Hide Markdown" : "View Markdown";
  // The string is copied because g_free will release it, and a literal must not be freed. Setting
  // the key again frees the label stored before.
  g_object_set_data_full(G_OBJECT(header.markdownButton), kLabelKey, g_strdup(label), g_free);
  gtk_widget_set_tooltip_text(header.markdownButton, markdownVisible ? "Hide the Markdown source"
                                                                     : "Show the Markdown source beside the preview");
  gtk_accessible_update_property(GTK_ACCESSIBLE(header.markdownButton), GTK_ACCESSIBLE_PROPERTY_LABEL, label, -1);
}

// Only writes the text in the menu and does not zoom the page. The zoom is a factor, so 1.25 shows
// as 125%.
void showZoom(const ReaderHeaderBar& header, double zoom) {
  gtk_label_set_text(header.zoomLabel, zoomText(zoom).c_str());
}

}  // namespace wren

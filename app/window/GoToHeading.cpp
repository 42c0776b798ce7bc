/*
 * Builds a popover that filters a list of headings as the user types and passes the chosen one to
 * a callback. One heap-allocated Chooser is the state shared by the signal handlers, and it
 * belongs to the popover, which frees it at its own end. refill() rebuilds the rows on each change
 * of the text, and choose() turns a row back into a heading. Enter and a click both end in
 * choose(), which closes the popover before it calls jump.
 */
#include "app/window/GoToHeading.h"

#include <algorithm>

namespace wren {

namespace {

// Applied after sorting, so it is the worst matches that are cut off.
constexpr std::size_t kShownAtMost = 50;

// The widget pointers are not owned: they are valid as long as the popover that owns this struct.
// shown must stay in step with the list, its entry n being the index in headings for row n.
struct Chooser {
  std::vector<OutlineEntry> headings;
  std::function<void(const OutlineEntry&)> jump;
  std::vector<std::size_t> shown;  // indexes of the rows in the list
  GtkPopover* popover = nullptr;
  GtkEditable* field = nullptr;
  GtkListBox* list = nullptr;
};

void refill(Chooser& chooser) {
  const std::string typed = gtk_editable_get_text(chooser.field);
  std::vector<std::pair<int, std::size_t>> found;
  for (std::size_t i = 0; i < chooser.headings.size(); ++i) {
    // A heading without a score does not match and is left out; the index is kept so that the
    // heading can be found again after sorting.
    if (auto score = matchHeading(chooser.headings[i].title, typed)) found.emplace_back(*score, i);
  }
  // Lower scores come first. Being stable, the sort keeps headings with equal scores in the order
  // they were passed in.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (found.size() > kShownAtMost) found.resize(kShownAtMost);
  for (GtkWidget* row = gtk_widget_get_first_child(GTK_WIDGET(chooser.list)); row != nullptr;) {
    // Taken before the removal, after which the row no longer has a sibling to ask for.
    GtkWidget* next = gtk_widget_get_next_sibling(row);
    gtk_list_box_remove(chooser.list, row);
    row = next;
  }
  chooser.shown.clear();
  for (const auto& [score, index] : found) {
    const OutlineEntry& heading = chooser.headings[index];
    GtkWidget* label = gtk_label_new(heading.title.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    // A heading of level 1 gets a margin of 6 and one of level 3 gets 30.
    gtk_widget_set_margin_start(label, 6 + 12 * (heading.level - 1));  // the level shows as indent
    gtk_widget_set_margin_top(label, 3);
    gtk_widget_set_margin_bottom(label, 3);
    gtk_list_box_append(chooser.list, label);
    chooser.shown.push_back(index);
  }
  // Selecting the best match lets Enter work without the arrow keys. With no match there is no row
  // 0 and nothing is selected.
  if (GtkListBoxRow* first = gtk_list_box_get_row_at_index(chooser.list, 0)) gtk_list_box_select_row(chooser.list, first);
}

// Does nothing for a null row, as when Enter is pressed with an empty list.
void choose(Chooser& chooser, GtkListBoxRow* row) {
  if (row == nullptr) return;
  const int position = gtk_list_box_row_get_index(row);
  if (position < 0 || static_cast<std::size_t>(position) >= chooser.shown.size()) return;
  // Heading and callback are copied first, because closing the popover can free the chooser that
  // both live in.
  const OutlineEntry heading = chooser.headings[chooser.shown[static_cast<std::size_t>(position)]];
  auto jump = chooser.jump;
  gtk_popover_popdown(chooser.popover);  // may end the chooser
  jump(heading);
}

}  // namespace

GtkPopover* showGoToHeading(GtkWidget* anchor, std::vector<OutlineEntry> headings,
                            std::function<void(const OutlineEntry&)> jump) {
  auto* chooser = new Chooser{std::move(headings), std::move(jump)};
  chooser->popover = GTK_POPOVER(gtk_popover_new());
  gtk_widget_set_parent(GTK_WIDGET(chooser->popover), anchor);
  // From here the popover owns the chooser, and destroying the popover deletes it.
  g_object_set_data_full(G_OBJECT(chooser->popover), "wren-chooser", chooser,
                         [](gpointer data) { delete static_cast<Chooser*>(data); });

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* field = gtk_search_entry_new();
  g_object_set(field, "placeholder-text", "Go to heading", nullptr);
  chooser->field = GTK_EDITABLE(field);
  chooser->list = GTK_LIST_BOX(gtk_list_box_new());
  gtk_list_box_set_selection_mode(chooser->list, GTK_SELECTION_BROWSE);
  GtkWidget* scroller = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller), 360);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_widget_set_size_request(scroller, 320, -1);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), GTK_WIDGET(chooser->list));
  gtk_box_append(GTK_BOX(column), field);
  gtk_box_append(GTK_BOX(column), scroller);
  gtk_popover_set_child(chooser->popover, column);

  g_signal_connect_swapped(field, "search-changed", G_CALLBACK(+[](Chooser* c) { refill(*c); }), chooser);
  g_signal_connect_swapped(field, "activate", G_CALLBACK(+[](Chooser* c) {
    choose(*c, gtk_list_box_get_selected_row(c->list));
  }), chooser);
  // Up and down in the field move through the matches.
  GtkEventController* keys = gtk_event_controller_key_new();
  // The signal's first argument is the key value; the handler leaves out the rest. Returning TRUE
  // for the two arrow keys keeps the entry from acting on them as well.
  g_signal_connect_swapped(keys, "key-pressed", G_CALLBACK(+[](Chooser* c, guint key) -> gboolean {
    if (key != GDK_KEY_Down && key != GDK_KEY_Up) return FALSE;
    GtkListBoxRow* row = gtk_list_box_get_selected_row(c->list);
    const int at = row != nullptr ? gtk_list_box_row_get_index(row) : -1;
    // With nothing selected Down goes to row 0. Up on row 0 stays there, and Down on the last row
    // finds no row, so the selection does not move.
    GtkListBoxRow* next = gtk_list_box_get_row_at_index(c->list, key == GDK_KEY_Down ? at + 1 : std::max(0, at - 1));
    if (next != nullptr) gtk_list_box_select_row(c->list, next);
    return TRUE;
  }), chooser);
  gtk_widget_add_controller(field, keys);
  g_signal_connect_swapped(chooser->list, "row-activated",
                           G_CALLBACK(+[](Chooser* c, GtkListBoxRow* row) { choose(*c, row); }), chooser);
  // Closed, it goes.
  g_signal_connect(chooser->popover, "closed", G_CALLBACK(+[](GtkPopover* popover, gpointer) {
    // Unparenting can destroy the popover, so it waits for an idle call, after the "closed" signal
    // has finished with it.
    g_idle_add_once([](gpointer widget) { gtk_widget_unparent(GTK_WIDGET(widget)); }, popover);
  }), nullptr);

  // Fills the list for the empty text, so that there are rows to choose from before anything is
  // typed.
  refill(*chooser);
  // The field takes the focus once the popover is on screen.
  g_signal_connect_swapped(chooser->popover, "map", G_CALLBACK(gtk_widget_grab_focus), field);
  gtk_popover_popup(chooser->popover);
  return chooser->popover;
}

}  // namespace wren

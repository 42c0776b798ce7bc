/*
 * Shows the document's headings as a tree and, while the filter holds text, as a flat list with
 * the best match first. A row carries only an index into entries_, so rows and entries_ have to be
 * replaced together. New entries pass through rebuild, which makes the tree, and applyFilter,
 * which puts the tree or the matches under the one selection model the list view shows. While the
 * panel is hidden this work is put off: stale_ marks it and pendingAnchor_ remembers the selection
 * until the panel is shown. Jumps read the selection, so it is set before jumpToSelected runs.
 */
#include "app/window/OutlinePanel.h"

#include <algorithm>
#include <utility>

#include "app/window/OutlineItem.h"

namespace wren {

namespace {

// Returns a new reference, which the tree model takes over. Null marks a heading that cannot be
// unfolded, so a heading's children must be in its store before the tree model asks.
GListModel* childrenOf(gpointer item, gpointer) {
  GListStore* children = wren_outline_item_children(WREN_OUTLINE_ITEM(item));
  return g_list_model_get_n_items(G_LIST_MODEL(children)) > 0 ? G_LIST_MODEL(g_object_ref(children)) : nullptr;
}

// Keeps the matches flat while they still come as GtkTreeListRow objects, so one row factory
// serves both models.
GListModel* noChildren(gpointer, gpointer) { return nullptr; }

// The heading a row shows.
guint indexOfRow(gpointer row) {
  // The row hands out a reference, released again once the index is read.
  auto* item = static_cast<WrenOutlineItem*>(gtk_tree_list_row_get_item(GTK_TREE_LIST_ROW(row)));
  const guint index = wren_outline_item_index(item);
  g_object_unref(item);
  return index;
}

}  // namespace

OutlinePanel::OutlinePanel()
    : column_(GObjectPtr<GtkWidget>::sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))),
      filter_(GTK_SEARCH_ENTRY(gtk_search_entry_new())) {
  gtk_widget_add_css_class(widget(), "wren-outline");
  g_object_set(filter_, "placeholder-text", "Filter headings", nullptr);
  gtk_widget_set_margin_start(GTK_WIDGET(filter_), 6);
  gtk_widget_set_margin_end(GTK_WIDGET(filter_), 6);
  gtk_widget_set_margin_top(GTK_WIDGET(filter_), 6);
  gtk_widget_set_margin_bottom(GTK_WIDGET(filter_), 6);

  // The first flag, passthrough, is FALSE so that the rows are GtkTreeListRow objects, which
  // indexOfRow and the expander need; the second, TRUE, unfolds every heading at first.
  tree_ = GObjectPtr<GtkTreeListModel>::adopt(gtk_tree_list_model_new(
      G_LIST_MODEL(g_list_store_new(WREN_TYPE_OUTLINE_ITEM)), FALSE, TRUE, childrenOf, nullptr, nullptr));
  matches_ = GObjectPtr<GtkTreeListModel>::adopt(gtk_tree_list_model_new(
      G_LIST_MODEL(g_list_store_new(WREN_TYPE_OUTLINE_ITEM)), FALSE, FALSE, noChildren, nullptr, nullptr));
  // The constructor takes over the reference it is given, so tree_ passes an extra one and keeps
  // its own.
  selection_ = GObjectPtr<GtkSingleSelection>::adopt(gtk_single_selection_new(G_LIST_MODEL(g_object_ref(tree_.get()))));
  // Without this GTK would select the first row by itself whenever the model changes.
  gtk_single_selection_set_autoselect(selection_.get(), FALSE);
  gtk_single_selection_set_can_unselect(selection_.get(), TRUE);
  gtk_single_selection_set_selected(selection_.get(), GTK_INVALID_LIST_POSITION);

  GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
  // Makes the widgets of a row once; they are reused for other headings while scrolling, so all
  // that depends on the heading is set in "bind".
  g_signal_connect(factory, "setup", G_CALLBACK(+[](GtkListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* expander = gtk_tree_expander_new();
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), label);
    gtk_list_item_set_child(item, expander);
  }), nullptr);
  g_signal_connect(factory, "bind", G_CALLBACK(+[](GtkListItemFactory*, GtkListItem* item, OutlinePanel* self) {
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    GtkTreeExpander* expander = GTK_TREE_EXPANDER(gtk_list_item_get_child(item));
    gtk_tree_expander_set_list_row(expander, row);
    // Holds only while the row was made from the present entries_.
    const OutlineEntry& entry = self->entries_[indexOfRow(row)];
    gtk_label_set_text(GTK_LABEL(gtk_tree_expander_get_child(expander)), entry.title.c_str());
    gtk_widget_set_tooltip_text(GTK_WIDGET(expander), entry.title.c_str());
  }), this);
  // Takes over the factory and the reference to the selection, so neither is released here.
  list_ = GTK_LIST_VIEW(gtk_list_view_new(GTK_SELECTION_MODEL(g_object_ref(selection_.get())), factory));
  gtk_widget_add_css_class(GTK_WIDGET(list_), "navigation-sidebar");
  gtk_accessible_update_property(GTK_ACCESSIBLE(list_), GTK_ACCESSIBLE_PROPERTY_LABEL, "Outline", -1);
  // Enter (and a double click) jump; so does a single click, once the list has selected the row.
  g_signal_connect_swapped(list_, "activate", G_CALLBACK(+[](OutlinePanel* self, guint position) {
    gtk_single_selection_set_selected(self->selection_.get(), position);
    self->jumpToSelected();
  }), this);
  GtkGesture* click = gtk_gesture_click_new();
  g_signal_connect_swapped(click, "released", G_CALLBACK(+[](OutlinePanel* self) { self->jumpToSelected(); }), this);
  gtk_widget_add_controller(GTK_WIDGET(list_), GTK_EVENT_CONTROLLER(click));

  // Typing in the list goes to the filter.
  gtk_search_entry_set_key_capture_widget(filter_, GTK_WIDGET(list_));
  g_signal_connect_swapped(filter_, "search-changed", G_CALLBACK(+[](OutlinePanel* self) { self->applyFilter(); }),
                           this);
  g_signal_connect_swapped(filter_, "activate", G_CALLBACK(+[](OutlinePanel* self) {
    // With no row selected, Enter takes the first one. In an empty list position 0 selects
    // nothing, and jumpToSelected then does nothing.
    if (gtk_single_selection_get_selected(self->selection_.get()) == GTK_INVALID_LIST_POSITION) {
      gtk_single_selection_set_selected(self->selection_.get(), 0);
    }
    self->jumpToSelected();
  }), this);
  g_signal_connect_swapped(filter_, "stop-search", G_CALLBACK(+[](OutlinePanel* self) {
    // Emptying the text emits "search-changed", and applyFilter brings the tree back.
    gtk_editable_set_text(GTK_EDITABLE(self->filter_), "");
    gtk_widget_grab_focus(GTK_WIDGET(self->list_));
  }), this);

  GtkWidget* scroller = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), GTK_WIDGET(list_));
  gtk_widget_set_vexpand(scroller, TRUE);
  gtk_box_append(GTK_BOX(widget()), GTK_WIDGET(filter_));
  gtk_box_append(GTK_BOX(widget()), scroller);
  // setEntries tests this same widget's visible flag, so turning it on is the moment the postponed
  // rows are made.
  g_signal_connect_swapped(widget(), "show", G_CALLBACK(+[](OutlinePanel* self) { self->buildIfStale(); }), this);
}

// The widgets may outlive the panel if others hold references, so handlers that carry `this` are
// disconnected first.
OutlinePanel::~OutlinePanel() {
  g_signal_handlers_disconnect_by_data(widget(), this);
  g_signal_handlers_disconnect_by_data(filter_, this);
  g_signal_handlers_disconnect_by_data(list_, this);
  // The click gesture was not kept in a field, so it is found among the list's controllers.
  // Handlers are matched by their data, which leaves GTK's own controllers as they are.
  GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(list_));
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    auto* controller = g_list_model_get_item(controllers, i);
    g_signal_handlers_disconnect_by_data(controller, this);
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  // The rows still bound read entries_: take the list's model away while they are valid.
  gtk_list_view_set_model(list_, nullptr);
}

void OutlinePanel::setEntries(std::vector<OutlineEntry> entries) {
  if (entries == entries_) return;  // what is folded and selected stays as it is
  // Read before entries_ changes, because the rows still index the old entries.
  const std::string selected = selectedAnchor();
  entries_ = std::move(entries);
  if (!gtk_widget_get_visible(widget())) {
    // A hidden outline makes its rows when it is shown: the rows of a long document's
    // thousands of headings take longer than its first screen, which comes first. Until
    // then the list holds no rows of the entries before.
    stale_ = true;
    // While already stale, selectedAnchor returned the pending anchor itself, so several changes
    // in a row on a hidden panel do not lose it.
    pendingAnchor_ = selected;
    tree_ = GObjectPtr<GtkTreeListModel>::adopt(gtk_tree_list_model_new(
        G_LIST_MODEL(g_list_store_new(WREN_TYPE_OUTLINE_ITEM)), FALSE, TRUE, childrenOf, nullptr, nullptr));
    gtk_single_selection_set_model(selection_.get(), G_LIST_MODEL(tree_.get()));
    return;
  }
  rebuild();
  if (!selected.empty()) selectAnchor(selected);
}

void OutlinePanel::buildIfStale() {
  if (!stale_) return;
  // Cleared before selectAnchor, which would otherwise only store the anchor again.
  stale_ = false;
  rebuild();
  if (!pendingAnchor_.empty()) selectAnchor(std::exchange(pendingAnchor_, std::string()));
}

// Makes one item per heading and puts it into its parent's store, or into the root. With parents
// none, 0, 0, none, the root gets items 0 and 3, and item 0 gets 1 and 2. A parent must come
// before its children, as its item is looked up while `items` is still being filled.
void OutlinePanel::rebuild() {
  const std::vector<std::optional<std::size_t>> parents = outlineParents(entries_);
  GListStore* root = g_list_store_new(WREN_TYPE_OUTLINE_ITEM);
  std::vector<WrenOutlineItem*> items(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    items[i] = wren_outline_item_new(static_cast<guint>(i));
    GListStore* into = parents[i] ? wren_outline_item_children(items[*parents[i]]) : root;
    g_list_store_append(into, items[i]);
  }
  // The stores hold the items now. The references are kept until here because later headings still
  // look up their parents in `items`.
  for (WrenOutlineItem* item : items) g_object_unref(item);
  // A new root model: the tree model rebuilds its rows at once.
  tree_ = GObjectPtr<GtkTreeListModel>::adopt(
      gtk_tree_list_model_new(G_LIST_MODEL(root), FALSE, TRUE, childrenOf, nullptr, nullptr));
  // Puts the new tree in place, or the matches among the new entries if a filter is typed.
  applyFilter();
}

void OutlinePanel::applyFilter() {
  const std::string typed = gtk_editable_get_text(GTK_EDITABLE(filter_));
  if (typed.empty()) {
    // Setting the model takes its own reference, unlike the constructor, so none is added here.
    gtk_single_selection_set_model(selection_.get(), G_LIST_MODEL(tree_.get()));
    gtk_single_selection_set_selected(selection_.get(), GTK_INVALID_LIST_POSITION);
  } else {
    std::vector<std::pair<int, guint>> found;
    for (guint i = 0; i < entries_.size(); ++i) {
      // A heading without a score does not match and is left out.
      if (auto score = matchHeading(entries_[i].title, typed)) found.emplace_back(*score, i);
    }
    // Lower scores come first and equal ones stay in document order: the pairs (2, 0), (0, 3), (2,
    // 5) give headings 3, 0, 5.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    GListStore* flat = g_list_store_new(WREN_TYPE_OUTLINE_ITEM);
    for (const auto& [score, index] : found) {
      WrenOutlineItem* item = wren_outline_item_new(index);
      g_list_store_append(flat, item);
      g_object_unref(item);
    }
    matches_ = GObjectPtr<GtkTreeListModel>::adopt(
        gtk_tree_list_model_new(G_LIST_MODEL(flat), FALSE, FALSE, noChildren, nullptr, nullptr));
    gtk_single_selection_set_model(selection_.get(), G_LIST_MODEL(matches_.get()));
    // Selects the best match, so Enter in the filter jumps straight to it.
    gtk_single_selection_set_selected(selection_.get(), found.empty() ? GTK_INVALID_LIST_POSITION : 0);
  }
}

// Searches only the rows the list has now: a heading that is folded away or filtered out is not
// found, and the selection stays. If several headings share an anchor, the first row wins.
void OutlinePanel::selectAnchor(const std::string& anchor) {
  if (stale_) {
    pendingAnchor_ = anchor;
    return;
  }
  GListModel* rows = gtk_single_selection_get_model(selection_.get());
  const guint count = g_list_model_get_n_items(rows);
  for (guint position = 0; position < count; ++position) {
    gpointer row = g_list_model_get_item(rows, position);
    const bool found = entries_[indexOfRow(row)].anchor == anchor;
    g_object_unref(row);
    if (!found) continue;
    // A row already selected is not scrolled to again, so the list stays where the user left it.
    if (gtk_single_selection_get_selected(selection_.get()) != position) {
      gtk_single_selection_set_selected(selection_.get(), position);
      gtk_widget_activate_action(GTK_WIDGET(list_), "list.scroll-to-item", "u", position);
    }
    return;
  }
}

// While stale there are no rows to ask, so the remembered anchor stands for the selection.
std::string OutlinePanel::selectedAnchor() const {
  if (stale_) return pendingAnchor_;
  // The selected item is borrowed from the selection model, so it is not released.
  gpointer row = gtk_single_selection_get_selected_item(selection_.get());
  return row != nullptr ? entries_[indexOfRow(row)].anchor : std::string();
}

// Depth and title of each row in list order. Headings in a folded branch are missing, and filtered
// rows all have depth 0.
std::vector<std::pair<int, std::string>> OutlinePanel::shownRows() const {
  std::vector<std::pair<int, std::string>> rows;
  GListModel* model = gtk_single_selection_get_model(selection_.get());
  for (guint position = 0; position < g_list_model_get_n_items(model); ++position) {
    gpointer row = g_list_model_get_item(model, position);
    rows.emplace_back(static_cast<int>(gtk_tree_list_row_get_depth(GTK_TREE_LIST_ROW(row))),
                      entries_[indexOfRow(row)].title);
    g_object_unref(row);
  }
  return rows;
}

void OutlinePanel::jumpToSelected() {
  gpointer row = gtk_single_selection_get_selected_item(selection_.get());
  // The row is null when nothing is selected, as after a click on empty space in a list without a
  // selection.
  if (row != nullptr && onJump) onJump(entries_[indexOfRow(row)]);
}

}  // namespace wren

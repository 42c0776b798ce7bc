/*
 * Builds the panel's widgets and fills its rows from folder reads done on worker threads. Opening
 * a folder goes through rowExpanded to startListing; the result comes back to finishListing, which
 * merges it into the folder's store, may start a watch, and resumes a pending reveal. The
 * selection switches between the tree and a flat list of matches, and both hand out GtkTreeListRow
 * objects, so the row code serves both. Work results find the panel through the Shared they were
 * started with, so clearing its pointer drops late ones.
 */
#include "app/window/FilesPanel.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "app/core/BackgroundWork.h"
#include "app/core/LocalFileRules.h"
#include "app/core/ProcessClock.h"
#include "app/window/FileItem.h"

namespace wren {

// Results of worker threads come back through this; `panel` is cleared when the panel goes
// or shows another project, and `cancel` stops the work still running for it.
struct FilesPanel::Shared {
  // Looked at in callbacks on the main loop, while the worker code reads just `cancel`.
  FilesPanel* panel = nullptr;
  Cancel cancel{false};
};

// A folder being listed: the worker leaves the entries here and tells the main loop, which
// may take them earlier (takeFinishedListings).
struct FilesPanel::Listing {
  std::string folder;
  // Holds a reference, so the store outlives its row if the folder's item is removed while the
  // worker still reads.
  GObjectPtr<GListStore> into;
  // True when a folder is listed on opening, false when a Watch asks for the listing, since that
  // folder is watched already.
  bool watchIt = false;
  std::mutex mutex;
  std::optional<FolderListing> result;  // under the mutex
  // Stops the posted callback from applying a listing that takeFinishedListings has already shown,
  // which would also count `pending_` down twice.
  bool applied = false;                 // the main loop's
};

// A folder listed: read again a moment after files in it change (a burst of changes, once).
struct FilesPanel::Watch {
  FilesPanel* panel = nullptr;
  std::string folder;
  GObjectPtr<GListStore> store;
  GObjectPtr<GFileMonitor> monitor;
  SourceGuard again;
  // The signal handler holds a raw pointer to this object, so it is disconnected before the memory
  // goes, even if something else still references the monitor.
  ~Watch() {
    if (monitor) {
      g_signal_handlers_disconnect_by_data(monitor.get(), this);
      g_file_monitor_cancel(monitor.get());
    }
  }
};

namespace {

constexpr guint kRelistDelayMs = 200;
constexpr const char* kItemKey = "wren-list-item";

// Tells the tree model what lies under a row. The model takes over the reference returned, hence
// the extra ref. A folder gives its store even while that is empty, so it can be expanded before
// it is read; null marks a document as a leaf.
GListModel* childrenOf(gpointer item, gpointer) {
  GListStore* children = wren_file_item_children(WREN_FILE_ITEM(item));
  return children != nullptr ? G_LIST_MODEL(g_object_ref(children)) : nullptr;
}

// The filter's matches go through a tree model too, although nothing in it opens, so that its rows
// are GtkTreeListRow objects as itemOfRow expects.
GListModel* noChildren(gpointer, gpointer) { return nullptr; }

// The item a row of either model shows (a new reference).
WrenFileItem* itemOfRow(gpointer row) {
  return WREN_FILE_ITEM(gtk_tree_list_row_get_item(GTK_TREE_LIST_ROW(row)));
}

// True for something below the folder, not for the folder itself. With folder "/a/b", "/a/b/x.md"
// passes, while "/a/bc/x.md" fails because the character at index 4 is 'c' and not '/'. The size
// test comes first and keeps that index in range.
bool startsWithFolder(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Folding both the typed text and the file name makes the filter ignore case: "READ" becomes
// "read" and is found in "readme.md". The text must be valid UTF-8.
std::string casefolded(const std::string& text) {
  char* folded = g_utf8_casefold(text.c_str(), -1);
  std::string result = folded;
  g_free(folded);
  return result;
}

}  // namespace

// The column is sunk, so the panel owns a reference to it. The filter, list and label are plain
// pointers kept alive by the widget tree under that column.
FilesPanel::FilesPanel()
    : column_(GObjectPtr<GtkWidget>::sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))),
      filter_(GTK_SEARCH_ENTRY(gtk_search_entry_new())),
      problem_(GTK_LABEL(gtk_label_new(nullptr))),
      top_(GObjectPtr<GListStore>::adopt(g_list_store_new(WREN_TYPE_FILE_ITEM))),
      shared_(std::make_shared<Shared>()) {
  shared_->panel = this;
  gtk_widget_add_css_class(widget(), "wren-files");
  g_object_set(filter_, "placeholder-text", "Filter documents", nullptr);
  gtk_accessible_update_property(GTK_ACCESSIBLE(filter_), GTK_ACCESSIBLE_PROPERTY_LABEL, "Filter documents", -1);
  GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_margin_start(top, 6);
  gtk_widget_set_margin_end(top, 6);
  gtk_widget_set_margin_top(top, 6);
  gtk_widget_set_margin_bottom(top, 6);
  gtk_widget_set_hexpand(GTK_WIDGET(filter_), TRUE);
  gtk_box_append(GTK_BOX(top), GTK_WIDGET(filter_));
  GtkWidget* search = gtk_button_new_from_icon_name("system-search-symbolic");
  gtk_widget_add_css_class(search, "flat");
  gtk_widget_set_tooltip_text(search, "Search in the folder's documents");
  gtk_accessible_update_property(GTK_ACCESSIBLE(search), GTK_ACCESSIBLE_PROPERTY_LABEL, "Search in Folder", -1);
  gtk_actionable_set_action_name(GTK_ACTIONABLE(search), "win.search-folder");
  gtk_box_append(GTK_BOX(top), search);

  // The tree and selection constructors take over the reference passed to them, so an extra one is
  // made for the panel to keep. The first FALSE makes the model yield GtkTreeListRow wrappers,
  // which itemOfRow needs; the second keeps folders closed, so none is read before it is opened.
  tree_ = GObjectPtr<GtkTreeListModel>::adopt(
      gtk_tree_list_model_new(G_LIST_MODEL(g_object_ref(top_.get())), FALSE, FALSE, childrenOf, nullptr, nullptr));
  selection_ = GObjectPtr<GtkSingleSelection>::adopt(gtk_single_selection_new(G_LIST_MODEL(g_object_ref(tree_.get()))));
  // Without this the first row would become selected as soon as rows arrive, before the shown
  // document is revealed.
  gtk_single_selection_set_autoselect(selection_.get(), FALSE);
  gtk_single_selection_set_can_unselect(selection_.get(), TRUE);

  GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
  g_signal_connect(factory, "setup", G_CALLBACK(+[](GtkListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* expander = gtk_tree_expander_new();
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_append(GTK_BOX(line), gtk_image_new());
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_box_append(GTK_BOX(line), label);
    gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), line);
    // Lets the click handler get from a widget under the pointer to its list item, and so to the
    // position the item has at that time.
    g_object_set_data(G_OBJECT(expander), kItemKey, item);
    gtk_list_item_set_child(item, expander);
  }), nullptr);
  // List items are reused as the list scrolls, so everything that depends on the row is set again
  // here: icon, text, tooltip and the expander's row. The first child of the line is the icon and
  // the last is the label, in the order "setup" appended them.
  g_signal_connect(factory, "bind", G_CALLBACK(+[](GtkListItemFactory*, GtkListItem* listItem, FilesPanel* self) {
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(listItem));
    GtkTreeExpander* expander = GTK_TREE_EXPANDER(gtk_list_item_get_child(listItem));
    gtk_tree_expander_set_list_row(expander, row);
    WrenFileItem* item = itemOfRow(row);
    GtkWidget* line = gtk_tree_expander_get_child(expander);
    GtkWidget* icon = gtk_widget_get_first_child(line);
    gtk_image_set_from_icon_name(GTK_IMAGE(icon), wren_file_item_is_folder(item) ? "folder-symbolic"
                                                                                  : "text-x-generic-symbolic");
    // In the filter's flat list a document shows where it lies.
    const bool flat = gtk_single_selection_get_model(self->selection_.get()) != G_LIST_MODEL(self->tree_.get());
    const std::string shown = flat ? shownRelativePath(self->root_.folder, wren_file_item_path(item))
                                   : wren_file_item_name(item);
    gtk_label_set_text(GTK_LABEL(gtk_widget_get_last_child(line)), shown.c_str());
    gtk_widget_set_tooltip_text(GTK_WIDGET(expander), shown.c_str());
    g_object_unref(item);
    // Opening a folder's row lists it.
    if (g_object_get_data(G_OBJECT(row), "wren-watched") == nullptr) {
      // The same row can be bound many times. The mark leaves it with one handler, however often
      // it scrolls into view.
      g_object_set_data(G_OBJECT(row), "wren-watched", self);
      g_signal_connect(row, "notify::expanded", G_CALLBACK(+[](GtkTreeListRow* expanded, GParamSpec*, gpointer data) {
        auto* panel = static_cast<FilesPanel*>(data);
        panel->rowExpanded(expanded);
      }), self);
    }
  }), this);
  list_ = GTK_LIST_VIEW(gtk_list_view_new(GTK_SELECTION_MODEL(g_object_ref(selection_.get())), factory));
  gtk_widget_add_css_class(GTK_WIDGET(list_), "navigation-sidebar");
  gtk_accessible_update_property(GTK_ACCESSIBLE(list_), GTK_ACCESSIBLE_PROPERTY_LABEL, "Files", -1);
  g_signal_connect_swapped(list_, "activate", G_CALLBACK(+[](FilesPanel* self, guint position) {
    self->openRow(position, false);
  }), this);
  // A click opens a document (the middle button or Ctrl: in a new window) or opens a folder.
  GtkGesture* click = gtk_gesture_click_new();
  // Zero makes the gesture report every button; the handler below picks out the primary and middle
  // ones.
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
  g_signal_connect(click, "released", G_CALLBACK(+[](GtkGestureClick* gesture, int, double x, double y,
                                                      FilesPanel* self) {
    const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    const GdkModifierType state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
    // Walks up from the innermost widget under the pointer until it meets the expander that
    // carries the list item. A click on empty space below the rows finds none and does nothing.
    for (GtkWidget* at = gtk_widget_pick(GTK_WIDGET(self->list_), x, y, GTK_PICK_DEFAULT); at != nullptr;
         at = gtk_widget_get_parent(at)) {
      // The expander's arrow opens and closes the folder itself.
      if (g_strcmp0(gtk_widget_get_css_name(at), "expander") == 0) return;
      if (auto* item = static_cast<GtkListItem*>(g_object_get_data(G_OBJECT(at), kItemKey))) {
        if (button != GDK_BUTTON_PRIMARY && button != GDK_BUTTON_MIDDLE) return;
        self->openRow(gtk_list_item_get_position(item),
                      button == GDK_BUTTON_MIDDLE || (state & GDK_CONTROL_MASK) != 0);
        return;
      }
    }
  }), this);
  gtk_widget_add_controller(GTK_WIDGET(list_), GTK_EVENT_CONTROLLER(click));

  // Keys typed while the list has the focus go to the filter entry, so typing there starts
  // filtering.
  gtk_search_entry_set_key_capture_widget(filter_, GTK_WIDGET(list_));
  g_signal_connect_swapped(filter_, "search-changed", G_CALLBACK(+[](FilesPanel* self) { self->applyFilter(); }),
                           this);
  g_signal_connect_swapped(filter_, "activate", G_CALLBACK(+[](FilesPanel* self) {
    // Enter opens the first match while the flat list is shown. In the tree, row 0 is just the
    // project's first entry, so Enter does nothing there.
    if (gtk_single_selection_get_model(self->selection_.get()) != G_LIST_MODEL(self->tree_.get())) {
      self->openRow(0, false);
    }
  }), this);
  g_signal_connect_swapped(filter_, "stop-search", G_CALLBACK(+[](FilesPanel* self) {
    // Emptying the entry emits "search-changed", and applyFilter then brings the tree back.
    gtk_editable_set_text(GTK_EDITABLE(self->filter_), "");
    gtk_widget_grab_focus(GTK_WIDGET(self->list_));
  }), this);

  // The window is built and shown before the main loop runs again, so a listing finished
  // meanwhile would only come after its first frames: it is taken as the panel is realized.
  g_signal_connect_swapped(widget(), "realize", G_CALLBACK(+[](FilesPanel* self) { self->takeFinishedListings(); }),
                           this);

  GtkWidget* scroller = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), GTK_WIDGET(list_));
  gtk_widget_set_vexpand(scroller, TRUE);
  gtk_label_set_wrap(problem_, TRUE);
  gtk_label_set_xalign(problem_, 0);
  gtk_widget_add_css_class(GTK_WIDGET(problem_), "dim-label");
  gtk_widget_add_css_class(GTK_WIDGET(problem_), "caption");
  gtk_widget_set_margin_start(GTK_WIDGET(problem_), 8);
  gtk_widget_set_margin_end(GTK_WIDGET(problem_), 8);
  gtk_widget_set_margin_bottom(GTK_WIDGET(problem_), 6);
  gtk_widget_set_visible(GTK_WIDGET(problem_), FALSE);
  gtk_box_append(GTK_BOX(widget()), top);
  gtk_box_append(GTK_BOX(widget()), scroller);
  gtk_box_append(GTK_BOX(widget()), GTK_WIDGET(problem_));
}

// The widgets may outlive the panel if something else holds them, so handlers that carry `this`
// are taken off explicitly. Clearing the Shared pointer first makes results already posted to the
// main loop return without touching the panel.
FilesPanel::~FilesPanel() {
  shared_->panel = nullptr;
  shared_->cancel = true;
  // The filter's walk watches its own flag, not the one in Shared, so it has to be stopped
  // separately.
  if (filterCancel_) *filterCancel_ = true;
  watches_.clear();
  g_signal_handlers_disconnect_by_data(filter_, this);
  g_signal_handlers_disconnect_by_data(list_, this);
  g_signal_handlers_disconnect_by_data(widget(), this);
  // The click handler is connected to the gesture and not to the list, so disconnecting from the
  // list does not reach it. The model and the items taken from it come with references to release.
  GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(list_));
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    auto* controller = g_list_model_get_item(controllers, i);
    g_signal_handlers_disconnect_by_data(controller, this);
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  // Rows keep handlers that point here: drop them with the model.
  const guint rows = g_list_model_get_n_items(G_LIST_MODEL(tree_.get()));
  for (guint i = 0; i < rows; ++i) {
    gpointer row = g_list_model_get_item(G_LIST_MODEL(tree_.get()), i);
    g_signal_handlers_disconnect_by_data(row, this);
    g_object_unref(row);
  }
  gtk_list_view_set_model(list_, nullptr);
}

void FilesPanel::showDocument(const std::string& documentPath) {
  // The reveal compares paths as exact strings, so the resolved path is used where there is one,
  // and the given path otherwise.
  shown_ = realPathOf(documentPath).value_or(documentPath);
  const ProjectRoot root = projectRootFor(documentPath);
  // A document of the same project leaves the tree as it is, with its open folders.
  if (root.folder != root_.folder || !tree_) setRoot(root);
  reveal_ = shown_;
  // Tried at once because the folder may be listed already; if not, finishListing calls it again
  // when rows arrive.
  continueReveal();
}

void FilesPanel::setRoot(const ProjectRoot& root) {
  // Work still running for the old project is abandoned.
  shared_->panel = nullptr;
  shared_->cancel = true;
  // The new work needs a Shared of its own: the old one stays cancelled for workers that still
  // hold it. This must come before startListing and countDocuments, which capture `shared_`.
  shared_ = std::make_shared<Shared>();
  shared_->panel = this;
  // Callbacks of the old project find a null panel and return before they count down, so starting
  // again from zero keeps the count right.
  pending_ = 0;
  inFlight_.clear();
  watches_.clear();
  root_ = root;
  several_.reset();
  setProblem("");
  g_list_store_remove_all(top_.get());
  startListing(root_.folder, top_.get(), true);
  countDocuments();
  // The matches shown belong to the old project, so text still in the filter is searched for again
  // in the new one.
  if (!std::string(gtk_editable_get_text(GTK_EDITABLE(filter_))).empty()) applyFilter();
}

// Reads a folder in the background and has the result merged into `store`. The listing is shared
// between the worker, the posted callback and `inFlight_`, so whichever lets go last frees it.
// `pending_` goes up here and down in finishListing.
void FilesPanel::startListing(const std::string& folder, GListStore* store, bool watchIt) {
  ++pending_;
  auto listing = std::make_shared<Listing>();
  listing->folder = folder;
  listing->into = GObjectPtr<GListStore>::ref(store);
  listing->watchIt = watchIt;
  inFlight_.push_back(listing);
  std::shared_ptr<Shared> shared = shared_;
  runInBackground([shared, listing] {
    // Read outside the lock, so a slow folder does not hold up finishListing, which takes the same
    // mutex on the main loop.
    FolderListing found = listFolder(listing->folder, &shared->cancel);
    {
      std::lock_guard lock(listing->mutex);
      listing->result = std::move(found);
    }
    runOnMainLoop([shared, listing] {
      if (FilesPanel* self = shared->panel) self->finishListing(listing);
    });
  });
}

// Reached from the posted callback or from takeFinishedListings, whichever comes first. A listing
// without a result yet is left in flight for its callback.
void FilesPanel::finishListing(const std::shared_ptr<Listing>& listing) {
  if (listing->applied) return;
  {
    std::lock_guard lock(listing->mutex);
    if (!listing->result) return;
  }
  listing->applied = true;
  std::erase(inFlight_, listing);
  --pending_;
  // The result is read without the lock here: the worker writes it once, and finding it set under
  // the mutex means that write is over.
  merge(listing->into.get(), *listing->result);
  // Taken for the first top-level listing of the panel's life; later projects and re-reads leave
  // the time as it is.
  if (listing->into.get() == top_.get() && !firstLevelMs_) {
    firstLevelMs_ = millisecondsSinceProcessStart();
    noteFirstLevelDrawn();
  }
  if (listing->result->problem) setProblem(*listing->result->problem);
  if (listing->watchIt) watch(listing->folder, listing->into.get());
  continueReveal();
}

void FilesPanel::takeFinishedListings() {
  // Goes over a copy, because finishListing erases from `inFlight_` and may add to it when a
  // reveal opens the next folder.
  for (const std::shared_ptr<Listing>& listing : std::vector(inFlight_)) finishListing(listing);
}

void FilesPanel::whenFirstLevelDrawn(std::function<void()> task) {
  if (firstLevelDrawnMs_) {
    task();
  } else {
    firstLevelWaiters_.push_back(std::move(task));
  }
}

void FilesPanel::noteFirstLevelDrawn() {
  // The rows draw at the first paint after they came; a panel not on screen yet, once it is.
  GdkFrameClock* clock = gtk_widget_get_mapped(GTK_WIDGET(list_)) ? gtk_widget_get_frame_clock(GTK_WIDGET(list_))
                                                                  : nullptr;
  if (clock == nullptr) {
    g_signal_connect_swapped(list_, "map", G_CALLBACK(+[](FilesPanel* self) {
      // Matches the "map" signal as well as the data: disconnecting by data alone would also
      // remove the list's "activate" handler.
      g_signal_handlers_disconnect_matched(self->list_, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                           g_signal_lookup("map", GTK_TYPE_WIDGET), 0, nullptr, nullptr, self);
      if (!self->firstLevelDrawnMs_) self->noteFirstLevelDrawn();
    }), this);
    return;
  }
  // Lives on the heap because the handler's id is known only after connecting, yet the handler
  // needs it to disconnect itself. The weak pointer lets the callback find out that the panel has
  // gone.
  struct Wait {
    std::weak_ptr<Shared> panel;
    gulong handler = 0;
  };
  auto* wait = new Wait{shared_};
  wait->handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* frames, Wait* w) {
    g_signal_handler_disconnect(frames, w->handler);
    // Takes ownership back, so the Wait is freed on every way out of the callback.
    std::unique_ptr<Wait> done(w);
    auto shared = done->panel.lock();
    FilesPanel* self = shared ? shared->panel : nullptr;
    if (self == nullptr || self->firstLevelDrawnMs_) return;
    // Set before the tasks run, so a task that calls whenFirstLevelDrawn again is served at once
    // rather than added to a list already taken.
    self->firstLevelDrawnMs_ = millisecondsSinceProcessStart();
    for (auto& task : std::exchange(self->firstLevelWaiters_, {})) task();
  }), wait);
  // Asks for a frame, so that "after-paint" comes even if nothing else needs drawing.
  gtk_widget_queue_draw(GTK_WIDGET(list_));
}

// Brings a store in line with a listing, in the listing's order. First it removes rows whose path
// is gone, then it walks the entries and inserts what is missing at its place. With rows a, c and
// entries a, b, c, a matches at 0, b is inserted at 1, and c, now at 2, matches and keeps its
// object.
void FilesPanel::merge(GListStore* store, const FolderListing& listing) {
  if (g_list_model_get_n_items(G_LIST_MODEL(store)) == 0) {
    // A folder listed for the first time: its rows arrive at once, not one change each.
    std::vector<gpointer> items;
    for (const ProjectEntry& entry : listing.entries) {
      items.push_back(wren_file_item_new(entry.name.c_str(), entry.path.c_str(), entry.isFolder));
    }
    g_list_store_splice(store, 0, 0, items.data(), static_cast<guint>(items.size()));
    // The store took its own references in the splice, so the ones from creation are released.
    for (gpointer item : items) g_object_unref(item);
    return;
  }
  // Rows that stay keep their objects, so an open folder stays open and listed.
  std::vector<std::string> wanted;
  for (const ProjectEntry& entry : listing.entries) wanted.push_back(entry.path);
  // Goes from the end, so that a removal does not shift the rows still to be checked.
  for (guint i = g_list_model_get_n_items(G_LIST_MODEL(store)); i-- > 0;) {
    auto* item = WREN_FILE_ITEM(g_list_model_get_item(G_LIST_MODEL(store), i));
    const bool keep = std::find(wanted.begin(), wanted.end(), wren_file_item_path(item)) != wanted.end();
    g_object_unref(item);
    if (!keep) g_list_store_remove(store, i);
  }
  for (guint position = 0; position < listing.entries.size(); ++position) {
    const ProjectEntry& entry = listing.entries[position];
    bool present = false;
    if (position < g_list_model_get_n_items(G_LIST_MODEL(store))) {
      auto* item = WREN_FILE_ITEM(g_list_model_get_item(G_LIST_MODEL(store), position));
      // The kind is compared as well as the path, since an item's kind and child store are fixed
      // when it is created.
      present = entry.path == wren_file_item_path(item) && bool(wren_file_item_is_folder(item)) == entry.isFolder;
      g_object_unref(item);
    }
    if (present) continue;
    WrenFileItem* item = wren_file_item_new(entry.name.c_str(), entry.path.c_str(), entry.isFolder);
    g_list_store_insert(store, position, item);
    g_object_unref(item);
  }
  // A kept row of the other kind (a file replaced by a folder) is left after the new one.
  while (g_list_model_get_n_items(G_LIST_MODEL(store)) > listing.entries.size()) {
    g_list_store_remove(store, static_cast<guint>(listing.entries.size()));
  }
}

void FilesPanel::watch(const std::string& folder, GListStore* store) {
  // One watch per store is enough, as a second would read the folder twice for the same change.
  for (const auto& existing : watches_) {
    if (existing->store.get() == store) return;
  }
  GFile* file = g_file_new_for_path(folder.c_str());
  GFileMonitor* monitor = g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
  g_object_unref(file);
  // Not every folder can be monitored; its rows then stay as they were listed.
  if (monitor == nullptr) return;
  auto watch = std::make_unique<Watch>();
  watch->panel = this;
  watch->folder = folder;
  watch->store = GObjectPtr<GListStore>::ref(store);
  watch->monitor = GObjectPtr<GFileMonitor>::adopt(monitor);
  g_signal_connect(monitor, "changed", G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event,
                                                      Watch* w) {
    // Writing to a file does not change which rows exist, so these events need no new listing.
    if (event == G_FILE_MONITOR_EVENT_CHANGED || event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT) return;
    // The delay runs from the first event and later ones do not extend it: events at 0, 50 and 150
    // ms give one listing at about 200 ms.
    if (w->again.active()) return;
    w->again.set(g_timeout_add(kRelistDelayMs, [](gpointer data) {
      auto* pending = static_cast<Watch*>(data);
      // GLib destroys the source once the callback returns G_SOURCE_REMOVE, so the guard must let
      // go of it before that.
      pending->again.forget();
      pending->panel->startListing(pending->folder, pending->store.get(), false);
      return G_SOURCE_REMOVE;
    }, w));
  }), watch.get());
  // Moving the unique_ptr leaves the Watch at the same address, which the signal handler relies on
  // as the vector grows.
  watches_.push_back(std::move(watch));
}

// Called by the row's handler and also directly after a row is expanded in code. The flag is set
// before the listing starts, so the second call for the same opening finds it set and does
// nothing.
void FilesPanel::rowExpanded(GtkTreeListRow* row) {
  if (!gtk_tree_list_row_get_expanded(row)) return;
  WrenFileItem* item = itemOfRow(row);
  if (wren_file_item_is_folder(item) && !wren_file_item_listed(item)) {
    wren_file_item_set_listed(item, TRUE);
    startListing(wren_file_item_path(item), wren_file_item_children(item), true);
  }
  g_object_unref(item);
}

// The position counts rows of the tree, even while the filter's flat list is shown. A position
// past the end gives no row and is ignored.
void FilesPanel::expandRow(guint position) {
  GtkTreeListRow* row = gtk_tree_list_model_get_row(tree_.get(), position);
  if (row == nullptr) return;
  gtk_tree_list_row_set_expanded(row, TRUE);
  rowExpanded(row);  // a row never bound has no handler yet
  g_object_unref(row);
}

// Works one folder level at a time. For "/p/a/b/x.md" the first run opens "/p/a" and returns; when
// that is listed, the next run passes it and opens "/p/a/b"; the run after that finds the document
// and selects it.
void FilesPanel::continueReveal() {
  if (reveal_.empty()) return;
  GListModel* rows = G_LIST_MODEL(tree_.get());
  // Can be counted once, because the step that may add rows returns straight after.
  const guint count = g_list_model_get_n_items(rows);
  for (guint position = 0; position < count; ++position) {
    GtkTreeListRow* row = gtk_tree_list_model_get_row(tree_.get(), position);
    WrenFileItem* item = itemOfRow(row);
    const std::string path = wren_file_item_path(item);
    const bool folder = wren_file_item_is_folder(item);
    g_object_unref(item);
    if (path == reveal_) {
      g_object_unref(row);
      reveal_.clear();
      // The position belongs to the tree and would point at another row in the flat list. While
      // filtering, the reveal ends without selecting; emptying the filter starts it again from
      // `shown_`.
      if (gtk_single_selection_get_model(selection_.get()) == rows) {
        gtk_single_selection_set_selected(selection_.get(), position);
        gtk_widget_activate_action(GTK_WIDGET(list_), "list.scroll-to-item", "u", position);
      }
      return;
    }
    if (folder && startsWithFolder(reveal_, path) && !gtk_tree_list_row_get_expanded(row)) {
      // Continued once the folder is listed.
      gtk_tree_list_row_set_expanded(row, TRUE);
      rowExpanded(row);
      g_object_unref(row);
      return;
    }
    g_object_unref(row);
  }
}

void FilesPanel::applyFilter() {
  // Each change of the text replaces the search before it, so the earlier walk is told to stop.
  if (filterCancel_) *filterCancel_ = true;
  filterCancel_.reset();
  const std::string typed = gtk_editable_get_text(GTK_EDITABLE(filter_));
  if (typed.empty()) {
    gtk_single_selection_set_model(selection_.get(), G_LIST_MODEL(tree_.get()));
    reveal_ = shown_;
    continueReveal();
    return;
  }
  auto cancel = std::make_shared<Cancel>(false);
  filterCancel_ = cancel;
  ++pending_;
  std::shared_ptr<Shared> shared = shared_;
  const std::string root = root_.folder;
  const std::string wanted = casefolded(typed);
  runInBackground([shared, cancel, root, wanted] {
    auto found = std::make_shared<std::vector<ProjectEntry>>();
    walkDocuments(root, [&](const std::string& path) {
      // Only the file's own name is matched, not the folders above it. The display name is valid
      // UTF-8 whatever the bytes on disk, as casefolding needs.
      char* base = g_path_get_basename(path.c_str());
      char* shown = g_filename_display_name(base);
      if (casefolded(shown).find(wanted) != std::string::npos) found->push_back({shown, path, false});
      g_free(shown);
      g_free(base);
      return true;
    }, {}, cancel.get());
    runOnMainLoop([shared, cancel, found] {
      FilesPanel* self = shared->panel;
      if (self == nullptr) return;
      // Counts down before the cancel check, since a replaced search was counted too; otherwise
      // busy() would stay true.
      --self->pending_;
      // A search that finished late must not cover newer matches, or the tree after the text was
      // emptied.
      if (*cancel) return;
      GListStore* flat = g_list_store_new(WREN_TYPE_FILE_ITEM);
      for (const ProjectEntry& entry : *found) {
        WrenFileItem* item = wren_file_item_new(entry.name.c_str(), entry.path.c_str(), FALSE);
        g_list_store_append(flat, item);
        g_object_unref(item);
      }
      self->matches_ = GObjectPtr<GtkTreeListModel>::adopt(
          gtk_tree_list_model_new(G_LIST_MODEL(flat), FALSE, FALSE, noChildren, nullptr, nullptr));
      gtk_single_selection_set_model(self->selection_.get(), G_LIST_MODEL(self->matches_.get()));
      gtk_single_selection_set_selected(self->selection_.get(), found->empty() ? GTK_INVALID_LIST_POSITION : 0);
    });
  });
}

// The position refers to whichever model is shown. One past the end, such as row 0 when nothing
// matched, gives no row and does nothing. A folder is toggled, and the `newWindow` choice matters
// just for documents.
void FilesPanel::openRow(guint position, bool newWindow) {
  GListModel* rows = gtk_single_selection_get_model(selection_.get());
  gpointer row = g_list_model_get_item(rows, position);
  if (row == nullptr) return;
  WrenFileItem* item = itemOfRow(row);
  const std::string path = wren_file_item_path(item);
  const bool folder = wren_file_item_is_folder(item);
  g_object_unref(item);
  if (folder) {
    const bool expanded = gtk_tree_list_row_get_expanded(GTK_TREE_LIST_ROW(row));
    gtk_tree_list_row_set_expanded(GTK_TREE_LIST_ROW(row), !expanded);
    rowExpanded(GTK_TREE_LIST_ROW(row));
  } else if (onOpen) {
    onOpen(path, newWindow);
  }
  g_object_unref(row);
}

void FilesPanel::setProblem(const std::string& text) {
  gtk_label_set_text(problem_, text.c_str());
  gtk_widget_set_visible(GTK_WIDGET(problem_), !text.empty());
}

// The label's visibility is the state here: setProblem hides it for an empty text.
std::string FilesPanel::problem() const {
  return gtk_widget_get_visible(GTK_WIDGET(problem_)) ? gtk_label_get_text(problem_) : "";
}

void FilesPanel::countDocuments() {
  ++pending_;
  std::shared_ptr<Shared> shared = shared_;
  const std::string root = root_.folder;
  runInBackground([shared, root] {
    int found = 0;
    // Two documents settle the question, so the callback returns false at the second one instead
    // of counting the whole project.
    walkDocuments(root, [&](const std::string&) { return ++found < 2; }, {}, &shared->cancel);
    runOnMainLoop([shared, found] {
      FilesPanel* self = shared->panel;
      if (self == nullptr) return;
      --self->pending_;
      self->several_ = found >= 2;
      if (self->onCounted) self->onCounted();
    });
  });
}

// Reads the model and not the widgets, so rows scrolled out of view are included. An open folder
// "docs" holding "a.md" gives {0, "docs/"} and {1, "a.md"}; in the flat list the depth is 0
// throughout.
std::vector<std::pair<int, std::string>> FilesPanel::shownRows() const {
  std::vector<std::pair<int, std::string>> rows;
  GListModel* model = gtk_single_selection_get_model(selection_.get());
  for (guint position = 0; position < g_list_model_get_n_items(model); ++position) {
    gpointer row = g_list_model_get_item(model, position);
    WrenFileItem* item = itemOfRow(row);
    const bool flat = model != G_LIST_MODEL(tree_.get());
    std::string name = flat ? shownRelativePath(root_.folder, wren_file_item_path(item)) : wren_file_item_name(item);
    if (wren_file_item_is_folder(item)) name += "/";
    rows.emplace_back(static_cast<int>(gtk_tree_list_row_get_depth(GTK_TREE_LIST_ROW(row))), name);
    g_object_unref(item);
    g_object_unref(row);
  }
  return rows;
}

std::string FilesPanel::selectedPath() const {
  // The selection lends this row without a new reference, so it is not released here, unlike rows
  // taken with g_list_model_get_item.
  gpointer row = gtk_single_selection_get_selected_item(selection_.get());
  if (row == nullptr) return "";
  WrenFileItem* item = itemOfRow(row);
  std::string path = wren_file_item_path(item);
  g_object_unref(item);
  return path;
}

}  // namespace wren

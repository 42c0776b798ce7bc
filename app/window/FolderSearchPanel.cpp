/*
 * Shows the results of a folder search as a GTK list that fills while the search runs. Typing,
 * either toggle or a new root leads to start(), which cancels the previous search, empties the
 * rows and hands copies of its inputs to a background task. That task touches no panel state: it
 * posts each document's matches to the main loop, where add() appends them, and finished() comes
 * last with the problems. Each posted call checks a weak pointer and a cancel flag first, so
 * results of an old search or for a destroyed panel are dropped.
 */
#include "app/window/FolderSearchPanel.h"

#include <algorithm>
#include <thread>

#include "app/core/BackgroundWork.h"

namespace wren {

namespace {

// Each row is a GtkStringObject whose string is the markup to display; these keys attach the rest
// of what a row needs. A line of 0 marks a document heading, so match lines must have numbers from
// 1 up.
constexpr const char* kPathKey = "wren-path";
constexpr const char* kLineKey = "wren-line";
constexpr const char* kPlainKey = "wren-plain";
// A line is shown around its first match, at most this many bytes before it.
constexpr std::size_t kContextBefore = 12;
// Counted in bytes from where the shown part begins, not from the start of the line.
constexpr std::size_t kShownLine = 200;

// Document text and paths end up in gtk_label_set_markup, so they must pass through here; a bare
// "<" or "&" would otherwise make the markup invalid.
std::string escaped(std::string_view text) {
  char* escapedText = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  std::string result = escapedText;
  g_free(escapedText);
  return result;
}

// Backs `at` up to the start of a UTF-8 character.
std::size_t characterStart(std::string_view text, std::size_t at) {
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  // An offset of 0 or one at the end of the text comes back unchanged, since both are already
  // boundaries.
  return at;
}

// The line as shown: from a little before its first match, the matches in bold.
std::string lineMarkup(const LineMatch& match) {
  // All offsets here are bytes into this view of match.text, and match must outlive it.
  std::string_view text = match.text;
  std::size_t from = 0;
  // A first match at byte 30 starts the shown part at 18, or slightly earlier if 18 falls inside a
  // character. A first match at byte 12 or before leaves it at 0.
  if (!match.ranges.empty() && match.ranges.front().first > kContextBefore) {
    from = characterStart(text, match.ranges.front().first - kContextBefore);
  }
  while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
  // With from at 18 and a line of 500 bytes the cut falls at 218, moved back if needed so that no
  // character is split, which would give the label invalid UTF-8.
  const std::size_t to = characterStart(text, std::min(text.size(), from + kShownLine));
  std::string markup = from > 0 ? "…" : "";
  std::size_t at = from;
  for (const auto& [start, length] : match.ranges) {
    // Skips a range that overlaps the one before it or reaches past the cut. Without the first
    // test start - at would wrap around, as both are unsigned; a skipped range still appears, only
    // not in bold.
    if (start < at || start + length > to) continue;
    markup += escaped(text.substr(at, start - at)) + "<b>" + escaped(text.substr(start, length)) + "</b>";
    at = start + length;
  }
  // The unmatched rest after the last bold range, or the whole shown part when no range was
  // marked.
  markup += escaped(text.substr(at, to - at));
  if (to < text.size()) markup += "…";
  return markup;
}

// Returns a new reference that the caller must release. The strings are copied and freed together
// with the row, so the arguments need not live on.
GObject* makeRow(const std::string& markup, const std::string& plain, const std::string& path, std::size_t line) {
  GObject* row = G_OBJECT(gtk_string_object_new(markup.c_str()));
  g_object_set_data_full(row, kPathKey, g_strdup(path.c_str()), g_free);
  g_object_set_data_full(row, kPlainKey, g_strdup(plain.c_str()), g_free);
  // The number itself is stored in the pointer, so there is nothing to free. Zero is stored as a
  // null pointer, which reads back as 0.
  g_object_set_data(row, kLineKey, GSIZE_TO_POINTER(line));
  return row;
}

}  // namespace

// Builds the widget tree and connects it. column_ holds the reference that keeps the tree alive;
// the other widget members are plain pointers to its descendants. The handlers get `this` as a raw
// pointer, which is why the destructor disconnects them.
FolderSearchPanel::FolderSearchPanel()
    : column_(GObjectPtr<GtkWidget>::sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 6))),
      field_(GTK_SEARCH_ENTRY(gtk_search_entry_new())),
      matchCase_(GTK_TOGGLE_BUTTON(gtk_toggle_button_new_with_label("Aa"))),
      wholeWords_(GTK_TOGGLE_BUTTON(gtk_toggle_button_new_with_label("ab"))),
      status_(GTK_LABEL(gtk_label_new(nullptr))),
      rows_(GObjectPtr<GListStore>::adopt(g_list_store_new(GTK_TYPE_STRING_OBJECT))) {
  gtk_widget_add_css_class(widget(), "wren-folder-search");
  GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_margin_start(top, 6);
  gtk_widget_set_margin_end(top, 6);
  gtk_widget_set_margin_top(top, 6);
  GtkWidget* back = gtk_button_new_from_icon_name("go-previous-symbolic");
  gtk_widget_add_css_class(back, "flat");
  gtk_widget_set_tooltip_text(back, "Back to the files");
  gtk_accessible_update_property(GTK_ACCESSIBLE(back), GTK_ACCESSIBLE_PROPERTY_LABEL, "Files", -1);
  g_signal_connect_swapped(back, "clicked", G_CALLBACK(+[](FolderSearchPanel* self) {
    if (self->onClose) self->onClose();
  }), this);
  gtk_box_append(GTK_BOX(top), back);
  g_object_set(field_, "placeholder-text", "Search in Folder", nullptr);
  gtk_accessible_update_property(GTK_ACCESSIBLE(field_), GTK_ACCESSIBLE_PROPERTY_LABEL, "Search in Folder", -1);
  gtk_widget_set_hexpand(GTK_WIDGET(field_), TRUE);
  gtk_box_append(GTK_BOX(top), GTK_WIDGET(field_));
  gtk_box_append(GTK_BOX(widget()), top);

  GtkWidget* options = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_margin_start(options, 6);
  gtk_widget_set_margin_end(options, 6);
  for (const auto& [button, tooltip] : {std::pair{matchCase_, "Match Case"}, std::pair{wholeWords_, "Whole Words"}}) {
    gtk_widget_add_css_class(GTK_WIDGET(button), "flat");
    gtk_widget_set_tooltip_text(GTK_WIDGET(button), tooltip);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, tooltip, -1);
    // A toggle starts the search at once, while typing goes through the entry's delayed
    // search-changed signal.
    g_signal_connect_swapped(button, "toggled", G_CALLBACK(+[](FolderSearchPanel* self) { self->start(); }), this);
    gtk_box_append(GTK_BOX(options), GTK_WIDGET(button));
  }
  gtk_label_set_xalign(status_, 0);
  gtk_label_set_wrap(status_, TRUE);
  gtk_widget_set_hexpand(GTK_WIDGET(status_), TRUE);
  gtk_widget_add_css_class(GTK_WIDGET(status_), "dim-label");
  gtk_widget_add_css_class(GTK_WIDGET(status_), "caption");
  gtk_widget_set_margin_start(GTK_WIDGET(status_), 6);
  gtk_box_append(GTK_BOX(options), GTK_WIDGET(status_));
  gtk_box_append(GTK_BOX(widget()), options);

  GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
  // The list view makes labels only for rows near the visible part and reuses them, so setup does
  // what is the same for all rows and bind fills in what differs.
  g_signal_connect(factory, "setup", G_CALLBACK(+[](GtkListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_list_item_set_child(item, label);
  }), nullptr);
  g_signal_connect(factory, "bind", G_CALLBACK(+[](GtkListItemFactory*, GtkListItem* item, gpointer) {
    GObject* row = G_OBJECT(gtk_list_item_get_item(item));
    GtkLabel* label = GTK_LABEL(gtk_list_item_get_child(item));
    const bool heading = GPOINTER_TO_SIZE(g_object_get_data(row, kLineKey)) == 0;
    gtk_label_set_markup(label, gtk_string_object_get_string(GTK_STRING_OBJECT(row)));
    // Both branches set both margins, because a reused label may still carry those of a row of the
    // other kind.
    gtk_widget_set_margin_start(GTK_WIDGET(label), heading ? 0 : 12);
    gtk_widget_set_margin_top(GTK_WIDGET(label), heading ? 6 : 0);
    gtk_widget_set_tooltip_text(GTK_WIDGET(label), static_cast<const char*>(g_object_get_data(row, kPlainKey)));
  }), nullptr);
  // The selection model takes over the reference it is given, so one is added here and rows_ keeps
  // its own.
  GtkSingleSelection* selection = gtk_single_selection_new(G_LIST_MODEL(g_object_ref(rows_.get())));
  // Otherwise the model would select the first row by itself as soon as results arrive.
  gtk_single_selection_set_autoselect(selection, FALSE);
  gtk_single_selection_set_can_unselect(selection, TRUE);
  list_ = GTK_LIST_VIEW(gtk_list_view_new(GTK_SELECTION_MODEL(selection), factory));
  gtk_list_view_set_single_click_activate(list_, TRUE);
  gtk_widget_add_css_class(GTK_WIDGET(list_), "navigation-sidebar");
  gtk_accessible_update_property(GTK_ACCESSIBLE(list_), GTK_ACCESSIBLE_PROPERTY_LABEL, "Matches", -1);
  g_signal_connect_swapped(list_, "activate", G_CALLBACK(+[](FolderSearchPanel* self, guint position) {
    GObject* row = G_OBJECT(g_list_model_get_item(G_LIST_MODEL(self->rows_.get()), position));
    if (row == nullptr) return;
    const std::string path = static_cast<const char*>(g_object_get_data(row, kPathKey));
    const std::size_t line = GPOINTER_TO_SIZE(g_object_get_data(row, kLineKey));
    g_object_unref(row);
    if (self->onOpen) self->onOpen(path, self->query_, line);
  }), this);
  GtkWidget* scroller = gtk_scrolled_window_new();
  // Without horizontal scrolling the labels are held to the panel's width and long lines end in an
  // ellipsis.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), GTK_WIDGET(list_));
  gtk_widget_set_vexpand(scroller, TRUE);
  gtk_box_append(GTK_BOX(widget()), scroller);

  // GtkSearchEntry emits this after a short pause in typing, so not every keystroke starts a
  // search.
  g_signal_connect_swapped(field_, "search-changed", G_CALLBACK(+[](FolderSearchPanel* self) { self->start(); }),
                           this);
  // Position 0 is the heading of the first document and position 1 its first match, hence the test
  // for more than one row. Emitting the list's own signal sends Enter through the same handler as
  // a click.
  g_signal_connect_swapped(field_, "activate", G_CALLBACK(+[](FolderSearchPanel* self) {
    // Enter opens the first match.
    if (g_list_model_get_n_items(G_LIST_MODEL(self->rows_.get())) > 1) g_signal_emit_by_name(self->list_, "activate", 1u);
  }), this);
  // Escape in the field emits this.
  g_signal_connect_swapped(field_, "stop-search", G_CALLBACK(+[](FolderSearchPanel* self) {
    if (self->onClose) self->onClose();
  }), this);
}

// Clearing the pointer behind self_ makes calls already queued on the main loop do nothing, and
// the flag tells a running search to stop. The handlers are disconnected because the widgets can
// outlive the panel if a parent still holds them.
FolderSearchPanel::~FolderSearchPanel() {
  *self_ = nullptr;
  if (cancel_) *cancel_ = true;
  g_signal_handlers_disconnect_by_data(field_, this);
  g_signal_handlers_disconnect_by_data(list_, this);
  g_signal_handlers_disconnect_by_data(matchCase_, this);
  g_signal_handlers_disconnect_by_data(wholeWords_, this);
}

// Setting the same root again keeps the results and any search under way.
void FolderSearchPanel::setRoot(const std::string& root) {
  if (root == root_) return;
  root_ = root;
  start();
}

void FolderSearchPanel::focus() {
  gtk_widget_grab_focus(GTK_WIDGET(field_));
  gtk_editable_select_region(GTK_EDITABLE(field_), 0, -1);
}

// Drops the previous search and its results, then begins a new one if there is both a text and a
// root. The reset comes before the test, so clearing the field also empties the list and the
// status.
void FolderSearchPanel::start() {
  // The old search shares this flag, so setting it also discards results that it has queued but
  // not yet delivered. Each search gets a new flag; reusing the old one would bring the cancelled
  // search back to life.
  if (cancel_) *cancel_ = true;
  cancel_.reset();
  g_list_store_remove_all(rows_.get());
  matchCount_ = 0;
  documentCount_ = 0;
  problems_.clear();
  query_ = gtk_editable_get_text(GTK_EDITABLE(field_));
  searching_ = !query_.empty() && !root_.empty();
  if (!searching_) {
    showStatus();
    return;
  }
  ++started_;
  auto cancel = std::make_shared<Cancel>(false);
  cancel_ = cancel;
  const FolderSearchOptions options{gtk_toggle_button_get_active(matchCase_) != 0,
                                    gtk_toggle_button_get_active(wholeWords_) != 0};
  std::weak_ptr<FolderSearchPanel*> weak = self_;
  showStatus();
  // Root, query and options are captured by value, because the members may change on the main
  // thread while the search runs.
  runInBackground([weak, cancel, root = root_, query = query_, options] {
    auto problems = std::make_shared<std::vector<std::string>>();
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
    // for.
    searchProject(root, query, options, std::max(1u, std::thread::hardware_concurrency()),
                  [&](FileMatches matches) {
                    // Held by a shared pointer so that copying the posted closure does not copy
                    // the matches.
                    auto shared = std::make_shared<FileMatches>(std::move(matches));
                    runOnMainLoop([weak, cancel, shared] {
                      auto self = weak.lock();
                      // The three tests ask whether the panel's pointer still exists, whether it
                      // has been cleared, and whether this search is still the current one. They
                      // run on the main loop, where start() and the destructor change these.
                      if (self && *self && !*cancel) (*self)->add(*shared);
                    });
                  },
                  [&](const std::string& problem) { problems->push_back(problem); }, cancel.get());
    // Posted after searchProject has returned, so the problem list is complete by then.
    runOnMainLoop([weak, cancel, problems] {
      auto self = weak.lock();
      if (self && *self && !*cancel) (*self)->finished(*problems);
    });
  });
}

// Adds one document: a heading row, then one row for each matching line. Markup goes into the
// row's string and plain text beside it, for the tooltip and shownRows().
void FolderSearchPanel::add(const FileMatches& matches) {
  const std::string shown = shownRelativePath(root_, matches.path);
  std::vector<GObject*> rows;
  rows.push_back(makeRow("<b>" + escaped(shown) + "</b>", shown, matches.path, 0));
  for (const LineMatch& line : matches.lines) {
    const std::string number = "<span alpha=\"60%\">" + std::to_string(line.line) + "</span>  ";
    rows.push_back(makeRow(number + lineMarkup(line), line.text, matches.path, line.line));
    // A line with three ranges counts as three matches, and one without ranges still counts as
    // one.
    matchCount_ += std::max<std::size_t>(line.ranges.size(), 1);
  }
  ++documentCount_;
  // Inserting at the end with nothing removed appends the whole document in a single change, so
  // the list view updates once and not for each row.
  g_list_store_splice(rows_.get(), g_list_model_get_n_items(G_LIST_MODEL(rows_.get())), 0,
                      reinterpret_cast<gpointer*>(rows.data()), static_cast<guint>(rows.size()));
  // The store holds its own references by now, so those from makeRow are given back.
  for (GObject* row : rows) g_object_unref(row);
  showStatus();
}

void FolderSearchPanel::finished(const std::vector<std::string>& problems) {
  searching_ = false;
  problems_ = problems;
  showStatus();
}

// Derives the label from the query, the counters, searching_ and problems_, so it must be called
// after any of them changes. While a search runs a count ends in an ellipsis, as in "3 matches in
// 2 documents…", and each problem takes a line of its own.
void FolderSearchPanel::showStatus() {
  std::string text;
  if (query_.empty()) {
    text = "";
  } else if (searching_ && matchCount_ == 0) {
    text = "Searching…";
  } else if (matchCount_ == 0) {
    text = "No matches";
  } else {
    text = std::to_string(matchCount_) + (matchCount_ == 1 ? " match in " : " matches in ") +
           std::to_string(documentCount_) + (documentCount_ == 1 ? " document" : " documents");
    if (searching_) text += "…";
  }
  for (const std::string& problem : problems_) text += "\n" + problem;
  gtk_label_set_text(status_, text.c_str());
}

std::vector<std::string> FolderSearchPanel::shownRows() const {
  std::vector<std::string> shown;
  for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(rows_.get())); ++i) {
    // g_list_model_get_item returns a new reference, released at the end of each round.
    GObject* row = G_OBJECT(g_list_model_get_item(G_LIST_MODEL(rows_.get()), i));
    const std::size_t line = GPOINTER_TO_SIZE(g_object_get_data(row, kLineKey));
    const std::string plain = static_cast<const char*>(g_object_get_data(row, kPlainKey));
    shown.push_back(line == 0 ? plain : std::to_string(line) + ": " + plain);
    g_object_unref(row);
  }
  return shown;
}

}  // namespace wren

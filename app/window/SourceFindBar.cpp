/*
 * Drives a GTK search bar that finds text in the text view it is given. Typing, the arrow buttons
 * and the key signals lead to find(), which searches from the buffer's selection, selects the
 * match and scrolls to it. The selection is therefore the search position, shared with whatever
 * the reader selects by hand. countMatches() stores the total, find() the position in it, and
 * updateCount() writes both to the label, so it runs after either number changes.
 */
#include "app/window/SourceFindBar.h"

#include "app/window/EntryKeys.h"
#include "app/window/Focus.h"
#include "app/window/MatchCount.h"

#include <utility>

namespace wren {

namespace {

// Searching and counting share these flags; with different ones the position could disagree with
// the total.
constexpr GtkTextSearchFlags kSearch =
    GtkTextSearchFlags(GTK_TEXT_SEARCH_CASE_INSENSITIVE | GTK_TEXT_SEARCH_VISIBLE_ONLY);

GtkWidget* iconButton(const char* icon, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon);
  gtk_widget_set_tooltip_text(button, tooltip);
  // The button shows just an icon, so the tooltip also serves as its name for screen readers.
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, tooltip, -1);
  return button;
}

}  // namespace

SourceFindBar::SourceFindBar(GtkTextView* textView)
    : textView_(textView),
      bar_(GTK_SEARCH_BAR(gtk_search_bar_new())),
      entry_(GTK_SEARCH_ENTRY(gtk_search_entry_new())),
      count_(GTK_LABEL(gtk_label_new(nullptr))) {
  g_object_set(entry_, "placeholder-text", "Find in Markdown", nullptr);
  gtk_widget_set_hexpand(GTK_WIDGET(entry_), TRUE);
  gtk_widget_add_css_class(GTK_WIDGET(count_), "dim-label");
  gtk_widget_add_css_class(GTK_WIDGET(count_), "numeric");
  GtkWidget* previous = iconButton("go-up-symbolic", "Previous match");
  GtkWidget* next = iconButton("go-down-symbolic", "Next match");
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_append(GTK_BOX(row), GTK_WIDGET(entry_));
  gtk_box_append(GTK_BOX(row), GTK_WIDGET(count_));
  gtk_box_append(GTK_BOX(row), previous);
  gtk_box_append(GTK_BOX(row), next);
  gtk_search_bar_set_child(bar_, row);
  gtk_search_bar_connect_entry(bar_, GTK_EDITABLE(entry_));
  gtk_search_bar_set_show_close_button(bar_, TRUE);

  // The handlers keep a bare pointer to this object, so it must stay at one address while the
  // widgets can still emit.
  g_signal_connect_swapped(previous, "clicked", G_CALLBACK(+[](SourceFindBar* self) { self->findPrevious(); }), this);
  g_signal_connect_swapped(next, "clicked", G_CALLBACK(+[](SourceFindBar* self) { self->findNext(); }), this);
  // Enter and Ctrl+G find the next match, Shift+Enter and Shift+Ctrl+G the previous one.
  g_signal_connect_swapped(entry_, "activate", G_CALLBACK(+[](SourceFindBar* self) { self->findNext(); }), this);
  g_signal_connect_swapped(entry_, "next-match", G_CALLBACK(+[](SourceFindBar* self) { self->findNext(); }), this);
  g_signal_connect_swapped(entry_, "previous-match", G_CALLBACK(+[](SourceFindBar* self) { self->findPrevious(); }),
                           this);
  onShiftEnter(GTK_WIDGET(entry_), [](gpointer self) { static_cast<SourceFindBar*>(self)->findPrevious(); }, this);
  // Typing searches from where the reader is, as the field changes.
  g_signal_connect_swapped(entry_, "search-changed", G_CALLBACK(+[](SourceFindBar* self) {
    // A query put in the field was counted when it was put there.
    if (std::exchange(self->settingQuery_, false)) return;
    self->countMatches();
    self->currentMatch_ = 0;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(self->textView_);
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_selection_bounds(buffer, &start, &end);
    // find() searches forward from the end of the selection. Collapsing the selection to its start
    // lets a longer query match where the shorter one did: with "he" selected at 10 to 12, typing
    // "l" searches from 10 and can select 10 to 13.
    gtk_text_buffer_place_cursor(buffer, &start);
    if (!self->query().empty()) self->find(false);
    // Needed for an empty query, where find() is not called: it clears the label and the error
    // mark.
    self->updateCount();
  }), this);
  // Closing the bar gives the text view its focus back.
  g_signal_connect_swapped(entry_, "stop-search", G_CALLBACK(+[](SourceFindBar* self) {
    gtk_search_bar_set_search_mode(self->bar_, FALSE);
    gtk_widget_grab_focus(GTK_WIDGET(self->textView_));
  }), this);
}

void SourceFindBar::show() {
  gtk_search_bar_set_search_mode(bar_, TRUE);
  gtk_widget_grab_focus(GTK_WIDGET(entry_));
}

std::string SourceFindBar::query() const { return gtk_editable_get_text(GTK_EDITABLE(entry_)); }

// The flag is set only when the text differs: left set with no change signal to clear it, it would
// swallow the reader's next typed query.
void SourceFindBar::setQuery(const std::string& text) {
  // The field reports the change later, after a short delay: count, but do not search.
  settingQuery_ = query() != text;
  gtk_editable_set_text(GTK_EDITABLE(entry_), text.c_str());
  countMatches();
  currentMatch_ = 0;
  updateCount();
}

bool SourceFindBar::hasFocus() const {
  return gtk_search_bar_get_search_mode(bar_) && holdsFocus(GTK_WIDGET(entry_));
}

bool SourceFindBar::findNext() { return find(false); }
bool SourceFindBar::findPrevious() { return find(true); }

// Searches from the selection's near edge, start or end, so the match now selected is passed over;
// with a single match the search wraps and selects it again. An empty query opens the bar instead,
// without the bell.
bool SourceFindBar::find(bool backwards) {
  const std::string text = query();
  if (text.empty()) {
    show();
    return false;
  }
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(textView_);
  GtkTextIter selectionStart;
  GtkTextIter selectionEnd;
  gtk_text_buffer_get_selection_bounds(buffer, &selectionStart, &selectionEnd);
  GtkTextIter matchStart;
  GtkTextIter matchEnd;
  GtkTextIter from = backwards ? selectionStart : selectionEnd;
  bool found = backwards ? gtk_text_iter_backward_search(&from, text.c_str(), kSearch, &matchStart, &matchEnd, nullptr)
                         : gtk_text_iter_forward_search(&from, text.c_str(), kSearch, &matchStart, &matchEnd, nullptr);
  if (!found) {
    // Around the end, from the other side.
    GtkTextIter edge;
    if (backwards) {
      gtk_text_buffer_get_end_iter(buffer, &edge);
      found = gtk_text_iter_backward_search(&edge, text.c_str(), kSearch, &matchStart, &matchEnd, nullptr);
    } else {
      gtk_text_buffer_get_start_iter(buffer, &edge);
      found = gtk_text_iter_forward_search(&edge, text.c_str(), kSearch, &matchStart, &matchEnd, nullptr);
    }
  }
  if (!found) {
    currentMatch_ = 0;
    updateCount();
    gtk_widget_add_css_class(GTK_WIDGET(entry_), "error");
    gtk_widget_error_bell(GTK_WIDGET(entry_));
    return false;
  }
  gtk_widget_remove_css_class(GTK_WIDGET(entry_), "error");
  gtk_text_buffer_select_range(buffer, &matchStart, &matchEnd);
  // With alignment off the view scrolls just as far as it must, keeping a margin of a tenth.
  gtk_text_view_scroll_to_iter(textView_, &matchStart, 0.1, FALSE, 0, 0);
  // Which match this is: the matches before it, plus one.
  int before = 0;
  GtkTextIter at;
  gtk_text_buffer_get_start_iter(buffer, &at);
  GtkTextIter start;
  GtkTextIter end;
  // matchStart is the limit, so the match just selected is not counted. With matches at 5, 20 and
  // 40 and the one at 20 selected, the loop finds one and the position is 2.
  while (gtk_text_iter_forward_search(&at, text.c_str(), kSearch, &start, &end, &matchStart)) {
    ++before;
    at = end;
  }
  currentMatch_ = before + 1;
  updateCount();
  return true;
}

void SourceFindBar::textReplaced() {
  countMatches();
  currentMatch_ = 0;
  updateCount();
}

void SourceFindBar::countMatches() {
  matchCount_ = 0;
  const std::string text = query();
  if (text.empty()) return;
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(textView_);
  GtkTextIter at;
  gtk_text_buffer_get_start_iter(buffer, &at);
  GtkTextIter start;
  GtkTextIter end;
  while (gtk_text_iter_forward_search(&at, text.c_str(), kSearch, &start, &end, nullptr)) {
    ++matchCount_;
    // Going on from the end keeps matches from overlapping: "aa" in "aaaa" counts as 2.
    at = end;
  }
}

// A non-empty query leaves the error mark as it is; a successful find() takes it off.
void SourceFindBar::updateCount() {
  if (query().empty()) {
    gtk_label_set_text(count_, "");
    gtk_widget_remove_css_class(GTK_WIDGET(entry_), "error");
    return;
  }
  gtk_label_set_text(count_, matchCountText(static_cast<unsigned>(currentMatch_), static_cast<unsigned>(matchCount_)).c_str());
}

}  // namespace wren

#include "app/window/PreviewFind.h"

#include <algorithm>
#include <utility>

#include "app/core/PageScripts.h"
#include "app/window/EntryKeys.h"
#include "app/window/MatchCount.h"
#include "app/window/PreviewWebView.h"

namespace wren {

namespace {

constexpr guint kMaxCount = 1000;

}  // namespace

PreviewFind::PreviewFind(PreviewWebView& preview, GtkWidget* searchEntry, GtkLabel* countLabel)
    : preview_(preview),
      controller_(webkit_web_view_get_find_controller(preview.view())),
      entry_(GObjectPtr<GtkWidget>::ref(searchEntry)),
      count_(GObjectPtr<GtkLabel>::ref(countLabel)) {
  g_signal_connect(controller_, "found-text", G_CALLBACK(+[](WebKitFindController*, guint count, PreviewFind* self) {
    self->found(count);
  }), this);
  g_signal_connect(controller_, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, PreviewFind* self) {
    self->matchCount_ = 0;
    self->currentMatch_ = 0;
    self->failed_ = true;
    ++self->placeAsked_;  // an answer still on its way is about an earlier search
    gtk_widget_add_css_class(self->entry_.get(), "error");
    if (self->userAsked_) gtk_widget_error_bell(self->entry_.get());
    self->showCount();
    ++self->searchesFinished_;
  }), this);

  g_signal_connect_swapped(entry_.get(), "activate", G_CALLBACK(+[](PreviewFind* self) { self->findNext(); }), this);
  g_signal_connect_swapped(entry_.get(), "next-match", G_CALLBACK(+[](PreviewFind* self) { self->findNext(); }), this);
  g_signal_connect_swapped(entry_.get(), "previous-match", G_CALLBACK(+[](PreviewFind* self) { self->findPrevious(); }),
                           this);
  g_signal_connect_swapped(entry_.get(), "stop-search", G_CALLBACK(+[](PreviewFind* self) { self->clear(); }), this);
  g_signal_connect_swapped(entry_.get(), "search-changed", G_CALLBACK(+[](PreviewFind* self) {
    if (std::exchange(self->skipNextChange_, false)) return;
    if (self->query().empty()) {
      self->clear();
    } else {
      self->search(false, false);
    }
  }), this);
  onShiftEnter(entry_.get(), [](gpointer self) { static_cast<PreviewFind*>(self)->findPrevious(); }, this);
}

PreviewFind::~PreviewFind() {
  *self_ = nullptr;
  g_signal_handlers_disconnect_by_data(controller_, this);
  g_signal_handlers_disconnect_by_data(entry_.get(), this);
  GListModel* controllers = gtk_widget_observe_controllers(entry_.get());
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    auto* controller = g_list_model_get_item(controllers, i);
    g_signal_handlers_disconnect_by_data(controller, this);
    g_object_unref(controller);
  }
  g_object_unref(controllers);
}

std::string PreviewFind::query() const { return gtk_editable_get_text(GTK_EDITABLE(entry_.get())); }

void PreviewFind::setQuery(const std::string& text) {
  if (query() == text) return;
  // What was found is about the text that was there.
  clear();
  // The field reports the change after a short delay; that report is not a search.
  skipNextChange_ = true;
  gtk_editable_set_text(GTK_EDITABLE(entry_.get()), text.c_str());
}

void PreviewFind::focusField() { gtk_widget_grab_focus(entry_.get()); }

void PreviewFind::findNext() { search(false, true); }
void PreviewFind::findPrevious() { search(true, true); }

void PreviewFind::search(bool backwards, bool userAsked) {
  const std::string text = query();
  if (text.empty()) {
    if (userAsked) focusField();
    return;
  }
  userAsked_ = userAsked;
  if (text == searched_ && userAsked) {
    // WebKit counts only the one match it moved to: the count of the search stands.
    stepping_ = true;
    if (backwards) {
      webkit_find_controller_search_previous(controller_);
    } else {
      webkit_find_controller_search_next(controller_);
    }
    return;
  }
  searched_ = text;
  stepping_ = false;
  guint options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (backwards) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
  webkit_find_controller_search(controller_, text.c_str(), options, kMaxCount);
}

void PreviewFind::found(unsigned count) {
  // WebKit counts up to the limit it was given, and says "more" with the largest number.
  if (!stepping_ || matchCount_ == 0) {
    moreMatches_ = count == G_MAXUINT;
    matchCount_ = moreMatches_ ? kMaxCount : count;
  }
  currentMatch_ = 0;
  failed_ = false;
  gtk_widget_remove_css_class(entry_.get(), "error");
  // Which match is selected, the page tells; it also brings a match into view that the find
  // left out of it.
  const unsigned asked = ++placeAsked_;
  preview_.evaluate(findPlaceScript(searched_), [weak = std::weak_ptr<PreviewFind*>(self_), asked](
                                                    bool ok, const std::string&, std::optional<double> number) {
    auto alive = weak.lock();
    if (!alive || !*alive) return;
    PreviewFind& self = **alive;
    if (asked != self.placeAsked_) return;  // a newer search has answered since
    if (ok && number && *number >= 1) {
      self.currentMatch_ = static_cast<unsigned>(std::min<double>(*number, self.matchCount_));
    }
    self.showCount();
    ++self.searchesFinished_;
  });
}

void PreviewFind::showCount() {
  // Nothing until a search has run for what the field holds.
  const std::string text =
      query().empty() || searched_.empty() ? std::string() : matchCountText(currentMatch_, matchCount_, moreMatches_);
  gtk_label_set_text(count_.get(), text.c_str());
  gtk_widget_set_visible(GTK_WIDGET(count_.get()), !text.empty());
}

void PreviewFind::clear() {
  webkit_find_controller_search_finish(controller_);
  searched_.clear();
  matchCount_ = 0;
  currentMatch_ = 0;
  moreMatches_ = false;
  stepping_ = false;
  failed_ = false;
  ++placeAsked_;
  gtk_widget_remove_css_class(entry_.get(), "error");
  showCount();
}

}  // namespace wren

#include "app/window/PreviewFind.h"

#include <utility>

#include "app/window/EntryKeys.h"

namespace wren {

namespace {

constexpr guint kMaxCount = 1000;

}  // namespace

PreviewFind::PreviewFind(WebKitWebView* view, GtkWidget* searchEntry)
    : controller_(webkit_web_view_get_find_controller(view)), entry_(GObjectPtr<GtkWidget>::ref(searchEntry)) {
  g_signal_connect(controller_, "found-text", G_CALLBACK(+[](WebKitFindController*, guint count, PreviewFind* self) {
    self->matchCount_ = count;
    self->failed_ = false;
    ++self->searchesFinished_;
    gtk_widget_remove_css_class(self->entry_.get(), "error");
  }), this);
  g_signal_connect(controller_, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, PreviewFind* self) {
    self->matchCount_ = 0;
    self->failed_ = true;
    ++self->searchesFinished_;
    gtk_widget_add_css_class(self->entry_.get(), "error");
    if (self->userAsked_) gtk_widget_error_bell(self->entry_.get());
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
  // The field reports the change after a short delay; that report is not a search.
  skipNextChange_ = query() != text;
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
    if (backwards) {
      webkit_find_controller_search_previous(controller_);
    } else {
      webkit_find_controller_search_next(controller_);
    }
    return;
  }
  searched_ = text;
  guint options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (backwards) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
  webkit_find_controller_search(controller_, text.c_str(), options, kMaxCount);
}

void PreviewFind::clear() {
  webkit_find_controller_search_finish(controller_);
  searched_.clear();
  matchCount_ = 0;
  failed_ = false;
  gtk_widget_remove_css_class(entry_.get(), "error");
}

}  // namespace wren

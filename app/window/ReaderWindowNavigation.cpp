// Going from document to document in one window: the files panel, links followed in the
// window, and Back and Forward with the place each document was scrolled to.

#include "app/core/DocumentRules.h"
#include "app/core/PageScripts.h"
#include "app/core/ProcessClock.h"
#include "app/core/ProjectFiles.h"
#include "app/window/ReaderWindow.h"

namespace wren {

namespace {

constexpr int kFilesPanelDefaultWidth = 240;
constexpr guint kMouseBack = 8;
constexpr guint kMouseForward = 9;

}  // namespace

void ReaderWindow::buildFilesPanel() {
  filesSplit_ = GTK_PANED(gtk_paned_new(GTK_ORIENTATION_HORIZONTAL));
  gtk_paned_set_wide_handle(filesSplit_, FALSE);
  side_ = GTK_STACK(gtk_stack_new());
  gtk_stack_add_named(side_, files_.widget(), "files");
  gtk_stack_add_named(side_, search_.widget(), "search");
  gtk_paned_set_start_child(filesSplit_, GTK_WIDGET(side_));
  gtk_paned_set_end_child(filesSplit_, GTK_WIDGET(outerSplit_));
  gtk_paned_set_resize_start_child(filesSplit_, FALSE);
  gtk_paned_set_shrink_start_child(filesSplit_, FALSE);
  gtk_paned_set_resize_end_child(filesSplit_, TRUE);
  gtk_paned_set_shrink_end_child(filesSplit_, FALSE);
  gtk_widget_set_size_request(GTK_WIDGET(side_), 160, -1);
  gtk_paned_set_position(filesSplit_, kFilesPanelDefaultWidth);
  gtk_widget_set_visible(GTK_WIDGET(side_), FALSE);
  gtk_widget_set_vexpand(GTK_WIDGET(filesSplit_), TRUE);

  files_.onOpen = [this](const std::string& path, bool newWindow) {
    if (newWindow) {
      services_.controller->open(path, OpenOrigin::Document);
    } else {
      showFile(path);
    }
  };
  search_.onOpen = [this](const std::string& path, const std::string& query, std::size_t) { showMatch(path, query); };
  search_.onClose = [this] {
    gtk_stack_set_visible_child_name(side_, "files");
    if (!services_.settings->filesPanelShown().value_or(true)) showFilesPanel(false);
    gtk_widget_grab_focus(preview_.widget());
  };
  // Until the user chooses, the panel shows for a repository with several documents.
  files_.onCounted = [this] {
    if (!services_.settings->filesPanelShown()) {
      showFilesPanel(files_.root().isRepository && files_.holdsSeveralDocuments().value_or(false));
    }
  };

  // A jump to a place in the page is a step of the history too.
  preview_.onAnchorJump = [this](double y) {
    history_.visit(document_->path(), y);
    updateHistoryActions();
  };

  // The mouse's back and forward buttons, wherever the pointer is in the window.
  GtkGesture* buttons = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(buttons), 0);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(buttons), GTK_PHASE_CAPTURE);
  g_signal_connect(buttons, "pressed", G_CALLBACK(+[](GtkGestureClick* gesture, int, double, double, gpointer data) {
    ReaderWindow* reader = fromWindow(static_cast<GtkWindow*>(data));
    const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    if (reader == nullptr || (button != kMouseBack && button != kMouseForward)) return;
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
    if (button == kMouseBack) reader->goBack();
    else reader->goForward();
  }), window_);
  gtk_widget_add_controller(GTK_WIDGET(window_), GTK_EVENT_CONTROLLER(buttons));
  g_signal_connect_swapped(window_, "map", G_CALLBACK(+[](ReaderWindow* self) {
    if (!self->shownMs_) self->shownMs_ = millisecondsSinceProcessStart();
  }), this);
  updateFilesPanel();
}

void ReaderWindow::updateFilesPanel() {
  // The welcome document's folder is the program's own: nothing to browse there.
  GAction* toggle = g_action_map_lookup_action(G_ACTION_MAP(window_), "toggle-files");
  if (toggle != nullptr) g_simple_action_set_enabled(G_SIMPLE_ACTION(toggle), !document_->isResourceDocument());
  if (document_->isResourceDocument()) {
    showFilesPanel(false);
    return;
  }
  files_.showDocument(document_->path());
  search_.setRoot(projectRootFor(document_->path()).folder);
  if (std::optional<bool> chosen = services_.settings->filesPanelShown()) showFilesPanel(*chosen);
}

bool ReaderWindow::isFilesPanelVisible() const {
  return gtk_widget_get_visible(GTK_WIDGET(side_)) && gtk_stack_get_visible_child(side_) == files_.widget();
}

bool ReaderWindow::isFolderSearchVisible() const {
  return gtk_widget_get_visible(GTK_WIDGET(side_)) && gtk_stack_get_visible_child(side_) == search_.widget();
}

void ReaderWindow::showFilesPanel(bool shown) {
  if (document_->isResourceDocument()) shown = false;
  if (shown) gtk_stack_set_visible_child_name(side_, "files");
  if (shown != gtk_widget_get_visible(GTK_WIDGET(side_))) gtk_widget_set_visible(GTK_WIDGET(side_), shown);
  GAction* toggle = g_action_map_lookup_action(G_ACTION_MAP(window_), "toggle-files");
  if (toggle != nullptr) g_simple_action_set_state(G_SIMPLE_ACTION(toggle), g_variant_new_boolean(shown));
}

void ReaderWindow::toggleFilesPanel() {
  if (document_->isResourceDocument()) return;
  const bool shown = !isFilesPanelVisible();
  showFilesPanel(shown);
  services_.settings->setFilesPanelShown(shown);
  if (shown) gtk_widget_grab_focus(files_.list());
}

void ReaderWindow::updateHistoryActions() {
  const auto enable = [&](const char* name, bool enabled) {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(window_), name);
    if (action != nullptr) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
  };
  enable("go-back", history_.canGoBack());
  enable("go-forward", history_.canGoForward());
}

void ReaderWindow::withScrollOffset(std::function<void(double)> then) {
  preview_.evaluate(kScrollPositionScript, [weak = std::weak_ptr<ReaderWindow*>(self_), then = std::move(then)](
                                               bool, const std::string&, std::optional<double> y) {
    if (auto window = weak.lock(); window && *window) then(y.value_or(0));
  });
}

bool ReaderWindow::takeOver(const std::string& path, std::optional<double> scrollY, bool restorePlace) {
  if (standardizePath(path) == document_->path()) return true;
  // The place in the document shown now, before it is closed for the next one.
  rememberReadingPlace();
  ReaderDocument* shown = services_.controller->showInView(*document_, path);
  if (shown == nullptr) return false;
  if (shown == document_) return true;
  // The old document is closed by now; from here on this window is the new one's.
  document_ = shown;
  readProblem_.reset();
  pendingScroll_ = scrollY;
  restorePlace_ = restorePlace && !scrollY;
  headingToReveal_.reset();
  showTitle();
  reload(true);
  // An open find bar searches the new page.
  if (isFindBarShown() && !previewFind_.query().empty()) {
    whenPageLoaded([weak = std::weak_ptr<ReaderWindow*>(self_)] {
      if (auto window = weak.lock(); window && *window) (*window)->previewFind_.findNext();
    });
  }
  if (document_->readProblem()) showReadProblem(document_->readProblem());
  updateFilesPanel();
  return true;
}

void ReaderWindow::showFile(const std::string& path, const std::string& anchor, std::function<void()> then) {
  withScrollOffset([this, path, anchor, then = std::move(then)](double y) {
    const std::string before = document_->path();
    // A document shown from the panel or a link goes to where it was left; one with an
    // anchor, to the anchor.
    if (!takeOver(path, std::nullopt, anchor.empty())) return;
    if (document_->path() != before) {
      history_.visit(document_->path(), y);
      updateHistoryActions();
    }
    if (!anchor.empty()) goToAnchor(anchor);
    if (then) then();
  });
}

void ReaderWindow::searchFolder() {
  if (document_->isResourceDocument()) return;
  gtk_stack_set_visible_child_name(side_, "search");
  gtk_widget_set_visible(GTK_WIDGET(side_), TRUE);
  GAction* toggle = g_action_map_lookup_action(G_ACTION_MAP(window_), "toggle-files");
  if (toggle != nullptr) g_simple_action_set_state(G_SIMPLE_ACTION(toggle), g_variant_new_boolean(FALSE));
  search_.focus();
}

void ReaderWindow::showMatch(const std::string& path, const std::string& query) {
  // The find bar holds the text before the page comes: the new page is searched once loaded.
  previewFind_.setQuery(query);
  gtk_search_bar_set_search_mode(header_.findBar, TRUE);
  const bool sameDocument = path == document_->path();
  showFile(path, "", [this, sameDocument] {
    // Another document is searched by takeOver once it has loaded.
    if (sameDocument) {
      whenPageLoaded([weak = std::weak_ptr<ReaderWindow*>(self_)] {
        if (auto window = weak.lock(); window && *window) (*window)->previewFind_.findNext();
      });
    }
  });
}

void ReaderWindow::goBack() { step(true); }
void ReaderWindow::goForward() { step(false); }

void ReaderWindow::step(bool back) {
  if (back ? !history_.canGoBack() : !history_.canGoForward()) return;
  withScrollOffset([this, back](double y) {
    std::optional<HistoryEntry> entry = back ? history_.back(y) : history_.forward(y);
    if (!entry) return;
    if (entry->path == document_->path()) {
      // A step between two places of the page shown.
      preview_.evaluate(scrollToScript(entry->scrollY));
    } else if (!takeOver(entry->path, entry->scrollY)) {
      // Deleted, unreadable, or shown in another window now (which came forward).
      history_.undoStep(back);
    }
    updateHistoryActions();
  });
}

}  // namespace wren

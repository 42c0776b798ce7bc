/*
 * Drives the window of one document: it builds the widgets, ties the window's actions to methods,
 * and loads the document's text into the page and the source pane. An action looks its reader up
 * from the GTK window and runs one entry of a table. A load goes through reload, which picks one
 * of three ways to make the page; when the page is shown, drawDiagrams fills in its diagrams and
 * then releases the tasks waiting for them. Zoom changes go out through the shared services and
 * come back through applyZoom. The constructor's order matters: the layout comes before the
 * actions, and the window carries its pointer to the reader before any handler can ask for it.
 */
#include "app/window/ReaderWindow.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <cmath>
#include <utility>
#include <string_view>

#include "app/core/DocumentTitle.h"
#include "app/core/LocalFileRules.h"
#include "app/core/Navigation.h"
#include "app/core/PageScripts.h"
#include "app/window/Focus.h"
#include "app/core/WindowGeometry.h"
#include "app/core/PagePieces.h"
#include "app/core/PreviewPage.h"
#include "app/window/DiagramRenderer.h"
#include "diagram/DiagramFences.h"
#include "diagram/DiagramMarkup.h"
#include "markdown/HTMLRenderer.h"

namespace wren {

namespace {

// The key under which the GTK window holds its ReaderWindow: set in the constructor, read by
// fromWindow, cleared in the destructor before the window is destroyed.
constexpr const char* kWindowKey = "wren-reader-window";

// The space for a first window, taken from the first monitor listed. There is no size when there
// is no display, no monitor or an empty rectangle, and initialWindowSize has to cope with that.
std::optional<WindowSize> workAreaSize() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GListModel* monitors = gdk_display_get_monitors(display);
  if (g_list_model_get_n_items(monitors) == 0) return std::nullopt;
  // The list hands out a reference of its own, so it is released below, after both questions have
  // been asked.
  auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
#ifdef GDK_WINDOWING_X11
  // Checked at run time as well as at compile time: a build with X11 support may be running on
  // another backend, where this call does not apply. The work area replaces the full geometry,
  // leaving out the desktop's panels.
  if (GDK_IS_X11_MONITOR(monitor)) gdk_x11_monitor_get_workarea(monitor, &area);
#endif
  g_object_unref(monitor);
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return WindowSize{area.width, area.height};
}

}  // namespace

// Members are initialized in the order the header declares them, whatever the order here, so a new
// one that uses another must be declared after it. The find callback goes through document_ at
// each call and not through the constructor's argument, because the window can move on to another
// document.
ReaderWindow::ReaderWindow(GtkApplication* application, ReaderDocument& document,
                           ReaderServices& services)
    : document_(&document),
      services_(services),
      window_(GTK_WINDOW(adw_application_window_new(application))),
      preview_(services.settings->storedZoom()),
      header_(buildReaderHeaderBar(services.primaryMenu)),
      previewFind_(preview_, header_.searchEntry, header_.searchCount, [this] { return document_->markdown(); }),
      history_(document.path()) {
  g_object_set_data(G_OBJECT(window_), kWindowKey, this);
  showTitle();
  gtk_widget_set_size_request(GTK_WIDGET(window_), kMinimumWindowSize.width, kMinimumWindowSize.height);
  // A size the user left behind wins over one worked out from the monitor. The argument of
  // value_or is evaluated in either case, so the monitor is asked even when a size is stored.
  WindowSize size = services.settings->windowSize().value_or(initialWindowSize(workAreaSize()));
  gtk_window_set_default_size(window_, size.width, size.height);

  buildLayout();
  installActions();
  installReadingKeys();
  installHeadingLinks();
  installSourceSync();

  followReadingPlace();
  preview_.onOpenLink = [this](const std::string& url, bool newWindow) { openLink(url, newWindow); };
  preview_.onOpenFiles = [this](const std::vector<std::string>& paths) {
    services_.controller->openDocuments(paths);
  };
  preview_.onFileOutside = [this](const std::string& path) { pictureNotice_.addRefused(path); };
  setUpRemotePictures();
  // The permission is filed under the project folder, so other documents of the same project share
  // it. The page is then loaded again, without being treated as a new one, so that the pictures
  // refused before can appear.
  pictureNotice_.onAllow = [this](const std::vector<std::string>& folders) {
    std::vector<std::string>& allowed = services_.allowedFolders[projectFolderFor(document_->path())];
    allowed.insert(allowed.end(), folders.begin(), folders.end());
    reload(false);
  };
  // Steps multiply, they do not add: 2 steps zoom by kZoomStep squared, and -1 divides by it once.
  preview_.onZoomSteps = [this](double steps) { zoomBy(std::pow(Settings::kZoomStep, steps)); };
  // A pinch follows the fingers in every window and is remembered when it ends.
  preview_.onPinch = [this](double scale, bool ended) {
    // The scale is applied to the zoom at the start of the pinch, which is therefore read once and
    // kept. From 1.2, scales of 1.1 and then 1.5 ask for 1.32 and 1.8; applied to the current zoom
    // they would compound.
    if (!pinchStartZoom_) pinchStartZoom_ = services_.settings->storedZoom();
    services_.setZoom(*pinchStartZoom_ * scale, ended);
    if (ended) pinchStartZoom_.reset();
  };

  g_signal_connect(window_, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer self) -> gboolean {
    auto* reader = static_cast<ReaderWindow*>(self);
    // The size has to be read here, while the window still exists. After the close call below
    // neither the reader nor its window may be touched.
    reader->rememberSize();
    // Closing the document destroys this object and its window.
    reader->services_.controller->close(reader->document_);
    // Tells GTK the request has been dealt with, so that its default handler does not destroy the
    // window a second time.
    return TRUE;
  }), this);
}

// The reading place is saved first, while the page and the document are still there. Emptying
// *self_ then tells holders of the weak pointer that the reader is going, even if one has locked
// it and keeps the shared pointer itself alive.
ReaderWindow::~ReaderWindow() {
  rememberReadingPlace();
  *self_ = nullptr;
  removeSourceSync();
  // Removes the handlers connected with this object as their data, such as the close request. The
  // actions carry the window as data instead and are covered by clearing the key on the next line:
  // fromWindow then returns null for them.
  g_signal_handlers_disconnect_by_data(window_, this);
  g_object_set_data(G_OBJECT(window_), kWindowKey, nullptr);
  gtk_window_destroy(window_);
}

// Null for a null window and for one without the key, such as a dialog. The stored pointer is cast
// unchecked, so nothing but a ReaderWindow may be stored under that key.
ReaderWindow* ReaderWindow::fromWindow(GtkWindow* window) {
  if (window == nullptr) return nullptr;
  return static_cast<ReaderWindow*>(g_object_get_data(G_OBJECT(window), kWindowKey));
}

void ReaderWindow::showTitle() {
  // The header bar shows the name over its folder. The desktop lists windows by their
  // titles alone: there the folder follows the name, so two README.md are told apart. The
  // welcome document's folder is the program's own and tells the reader nothing.
  adw_window_title_set_title(header_.title, document_->displayName().c_str());
  if (document_->isResourceDocument()) {
    // Cleared and not just left alone, because the window may have shown a file with a folder
    // before.
    adw_window_title_set_subtitle(header_.title, "");
    gtk_window_set_title(window_, document_->displayName().c_str());
  } else {
    adw_window_title_set_subtitle(header_.title, folderLabel(document_->path()).c_str());
    gtk_window_set_title(window_, nameWithFolder(document_->path()).c_str());
  }
}

// Stacks the window from top to bottom: header bar, find bar, the bars for pictures and problems,
// then the split panes. Bars sit in the column and push the page down when they open, while toasts
// float over all of it because their overlay wraps the whole column.
void ReaderWindow::buildLayout() {
  split_ = GTK_PANED(gtk_paned_new(GTK_ORIENTATION_HORIZONTAL));
  gtk_paned_set_wide_handle(split_, FALSE);
  gtk_paned_set_start_child(split_, source_.widget());
  gtk_paned_set_end_child(split_, preview_.widget());
  // The source pane keeps its width when the window is resized; the preview takes the rest.
  gtk_paned_set_resize_start_child(split_, FALSE);
  // Without this the divider could be dragged until a pane is narrower than its minimum and gets
  // cut off; the same goes for the preview below.
  gtk_paned_set_shrink_start_child(split_, FALSE);
  gtk_paned_set_resize_end_child(split_, TRUE);
  gtk_paned_set_shrink_end_child(split_, FALSE);
  gtk_widget_set_size_request(preview_.widget(), kPreviewMinimumWidth, -1);
  gtk_widget_set_visible(source_.widget(), FALSE);  // the window opens on the preview alone
  gtk_widget_set_vexpand(GTK_WIDGET(split_), TRUE);

  // With no choice stored, the header bar stays as it was built.
  if (auto items = services_.settings->toolbarItems()) showHeaderBarItems(header_, *items);
  // The property changes on opening as well as on closing, so the handler asks for the state and
  // acts on closing alone. The swapped connection passes the reader as the first argument.
  g_signal_connect_swapped(header_.findBar, "notify::search-mode-enabled", G_CALLBACK(+[](ReaderWindow* self) {
    if (!self->isFindBarShown()) self->findBarClosed();
  }), this);
  // A notice above the page while the file cannot be read (the page keeps its last text),
  // or when it holds nothing to read.
  problemBar_ = GTK_INFO_BAR(gtk_info_bar_new());
  gtk_info_bar_set_message_type(problemBar_, GTK_MESSAGE_WARNING);
  problemLabel_ = GTK_LABEL(gtk_label_new(nullptr));
  gtk_label_set_wrap(problemLabel_, TRUE);
  gtk_label_set_xalign(problemLabel_, 0);
  gtk_info_bar_add_child(problemBar_, GTK_WIDGET(problemLabel_));
  gtk_info_bar_set_revealed(problemBar_, FALSE);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(column), header_.bar);
  gtk_box_append(GTK_BOX(column), GTK_WIDGET(header_.findBar));
  gtk_box_append(GTK_BOX(column), remotePicturesBar_.widget());
  gtk_box_append(GTK_BOX(column), GTK_WIDGET(problemBar_));
  gtk_box_append(GTK_BOX(column), pictureNotice_.widget());
  // Both calls have to come before filesSplit_ is added to the column, since that pointer is null
  // until the panels are built.
  buildOutline();
  buildFilesPanel();
  gtk_box_append(GTK_BOX(column), GTK_WIDGET(filesSplit_));
  toasts_ = ADW_TOAST_OVERLAY(adw_toast_overlay_new());
  adw_toast_overlay_set_child(toasts_, column);
  adw_application_window_set_content(ADW_APPLICATION_WINDOW(window_), GTK_WIDGET(toasts_));
}

// Turns each table row into a "win." action. The lambdas capture nothing, so they convert to plain
// function pointers, which can be stored on the action itself; the reader is passed in when the
// action runs.
void ReaderWindow::installActions() {
  struct Entry {
    const char* name;
    void (*run)(ReaderWindow&);
  };
  static const Entry kEntries[] = {
      {"toggle-markdown", [](ReaderWindow& w) { w.toggleMarkdown(); }},
      {"copy", [](ReaderWindow& w) { w.copySelection(); }},
      {"select-all", [](ReaderWindow& w) { w.selectAll(); }},
      {"close", [](ReaderWindow& w) { gtk_window_close(w.window_); }},
      {"print", [](ReaderWindow& w) { w.print(); }},
      {"page-setup", [](ReaderWindow& w) { w.runPageSetup(); }},
      {"export-pdf", [](ReaderWindow& w) { w.exportAs(kPdfExport); }},
      {"export-word", [](ReaderWindow& w) { w.exportAs(kWordExport); }},
      {"export-rtf", [](ReaderWindow& w) { w.exportAs(kRichTextExport); }},
      {"find", [](ReaderWindow& w) { w.find(); }},
      {"find-next", [](ReaderWindow& w) { w.findNext(); }},
      {"find-previous", [](ReaderWindow& w) { w.findPrevious(); }},
      {"use-selection-for-find", [](ReaderWindow& w) { w.useSelectionForFind(); }},
      {"zoom-in", [](ReaderWindow& w) { w.zoomBy(Settings::kZoomStep); }},
      {"zoom-out", [](ReaderWindow& w) { w.zoomBy(1 / Settings::kZoomStep); }},
      {"actual-size", [](ReaderWindow& w) { w.services_.setZoom(1.0, true); }},
      {"toggle-outline", [](ReaderWindow& w) { w.toggleOutline(); }},
      {"go-to-heading", [](ReaderWindow& w) { w.goToHeading(); }},
      {"show-primary-menu", [](ReaderWindow& w) { gtk_menu_button_popup(w.header_.menuButton); }},
      {"go-back", [](ReaderWindow& w) { w.goBack(); }},
      {"go-forward", [](ReaderWindow& w) { w.goForward(); }},
      {"toggle-files", [](ReaderWindow& w) { w.toggleFilesPanel(); }},
      {"search-folder", [](ReaderWindow& w) { w.searchFolder(); }},
  };
  for (const Entry& entry : kEntries) {
    // The two panes' commands carry whether the pane is shown: the menu shows a check mark
    // and the header bar's toggle is pressed.
    const std::string_view name = entry.name;
    // A stateful action with an "activate" handler does not flip its own state. Whatever toggles
    // the pane must set it too, as toggleMarkdown does at its end; otherwise the check mark and
    // the pane drift apart.
    GSimpleAction* action = name == "toggle-markdown" || name == "toggle-outline" || name == "toggle-files"
                                ? g_simple_action_new_stateful(entry.name, nullptr, g_variant_new_boolean(FALSE))
                                : g_simple_action_new(entry.name, nullptr);
    g_object_set_data(G_OBJECT(action), "wren-run", reinterpret_cast<gpointer>(entry.run));
    // The window's action map owns the action, so the window outlives it.
    g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction* self, GVariant*, gpointer data) {
      // The reader is looked up at each activation and not captured, so an action that fires after
      // the reader has gone finds null and does nothing.
      ReaderWindow* reader = fromWindow(static_cast<GtkWindow*>(data));
      auto run = reinterpret_cast<void (*)(ReaderWindow&)>(g_object_get_data(G_OBJECT(self), "wren-run"));
      if (reader != nullptr && run != nullptr) run(*reader);
    }), window_);
    g_action_map_add_action(G_ACTION_MAP(window_), G_ACTION(action));
    // The map holds its own reference, so the one from creation is given back.
    g_object_unref(action);
  }
  // The button of a notice about an export opens the file written.
  GSimpleAction* openExport = g_simple_action_new("open-export", G_VARIANT_TYPE_STRING);
  g_signal_connect(openExport, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* path, gpointer data) {
    ReaderWindow* reader = fromWindow(static_cast<GtkWindow*>(data));
    if (reader == nullptr) return;
    // The conversion gives null for a path that is not absolute; then nothing is opened. g_free
    // accepts the null.
    char* uri = g_filename_to_uri(g_variant_get_string(path, nullptr), nullptr, nullptr);
    if (uri != nullptr) reader->services_.launcher.openURI(reader->window_, uri);
    g_free(uri);
  }), window_);
  g_action_map_add_action(G_ACTION_MAP(window_), G_ACTION(openExport));
  g_object_unref(openExport);
  // Has to follow the loop above: applyZoom looks up "zoom-in" and "zoom-out" to enable or disable
  // them, and would skip them if they were not yet in the map.
  applyZoom(services_.settings->storedZoom());
  updateHistoryActions();
  preview_.onPageShown = [this] { drawDiagrams(); };
}

// A count of zero is not enough, because it is also zero before a page has loaded and its diagrams
// have been counted. Tasks that cannot run yet wait until drawDiagrams finds nothing left to draw.
void ReaderWindow::whenPageDiagramsDrawn(std::function<void()> task) {
  if (diagramsWaiting_ == 0 && preview_.pageLoaded()) {
    task();
  } else {
    diagramWaiters_.push_back(std::move(task));
  }
}

// Each page shown gets a new number, and a drawing that comes back with an older number is
// dropped, so it can neither fill in nor count down for the wrong page. Tasks still waiting from
// the page before stay queued and run when this one is done.
void ReaderWindow::drawDiagrams() {
  const std::uint64_t page = ++diagramPage_;
  DiagramCache& cache = pageDiagramCache();
  diagramsWaiting_ = 0;
  const auto oneDrawn = [this] {
    if (diagramsWaiting_ > 0 && --diagramsWaiting_ > 0) return;
    std::vector<std::function<void()>> waiters;
    // The list is emptied before the tasks run, since a task may itself ask to wait and would
    // otherwise change the vector being walked.
    waiters.swap(diagramWaiters_);
    for (auto& task : waiters) task();
  };
  for (const std::string& source : diagramSources(document_->markdown())) {
    // Drawn after the page was built: filled in at once.
    if (const std::optional<std::string> figure = finishedDiagramFigure(cache, source)) {
      preview_.evaluate(diagramFillScript(diagramKey(source), *figure));
      continue;
    }
    // Counts drawings, not diagrams: one for light and one for dark. Three sources of which one is
    // already finished leave a count of 4.
    diagramsWaiting_ += 2;
    for (const DiagramTheme theme : {DiagramTheme::light, DiagramTheme::dark}) {
      DiagramRenderer::shared().draw(source, theme, [weak = std::weak_ptr<ReaderWindow*>(self_), page, source, oneDrawn](const Diagram&) {
        const auto alive = weak.lock();
        // Checked before anything else is used, because oneDrawn holds a bare pointer to the
        // reader.
        if (!alive || (*alive)->diagramPage_ != page) return;
        ReaderWindow& self = **alive;
        // Asked after each of the two drawings; the page is filled in once the cache can give the
        // figure.
        if (const std::optional<std::string> figure = finishedDiagramFigure(pageDiagramCache(), source)) {
          self.preview_.evaluate(diagramFillScript(diagramKey(source), *figure));
        }
        oneDrawn();
      });
    }
  }
  // With nothing to draw no callback will come, so the waiting tasks are released here, for
  // example on a page without diagrams.
  if (diagramsWaiting_ == 0) {
    diagramsWaiting_ = 1;
    oneDrawn();
  }
}

std::vector<std::string> ReaderWindow::readableFolders() const {
  // Uses find and not the index operator, which would leave an empty entry behind for every
  // project asked about.
  const auto allowed = services_.allowedFolders.find(projectFolderFor(document_->path()));
  return readableFoldersFor(document_->path(),
                            allowed != services_.allowedFolders.end() ? allowed->second : std::vector<std::string>());
}

// With `initial` the document is new to the window and may start at a given place; without it the
// same document is shown again where it was scrolled. The page is made in one of three ways: piece
// by piece for a long text, through renderJobs_ when rendering may take long, or at once.
void ReaderWindow::reload(bool initial) {
  gint64 started = g_get_monotonic_time();
  // The web content process starts while the page is built.
  if (initial) preview_.warmUp();
  // The flag is used up by the first initial load even when it has no effect. A place already
  // asked for, as by Back or Forward, wins over the one remembered.
  if (initial && std::exchange(restorePlace_, false) && !pendingScroll_) goToRememberedPlace();
  pageLoadsRemotePictures_ = loadsRemotePictures();
  preview_.setRemotePictures(remotePicturesOfPage());
  remotePicturesBar_.hide();
  updateOutline();
  std::optional<std::string> base = schemeURLForPath(document_->path());
  // Pieces need a base URL; a long document without one is rendered whole by the code further
  // down.
  if (base && showsInPieces(document_->text().size())) {
    // A long document: the page comes a piece at a time, written as it is shown.
    renderJobs_.supersede();
    preview_.setReadableFolders(readableFolders());
    pictureNotice_.clear();
    // Back or Forward to a long document, or a place remembered: the page goes there as it
    // comes, its piece first.
    preview_.loadPieces(document_->markdown(), document_->displayName(), *base, !initial,
                        initial ? std::exchange(pendingScroll_, std::nullopt) : std::nullopt);
    revealRememberedHeading();
    lastRenderMilliseconds_ = static_cast<double>(g_get_monotonic_time() - started) / 1000.0;
    sourceStale_ = true;
    if (isMarkdownVisible()) fillSourcePane();
    return;
  }
  // May run after reload has returned, when a render job hands over its page. It therefore works
  // out the base and the readable folders afresh. Folders are set and the notice cleared before
  // loading, so that pictures the new page is refused are gathered from an empty list.
  const auto show = [this, initial](std::string page, double milliseconds) {
    lastRenderMilliseconds_ = milliseconds;
    std::optional<std::string> base = schemeURLForPath(document_->path());
    preview_.setReadableFolders(readableFolders());
    pictureNotice_.clear();
    if (initial && pendingScroll_) {
      // Taking the place out as it is used keeps a later initial load from jumping to it again.
      preview_.loadPageAt(page, base, *std::exchange(pendingScroll_, std::nullopt));
    } else if (initial) {
      preview_.loadPage(page, base);
    } else {
      preview_.reloadKeepingScroll(std::move(page), base);
    }
    revealRememberedHeading();
  };
  if (pageMayTakeLong(document_->markdown(), document_->text().size())) {
    renderJobs_.start(document_->markdown(), document_->displayName(), show);
  } else {
    // The page is made right here, so a job still busy with earlier text has to be given up, or
    // its page could replace this one.
    renderJobs_.supersede();
    std::string page = previewPage(document_->markdown(), document_->displayName());
    show(std::move(page), static_cast<double>(g_get_monotonic_time() - started) / 1000.0);
  }
  updateNotice();
  // A hidden source pane is filled when it is shown: highlighting a large file takes longer
  // than rendering it, and nobody sees it until then.
  sourceStale_ = true;
  if (isMarkdownVisible()) fillSourcePane();
}

// Does nothing while the pane already shows the current text, so hiding and showing it repeatedly
// costs one fill per reload. Binary content is shown as an empty pane.
void ReaderWindow::fillSourcePane() {
  if (!sourceStale_) return;
  gint64 started = g_get_monotonic_time();
  // Binary data is garbage as text too.
  static const std::string nothing;
  source_.show(document_->contentKind() == ContentKind::Binary ? nothing : document_->text(),
               services_.settings->storedZoom());
  lastSourceMilliseconds_ = static_cast<double>(g_get_monotonic_time() - started) / 1000.0;
  sourceStale_ = false;
}

void ReaderWindow::present() { gtk_window_present(window_); }

// Passing nothing clears the problem; updateNotice then falls back to a notice about the content,
// or hides the bar.
void ReaderWindow::showReadProblem(const std::optional<std::string>& message) {
  readProblem_ = message;
  updateNotice();
}

void ReaderWindow::updateNotice() {
  // A file that cannot be read at the moment comes first; then one with nothing to read.
  std::optional<std::string> text;
  GtkMessageType type = GTK_MESSAGE_WARNING;
  if (readProblem_) {
    text = *readProblem_ + " The page shows its last contents.";
  } else if ((text = contentNotice(document_->contentKind(), document_->displayName()))) {
    type = GTK_MESSAGE_INFO;
  }
  // Without a text the label keeps its old words and the bar is just hidden, which is why
  // noticeText looks at the bar before the label.
  if (text) {
    gtk_info_bar_set_message_type(problemBar_, type);
    gtk_label_set_text(problemLabel_, text->c_str());
  }
  gtk_info_bar_set_revealed(problemBar_, text.has_value());
}

std::string ReaderWindow::noticeText() const {
  return gtk_info_bar_get_revealed(problemBar_) ? gtk_label_get_text(problemLabel_) : "";
}

// Reads the pane's own flag, which is the record of whether it is shown; it holds even before the
// window is on screen.
bool ReaderWindow::isMarkdownVisible() const { return gtk_widget_get_visible(source_.widget()); }

void ReaderWindow::toggleMarkdown() {
  if (!isMarkdownVisible()) {
    // Filled before it is shown, since reload leaves a hidden pane with old text.
    fillSourcePane();
    gtk_widget_set_visible(source_.widget(), TRUE);
    int width = gtk_widget_get_width(GTK_WIDGET(split_));
    gtk_paned_set_position(split_, sourcePanePosition(width));
  } else {
    // The focus moves to the page first; otherwise the keyboard would be left on a widget that is
    // about to disappear.
    if (source_.hasFocus()) gtk_widget_grab_focus(preview_.widget());
    gtk_widget_set_visible(source_.widget(), FALSE);
  }
  updateMarkdownButton(header_, isMarkdownVisible());
  GAction* action = g_action_map_lookup_action(G_ACTION_MAP(window_), "toggle-markdown");
  g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_boolean(isMarkdownVisible()));
}

namespace {

// The text field that has the keyboard focus, if one has: Copy and Select All are its own
// there (the window's shortcuts see the keys before the field does).
GtkWidget* focusedTextField(GtkWindow* window) {
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
  return focus != nullptr && GTK_IS_EDITABLE(focus) ? focus : nullptr;
}

}  // namespace

// Sends Copy to whichever part has the focus: a text field, then the source text, and otherwise
// the page. The page is the fallback, so Copy still reaches its selection when the focus is on a
// button. selectAll chooses in the same order.
void ReaderWindow::copySelection() {
  if (GtkWidget* field = focusedTextField(window_)) {
    gtk_widget_activate_action(field, "clipboard.copy", nullptr);
  } else if (holdsFocus(GTK_WIDGET(source_.textView()))) {
    g_signal_emit_by_name(source_.textView(), "copy-clipboard");
  } else {
    webkit_web_view_execute_editing_command(preview_.view(), WEBKIT_EDITING_COMMAND_COPY);
  }
}

void ReaderWindow::selectAll() {
  if (GtkWidget* field = focusedTextField(window_)) {
    gtk_widget_activate_action(field, "selection.select-all", nullptr);
  } else if (holdsFocus(GTK_WIDGET(source_.textView()))) {
    // TRUE selects; the same signal with FALSE would clear the selection.
    g_signal_emit_by_name(source_.textView(), "select-all", TRUE);
  } else {
    webkit_web_view_execute_editing_command(preview_.view(), WEBKIT_EDITING_COMMAND_SELECT_ALL);
  }
}

// Callers may pass a freshly made, floating `target` and forget it. With a button the toast takes
// it over; without one it is sunk and released here, so it does not leak.
void ReaderWindow::showNotice(const std::string& text, const char* button, const char* action, GVariant* target) {
  lastNotice_ = text;
  ++noticesShown_;
  AdwToast* toast = adw_toast_new(text.c_str());
  if (button != nullptr && action != nullptr) {
    adw_toast_set_button_label(toast, button);
    adw_toast_set_action_name(toast, action);
    if (target != nullptr) adw_toast_set_action_target_value(toast, target);
  } else if (target != nullptr) {
    g_variant_unref(g_variant_ref_sink(target));
  }
  // The overlay takes over the toast, so it is not released here.
  adw_toast_overlay_add_toast(toasts_, toast);
}

// followLink decides what kind of link this is and calls back with a path and an anchor when a
// document is to be shown. It opens here if the setting says so and no new window was asked for.
void ReaderWindow::openLink(const std::string& url, bool newWindow) {
  followLink(window_, url, services_.launcher, [this, newWindow](const std::string& path, const std::string& anchor) {
    if (!newWindow && services_.settings->openLinksInWindow()) {
      showFile(path, anchor);
      return;
    }
    // Another document (opened, or brought forward) at the anchor the link names.
    ReaderDocument* opened = services_.controller->open(path, OpenOrigin::Document);
    if (opened == nullptr || anchor.empty()) return;
    // The document's view is known just as a DocumentView; the cast gives null when there is no
    // reader window behind it, and the anchor is then dropped.
    if (auto* reader = dynamic_cast<ReaderWindow*>(opened->view())) reader->goToAnchor(anchor);
  });
}

void ReaderWindow::goToAnchor(const std::string& id) {
  ++placeRequests_;
  // The load may finish after the window has closed, so the task holds the reader weakly and
  // checks both the pointer and what it points to.
  whenPageLoaded([weak = std::weak_ptr<ReaderWindow*>(self_), id] {
    if (auto window = weak.lock(); window && *window) (*window)->preview_.evaluate(scrollToAnchorScript(id));
  });
}

// Applies a zoom without storing it; changes start at services_.setZoom, so calling this directly
// would leave one window out of step with the others. At exactly kMaxZoom Zoom In is disabled, and
// at kMinZoom Zoom Out.
void ReaderWindow::applyZoom(double zoom) {
  preview_.setZoom(zoom);
  source_.setZoom(zoom);
  const auto enable = [&](const char* name, bool enabled) {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(window_), name);
    if (action != nullptr) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
  };
  enable("zoom-in", zoom < Settings::kMaxZoom);
  enable("zoom-out", zoom > Settings::kMinZoom);
  showZoom(header_, zoom);
}

// Starts from the stored zoom, not from this window's page. Limits are left to setZoom, so the
// product may lie outside them.
void ReaderWindow::zoomBy(double factor) { services_.setZoom(services_.settings->storedZoom() * factor, true); }

void ReaderWindow::applyHeaderBarItems(const std::vector<std::string>& items) { showHeaderBarItems(header_, items); }

// The outline's width is kept in any state, but a maximized or full-screen window leaves the
// stored size as it was, so that the next window does not open at the size of the screen.
void ReaderWindow::rememberSize() {
  rememberOutlineWidth();
  if (gtk_window_is_maximized(window_) || gtk_window_is_fullscreen(window_)) return;
  int width = 0;
  int height = 0;
  // In GTK 4 the default size follows the user's resizing, so this is the size to restore. Unset
  // values are not positive and are skipped.
  gtk_window_get_default_size(window_, &width, &height);
  if (width > 0 && height > 0) services_.settings->setWindowSize({width, height});
}

}  // namespace wren

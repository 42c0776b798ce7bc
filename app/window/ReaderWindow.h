#pragma once
// The window of one document: the toolbar above a split pane with the (initially hidden)
// Markdown source on the left and the preview on the right.

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "app/core/DocumentController.h"
#include "app/window/LinkOpener.h"
#include "app/window/PreviewWebView.h"
#include "app/window/ReaderWindowToolbar.h"
#include "app/core/Settings.h"
#include "app/window/SourcePane.h"

namespace wren {

class ReaderWindow;

// What every reader window shares with the application.
struct ReaderServices {
  DocumentController* controller = nullptr;
  Settings* settings = nullptr;
  // Told when a window's source pane is shown or hidden (the menu title follows it).
  std::function<void(ReaderWindow&)> markdownVisibilityChanged;
  // Where links that leave the page go.
  SystemLauncher launcher = SystemLauncher::desktop();
};

class ReaderWindow final : public DocumentView {
 public:
  ReaderWindow(GtkApplication* application, ReaderDocument& document, ReaderServices& services);
  ~ReaderWindow() override;

  // The reader window behind a GTK window, if it is one.
  static ReaderWindow* fromWindow(GtkWindow* window);

  void reload(bool initial) override;
  void present() override;
  void showReadProblem(const std::optional<std::string>& message) override;

  bool isMarkdownVisible() const;
  // Whether the notice that the file cannot be read is up.
  bool readProblemShown() const { return gtk_info_bar_get_revealed(problemBar_); }
  void toggleMarkdown();
  void whenPageLoaded(std::function<void()> task) { preview_.whenPageLoaded(std::move(task)); }

  GtkWindow* window() const { return window_; }
  ReaderDocument& document() const { return document_; }
  PreviewWebView& preview() { return preview_; }
  SourcePane& source() { return source_; }
  GtkPaned* split() const { return split_; }
  // How long the last reload took to render the page, and the source pane to be filled.
  double lastRenderMilliseconds() const { return lastRenderMilliseconds_; }
  double lastSourceMilliseconds() const { return lastSourceMilliseconds_; }

 private:
  void buildLayout();
  void installActions();
  void openLink(const std::string& url);
  void copySelection();
  void selectAll();
  void toggleToolbar();
  void rememberSize();
  void fillSourcePane();

  ReaderDocument& document_;
  ReaderServices& services_;
  GtkWindow* window_;  // owned by GTK (the application's window list); destroyed by us
  PreviewWebView preview_;
  SourcePane source_;
  GtkPaned* split_ = nullptr;
  ReaderToolbar toolbar_;
  GtkInfoBar* problemBar_ = nullptr;  // the file cannot be read at the moment
  GtkLabel* problemLabel_ = nullptr;
  double lastRenderMilliseconds_ = 0;
  double lastSourceMilliseconds_ = 0;
  bool sourceStale_ = true;  // the source pane does not show the current text yet
};

}  // namespace wren

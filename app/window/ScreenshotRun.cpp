/*
 * Leads the application through a fixed series of pictures and exports in one coroutine on the
 * main loop. start() keeps the task in a member, and the application quits when run() ends, early
 * or not. Each step waits for the one before, with pauses for the window to settle, and puts back
 * what it changed (source pane, appearance, menu) so that the next picture starts from the plain
 * window.
 */
#include "app/window/ScreenshotRun.h"

#include "app/window/AboutWindow.h"
#include "app/window/Appearance.h"
#include "app/window/Application.h"
#include "app/window/WindowPicture.h"

namespace wren {

namespace {

// Makes the callback of saveWindowPicture something to co_await. run() ignores the result, so one
// failed picture does not stop the series.
answer<bool> picture(GtkWindow* window, WebKitWebView* page, std::string path, GtkPopover* popover = nullptr) {
  return answer<bool>([window, page, path = std::move(path), popover](std::function<void(bool)> done) {
    saveWindowPicture(window, page, path, std::move(done), popover);
  });
}

}  // namespace

ScreenshotRun::ScreenshotRun(ReaderApplication& app, std::string folder) : app_(app), folder_(std::move(folder)) {}

void ScreenshotRun::start() {
  task_ = run();
  task_.start([this] { app_.quit(); });
}

// Looked up afresh, not remembered, because a window may be closed while run() is suspended.
ReaderWindow* ScreenshotRun::firstReaderWindow() const {
  const auto& documents = app_.controller().documents();
  return documents.empty() ? nullptr : ReaderApplication::readerWindowOf(*documents.front());
}

MainLoopTask ScreenshotRun::run() {
  // Up to ten seconds for the document's page; then on with whatever window there is.
  co_await waitUntil([this] { return firstReaderWindow() != nullptr && firstReaderWindow()->preview().pageLoaded(); },
                     10000);
  ReaderWindow* window = firstReaderWindow();
  // Leaving early still ends the task, and with it the program.
  if (window == nullptr) co_return;
  gtk_window_present(window->window());

  co_await pause(1000);
  co_await picture(window->window(), window->preview().view(), file("1-reader-light.png"));
  window->toggleMarkdown();
  co_await pause(600);
  co_await picture(window->window(), window->preview().view(), file("2-view-markdown.png"));
  // Closes the source pane again, so the dark picture shows the page alone.
  window->toggleMarkdown();
  // The dark appearance only for this picture; then back to what the desktop says.
  Appearance::instance().force(true);
  co_await pause(1000);
  co_await picture(window->window(), window->preview().view(), file("3-reader-dark.png"));
  Appearance::instance().force(std::nullopt);
  co_await pause(500);

  app_.showAbout();
  co_await pause(300);
  // No web view is passed, as this window shows no page.
  co_await picture(app_.aboutWindow()->window(), nullptr, file("4-about.png"));
  gtk_window_close(app_.aboutWindow()->window());

  // Fetched again here and after each export, since the earlier pointer may dangle once the main
  // loop has run.
  window = firstReaderWindow();
  if (window == nullptr) co_return;
  // Capturing by reference works because `window` and `this` stay alive in the suspended
  // coroutine.
  co_await answer<bool>([&](std::function<void(bool)> done) { window->writePDF(file("5-export.pdf"), done); });
  window = firstReaderWindow();
  if (window == nullptr) co_return;
  co_await answer<bool>([&](std::function<void(bool)> done) { window->writeWord(file("6-export.docx"), done); });
  window = firstReaderWindow();
  if (window == nullptr) co_return;
  co_await answer<bool>([&](std::function<void(bool)> done) { window->writeRTF(file("7-export.rtf"), done); });
  window = firstReaderWindow();
  if (window == nullptr) co_return;

  gtk_menu_button_popup(window->header().menuButton);
  co_await pause(600);
  // The open menu is a surface of its own, so it is passed along to be drawn into the window's
  // picture.
  co_await picture(window->window(), window->preview().view(), file("8-primary-menu.png"),
                   gtk_menu_button_get_popover(window->header().menuButton));
  gtk_menu_button_popdown(window->header().menuButton);
  app_.showPreferences();
  co_await pause(600);
  // Without a Preferences window this picture is skipped and the run goes on.
  if (GtkWindow* preferences = app_.preferences().window()) {
    co_await picture(preferences, nullptr, file("9-preferences.png"));
    gtk_window_close(preferences);
  }
  GtkWindow* shortcuts = app_.showShortcuts();
  co_await pause(600);
  co_await picture(shortcuts, nullptr, file("10-shortcuts.png"));
  gtk_window_close(shortcuts);
}

}  // namespace wren

#pragma once
// The reader application: an AdwApplication that opens files from the command line and the
// file manager, the main menu and its application-wide commands, Preferences and the
// Keyboard Shortcuts window, and the welcome document when there is nothing else to show.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/AboutWindow.h"
#include "app/core/DocumentController.h"
#include "app/core/FileWatcher.h"
#include "app/core/GObjectPtr.h"
#include "app/core/ReadingPlaces.h"
#include "app/window/GtkDocumentHost.h"
#include "app/window/Menu.h"
#include "app/window/PreferencesWindow.h"
#include "app/window/ReaderWindow.h"
#include "app/window/RecentDocuments.h"
#include "app/window/ScreenshotRun.h"
#include "app/window/UISelfTest.h"
#include "app/core/Settings.h"

namespace wren {

inline constexpr const char* kApplicationId = "com.wrenfold.Markdown";

class ReaderApplication {
 public:
  explicit ReaderApplication(std::vector<std::string> args);
  ~ReaderApplication();
  ReaderApplication(const ReaderApplication&) = delete;
  ReaderApplication& operator=(const ReaderApplication&) = delete;

  // Runs the main loop until the last window closes; the process exit status.
  int run();

  GtkApplication* gtk() const { return application_.get(); }
  DocumentController& controller() { return *controller_; }
  Settings& settings() { return settings_; }
  const PrimaryMenu& menu() const { return menu_; }
  // Open Recent's list of files.
  GMenuModel* recentSection() const { return recent_.section(); }
  // How windows hand links to the desktop.
  SystemLauncher& launcher() { return services_.launcher; }

  // Opens files the user asked for (command line, file manager, Open dialog, Open Recent);
  // how many could be opened.
  std::size_t openFiles(const std::vector<std::string>& paths);
  void showAbout();
  AboutWindow* aboutWindow() const { return about_.get(); }
  void showPreferences();
  // Remote pictures for every window, remembered, as Preferences sets them.
  void setRemotePictures(RemotePicturesChoice choice) { services_.setRemotePictures(choice); }
  PreferencesWindow& preferences() { return preferences_; }
  // The Keyboard Shortcuts window, over the window in front.
  GtkWindow* showShortcuts();
  void showWelcome();
  // Closes every document and ends the main loop.
  void quit();
  ReaderWindow* activeReaderWindow() const;
  void forEachReaderWindow(const std::function<void(ReaderWindow&)>& visit);
  static ReaderWindow* readerWindowOf(const ReaderDocument& document);

 private:
  void startup();
  void activate();
  void installActions();  // AppActions.cpp
  void runOpenDialog();   // AppActions.cpp
  bool wantsUITest() const;
  void reportStartup(ReaderDocument* document);
  void startScriptedRun();
  // The user's style sheet (ApplicationStyleSheet.cpp): read at startup, read again and
  // applied to every window when it changes, its folder opened on request.
  void watchUserStyleSheet();
  void userStyleSheetChanged();
  void openStyleSheetFolder();
  void noticeStyleSheetProblem();

  const std::vector<std::string> args_;
  GObjectPtr<GtkApplication> application_;
  Settings settings_;
  ReadingPlaces places_{ReadingPlaces::defaultPath()};
  RecentDocuments recent_;
  ReaderServices services_;
  GtkDocumentHost host_;
  std::unique_ptr<DocumentController> controller_;
  PrimaryMenu menu_;
  std::unique_ptr<AboutWindow> about_;
  PreferencesWindow preferences_{services_};
  // At most one scripted run, kept for the whole run.
  std::unique_ptr<UISelfTest> uiSelfTest_;
  std::unique_ptr<ScreenshotRun> screenshots_;
  bool startupReported_ = false;
  // The files of this process's own command line are still to be opened; none of them could
  // be (the exit status says so).
  bool ownFilesPending_ = false;
  bool openedNothing_ = false;
  bool primary_ = false;  // this process runs the reader (it is not a second start)
  std::unique_ptr<FileWatcher> styleSheetWatcher_;
  std::string styleSheetProblem_;  // why the sheet last read was not applied
};

// The program's entry into the window application.
int runReaderApplication(const std::vector<std::string>& args);

}  // namespace wren

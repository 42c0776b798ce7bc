#pragma once
// The screenshot run, asked for with --snapshots FOLDER: pictures of the reader window
// (light, with the source pane, dark) and of the About window, then one export of each
// kind, written into the folder as 1-reader-light.png … 7-export.rtf, then pictures of the
// window with its main menu open, of Preferences and of Keyboard Shortcuts
// (8-primary-menu.png, 9-preferences.png, 10-shortcuts.png); then the program quits. The document shown is the one opened the ordinary way (named on the same command
// line, or the welcome document).

#include <string>

#include "app/window/MainLoopTask.h"

namespace wren {

class ReaderApplication;
class ReaderWindow;

class ScreenshotRun {
 public:
  ScreenshotRun(ReaderApplication& app, std::string folder);
  ScreenshotRun(const ScreenshotRun&) = delete;
  ScreenshotRun& operator=(const ScreenshotRun&) = delete;

  void start();

 private:
  MainLoopTask run();
  ReaderWindow* firstReaderWindow() const;
  std::string file(const char* name) const { return folder_ + "/" + name; }

  ReaderApplication& app_;
  const std::string folder_;
  MainLoopTask task_;
};

}  // namespace wren

#pragma once
// The UI self-test: a scripted check of the running reader, asked for on the command line
// with --ui-self-test FOLDER --smoke-marker FILE. It writes a sample document and picture
// into the folder, opens it, looks at the main menu, the header bar and the page, toggles
// the source pane, exports PDF, Word and Rich Text and reads them back, changes the file on
// disk, opens the About window and the welcome document, then writes a report to the marker
// file and quits. The checks keep their old names (the File menu, the toolbar), which the
// harness knows them by: the File menu is the main menu's file section, the toolbar the
// header bar's items.
// A harness outside reads the report: its first line is "OK" or "FAILED (n)", then one line
// per check, "ok   name" or "FAIL name", in a fixed order.
//
// For tests of the program only: WREN_UI_SELF_TEST_STALL=N makes check N wait for ever,
// and WREN_UI_SELF_TEST_LIMIT_MS shortens the two-minute limit.

#include <string>
#include <vector>

#include "app/core/GObjectPtr.h"
#include "app/core/ScriptedRuns.h"
#include "app/window/MainLoopTask.h"

namespace wren {

class ReaderApplication;
class ReaderWindow;

class UISelfTest {
 public:
  static constexpr guint kLimitMs = 120'000;

  UISelfTest(ReaderApplication& app, UISelfTestArguments arguments);
  UISelfTest(const UISelfTest&) = delete;
  UISelfTest& operator=(const UISelfTest&) = delete;

  // Arms the time limit and starts the checks.
  void start();

 private:
  MainLoopTask run();
  void record(bool passed, const std::string& name);
  void finish();
  ReaderWindow* sampleWindow() const;
  std::string file(const char* name) const { return arguments_.folder + "/" + name; }
  bool stallsAt(int check) const { return stallAt_ == check; }

  ReaderApplication& app_;
  const UISelfTestArguments arguments_;
  std::vector<std::string> lines_;
  int failures_ = 0;
  bool finished_ = false;
  int stallAt_ = 0;
  SourceGuard limit_;
  MainLoopTask task_;
};

}  // namespace wren

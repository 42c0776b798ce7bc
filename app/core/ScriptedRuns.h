#pragma once
// The command line's scripted runs of the reader: the UI self-test (--ui-self-test FOLDER
// --smoke-marker FILE) and the screenshot run (--snapshots FOLDER). Which one the
// arguments ask for; at most one runs, the self-test first.

#include <optional>
#include <string>
#include <vector>

namespace wren {

struct UISelfTestArguments {
  std::string folder;  // where the sample files and exports go
  std::string marker;  // where the report goes
};

// Both switches, each followed by a value; otherwise nothing.
std::optional<UISelfTestArguments> uiSelfTestArguments(const std::vector<std::string>& args);

// The folder after --snapshots, unless a UI self-test is asked for; otherwise nothing.
std::optional<std::string> snapshotsFolder(const std::vector<std::string>& args);

// Whether the arguments name a scripted run at all (the program then runs on its own,
// apart from any other instance).
bool asksForScriptedRun(const std::vector<std::string>& args);

}  // namespace wren

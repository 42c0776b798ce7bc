/*
 * Reads from the argument list which scripted run is wanted. snapshotsFolder asks
 * uiSelfTestArguments first, which gives the self-test precedence. asksForScriptedRun looks at
 * switch names alone, so it is true even when a value is missing.
 */
#include "app/core/ScriptedRuns.h"

#include <algorithm>

namespace wren {

namespace {

// The argument after `option`, when there is one (the program path is never an option).
std::optional<std::string> valueAfter(const std::vector<std::string>& args, const char* option) {
  // The first match wins, and a switch in last place has no value.
  for (std::size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == option) return args[i + 1];
  }
  return std::nullopt;
}

}  // namespace

std::optional<UISelfTestArguments> uiSelfTestArguments(const std::vector<std::string>& args) {
  std::optional<std::string> folder = valueAfter(args, "--ui-self-test");
  std::optional<std::string> marker = valueAfter(args, "--smoke-marker");
  if (!folder || !marker) return std::nullopt;
  return UISelfTestArguments{*folder, *marker};
}

std::optional<std::string> snapshotsFolder(const std::vector<std::string>& args) {
  if (uiSelfTestArguments(args)) return std::nullopt;
  return valueAfter(args, "--snapshots");
}

bool asksForScriptedRun(const std::vector<std::string>& args) {
  // Skips the program path; an empty list has none to skip.
  return std::any_of(args.begin() + (args.empty() ? 0 : 1), args.end(), [](const std::string& arg) {
    return arg == "--ui-self-test" || arg == "--smoke-marker" || arg == "--snapshots";
  });
}

}  // namespace wren

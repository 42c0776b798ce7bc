// Program entry: the headless self-test and command line, or the reader application, which
// lives in a module loaded only here so that headless runs never load GTK or WebKit.

#include <string>
#include <vector>

#include "app/cli/CommandLine.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (!wren::isHeadlessRequest(args)) return wren::runWindow(argc, argv);
  return wren::runCommandLine(args);
}

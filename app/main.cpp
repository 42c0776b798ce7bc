// Program entry: the headless self-test and command line, or the reader application.

#include <string>
#include <vector>

#include "app/CommandLine.h"
#ifdef WREN_WITH_GUI
#include "app/Application.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (wren::isHeadlessRequest(args)) return wren::runCommandLine(args);
#ifdef WREN_WITH_GUI
  return wren::runReaderApplication(args);
#else
  return wren::runCommandLine(args);
#endif
}

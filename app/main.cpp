// Program entry: the headless self-test and command line, or the reader application.

#include <string>
#include <vector>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return wren::runCommandLine(args);
}

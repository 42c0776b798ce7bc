// The entry point of window.so: the reader application.

#include <string>
#include <type_traits>
#include <vector>

#include "app/core/ModuleEntries.h"
#include "app/window/Application.h"

extern "C" __attribute__((visibility("default"))) int wren_window_main(int argc, char** argv) {
  return wren::runReaderApplication(std::vector<std::string>(argv, argv + argc));
}

static_assert(std::is_same_v<decltype(&wren_window_main), WrenWindowMain>);

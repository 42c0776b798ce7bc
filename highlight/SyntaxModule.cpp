/*
 * Loads the syntax module with dlopen on first use and hands out its two entry points. The first
 * syntaxModule() call runs load() under call_once, and its outcome, success or failure, stays for
 * the life of the process. A path set after that call therefore has no effect.
 */
#include "highlight/SyntaxModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <mutex>

#ifndef WREN_MODULE_RELATIVE_DIR
#error "WREN_MODULE_RELATIVE_DIR: the modules' folder relative to the program's (cmake/Wren.cmake)"
#endif

namespace wren {

namespace {

std::mutex pathMutex;
std::string chosenPath;  // guarded by pathMutex

std::once_flag loadOnce;
SyntaxModule module;
const SyntaxModule* loaded = nullptr;
std::string loadError;

// The same place app/cli/ModuleLoader.cpp looks; repeated here because highlight/ stays
// independent of the program's code.
std::string besideProgram() {
  char target[PATH_MAX];
  // readlink writes no terminating NUL, so the string is built from the returned length; on
  // failure the folder stays ".".
  const ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
  std::string folder = ".";
  if (length > 0) {
    const std::string path(target, static_cast<std::size_t>(length));
    folder = path.substr(0, path.find_last_of('/'));
  }
  return folder + "/" WREN_MODULE_RELATIVE_DIR "/syntax.so";
}

// A path set by the program wins over the environment variable, and an empty value of either
// counts as unset.
std::string modulePath() {
  {
    const std::lock_guard lock(pathMutex);
    if (!chosenPath.empty()) return chosenPath;
  }
  const char* fromEnvironment = getenv("WREN_SYNTAX_MODULE");
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
  return besideProgram();
}

void load() {
  const std::string path = modulePath();
  // Never unloaded: its threads' definitions are released at thread exit by its own code.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    loadError = reason != nullptr ? reason : path + ": cannot be loaded";
    return;
  }
  module.highlight = reinterpret_cast<WrenSyntaxHighlight>(dlsym(handle, kSyntaxHighlightSymbol));
  module.resolve = reinterpret_cast<WrenSyntaxResolve>(dlsym(handle, kSyntaxResolveSymbol));
  if (module.highlight == nullptr || module.resolve == nullptr) {
    loadError = path + ": lacks the entry points of the syntax module";
    return;
  }
  // Set last, so callers get null unless both symbols were found.
  loaded = &module;
}

}  // namespace

const SyntaxModule* syntaxModule() {
  std::call_once(loadOnce, load);
  return loaded;
}

std::string syntaxModuleError() {
  // Forces the load attempt first, so an empty result means the module is loaded.
  syntaxModule();
  return loadError;
}

void setSyntaxModulePath(std::string path) {
  const std::lock_guard lock(pathMutex);
  chosenPath = std::move(path);
}

}  // namespace wren

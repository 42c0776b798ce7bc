#include "app/cli/ModuleLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace wren {

namespace {

std::string programFolder() {
  char target[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
  if (length <= 0) return ".";
  std::string path(target, static_cast<std::size_t>(length));
  return path.substr(0, path.find_last_of('/'));
}

}  // namespace

std::string modulePath(const std::string& name) {
  const std::string folder = programFolder() + "/" WREN_MODULE_RELATIVE_DIR;
  // Shown in messages: without "bin/../" where the folder exists.
  char resolved[PATH_MAX];
  const bool exists = realpath(folder.c_str(), resolved) != nullptr;
  return (exists ? std::string(resolved) : folder) + "/" + name + ".so";
}

void* loadModuleEntry(const std::string& name, const char* symbol, std::string& error) {
  const std::string path = modulePath(name);
  // Kept loaded until the process ends: its threads, types and main-loop sources outlive
  // any call into it.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : path + ": cannot be loaded";
    return nullptr;
  }
  void* entry = dlsym(module, symbol);
  if (entry == nullptr) {
    error = path + ": has no entry point " + symbol;
    return nullptr;
  }
  return entry;
}

}  // namespace wren

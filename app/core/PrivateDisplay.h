#pragma once
// A virtual X server of the program's own (Xvfb), for printing a PDF on a machine without
// a display. It is stopped when the object goes.

#include <sys/types.h>

#include <memory>
#include <string>

namespace wren {

class PrivateDisplay {
 public:
  // Starts Xvfb when it is installed and points DISPLAY at it; nothing when it is not
  // installed or does not come up within a few seconds.
  static std::unique_ptr<PrivateDisplay> start();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  const std::string& name() const { return name_; }  // ":99"

 private:
  PrivateDisplay(pid_t server, std::string name) : server_(server), name_(std::move(name)) {}
  pid_t server_;
  std::string name_;
};

}  // namespace wren

#include "app/core/WindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace wren {

WindowSize initialWindowSize(std::optional<WindowSize> workArea) {
  WindowSize size = workArea ? WindowSize{workArea->width - 80, workArea->height - 120}
                             : WindowSize{1360, 780};
  size.width = std::min(size.width, 880);
  size.height = std::min(size.height, 940);
  // A tiny screen must still give a usable window.
  size.width = std::max(size.width, kMinimumWindowSize.width);
  size.height = std::max(size.height, kMinimumWindowSize.height);
  return size;
}

int sourcePanePosition(int splitWidth) {
  // Whole numbers keep the halves exact: 42 % rounded half away from zero.
  long scaled = static_cast<long>(splitWidth) * 42;
  return static_cast<int>(scaled >= 0 ? (scaled + 50) / 100 : (scaled - 50) / 100);
}

}  // namespace wren

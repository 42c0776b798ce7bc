#pragma once
// Sizes of the reader window, computed without the toolkit.

#include <optional>

#include "app/core/Settings.h"

namespace wren {

inline constexpr WindowSize kMinimumWindowSize{480, 360};
inline constexpr int kSourcePaneMinimumWidth = 240;
inline constexpr int kPreviewMinimumWidth = 320;

// The work area less 80 by 120 (1360 by 780 without a monitor), at most 880 by 940.
WindowSize initialWindowSize(std::optional<WindowSize> workArea);

// Where the divider goes when the source pane is shown: 42 % of the split width, rounded
// half away from zero.
int sourcePanePosition(int splitWidth);

}  // namespace wren

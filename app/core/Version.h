#pragma once
// The program's version, as --version and the About window show it.

namespace wren {

inline constexpr const char* kVersionText = "15.02 (12)";

}  // namespace wren

#pragma once
// Scripts the reader evaluates in the preview page.

#include <string>

namespace wren {

inline constexpr const char* kScrollPositionScript = "window.scrollY";

// "window.scrollTo(0, Y)" with Y in its shortest exact form, always with a fraction part.
std::string scrollToScript(double y);

}  // namespace wren

#include "app/core/PageScripts.h"

#include <array>
#include <charconv>

namespace wren {

std::string scrollToScript(double y) {
  std::array<char, 64> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), y);
  std::string number(buffer.data(), error == std::errc() ? end : buffer.data());
  if (number.find_first_of(".eEn") == std::string::npos) number += ".0";
  return "window.scrollTo(0, " + number + ")";
}

}  // namespace wren

// libFuzzer entry: any bytes must parse and render without crashing, hanging or leaking.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "markdown/HTMLRenderer.h"
#include "markdown/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const wren::md::Markdown doc = wren::md::Markdown::parse(input);
  const std::string html = wren::md::HTMLRenderer().render(doc);
  return html.size() > 0 ? 0 : 0;
}

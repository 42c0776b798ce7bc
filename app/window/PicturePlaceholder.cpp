#include "app/window/PicturePlaceholder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "export/PictureSize.h"

namespace wren {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 88;
// Enough for the header of any picture, frames and icon entries included, but for the
// rarest files.
constexpr std::uint64_t kHeadBytes = 1024 * 1024;

}  // namespace

std::optional<std::string> oversizedPicturePlaceholder(std::string_view bytes) {
  // WebKit decodes neither XPM nor XBM; their headers need not be believed here.
  if (isTextBitmap(bytes)) return std::nullopt;
  const std::optional<PixelSize> size = declaredPixelSize(bytes);
  if (!size || withinPixelBudget(*size)) return std::nullopt;
  const std::string dimensions = std::to_string(size->width) + " \xC3\x97 " + std::to_string(size->height);
  const std::string limit = std::to_string(kPixelBudget / 1'000'000);
  // Grey on a faint fill reads on the light and the dark page alike.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
         std::to_string(kHeight) + "\">"
         "<rect x=\"0.5\" y=\"0.5\" width=\"" + std::to_string(kWidth - 1) + "\" height=\"" +
         std::to_string(kHeight - 1) + "\" rx=\"6\" fill=\"#8881\" stroke=\"#888\"/>"
         "<g font-family=\"sans-serif\" fill=\"#888\" text-anchor=\"middle\">"
         "<text x=\"240\" y=\"38\" font-size=\"15\" font-weight=\"bold\">Picture too large to show</text>"
         "<text x=\"240\" y=\"62\" font-size=\"13\">" + dimensions + " pixels; the limit is " + limit +
         " million pixels</text></g></svg>";
}

std::optional<std::string> oversizedPicturePlaceholder(int fd, std::uint64_t size) {
  std::string head(static_cast<std::size_t>(std::min(size, kHeadBytes)), '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  head.resize(got);
  return oversizedPicturePlaceholder(head);
}

}  // namespace wren

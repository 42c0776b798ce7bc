// The pixel size pictures declare in their headers, read without decoding, for every format
// a decoder of the reader allocates by; and the inputs the picture size fuzzer once failed on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../BoundedRun.h"
#include "../HostileInputs.h"
#include "ExportTestSupport.h"
#include "export/PictureSize.h"
#include "tests/fuzz/PictureSizeProperties.h"
#include "tests/fuzz/SavedInputs.h"

namespace wren {
namespace {

using testing_support::makePicture;

// The smallest AVIF structure that names a size: ftyp, then meta > iprp > ipco > ispe.
std::string avifDeclaring(std::uint32_t width, std::uint32_t height) {
  const auto box = [](std::string_view type, const std::string& body) {
    std::string out;
    test::appendBE32(out, static_cast<std::uint32_t>(8 + body.size()));
    return out + std::string(type) + body;
  };
  std::string ispe(4, '\0');
  test::appendBE32(ispe, width);
  test::appendBE32(ispe, height);
  const std::string meta = std::string(4, '\0') + box("hdlr", std::string(24, '\0')) +
                           box("iprp", box("ipco", box("colr", "nclx") + box("ispe", ispe)));
  return box("ftyp", std::string("avif") + std::string(4, '\0') + "mif1avif") + box("meta", meta);
}

TEST(DeclaredPixelSize, ReadsTheHeaderOfEachFormat) {
  const struct {
    const char* name;
    std::string bytes;
    std::optional<PixelSize> size;
  } cases[] = {
      {"PNG", makePicture("png", 7, 5), PixelSize{7, 5}},
      {"JPEG", makePicture("jpeg", 9, 4), PixelSize{9, 4}},
      {"BMP", makePicture("bmp", 3, 8), PixelSize{3, 8}},
      {"ICO", makePicture("ico", 16, 16), PixelSize{16, 16}},
      {"GIF screen", test::gifDeclaring(65535, 65535), PixelSize{65535, 65535}},
      {"WebP lossless", test::webpDeclaring(16384, 300), PixelSize{16384, 300}},
      {"AVIF", avifDeclaring(40000, 30000), PixelSize{40000, 30000}},
      {"XPM", test::xpmDeclaring(30000, 20), PixelSize{30000, 20}},
      {"XBM", "#define x_width 123\n#define x_height 45\nstatic char x_bits[] = {0};\n", PixelSize{123, 45}},
      {"BMP stored upside down", test::bmpDeclaring(10, static_cast<std::uint32_t>(-20)), PixelSize{10, 20}},
      {"JPEG with a frame after an application segment",
       std::string("\xFF\xD8\xFF\xE0\x00\x04xx", 8) + test::jpegDeclaring(300, 200).substr(2), PixelSize{300, 200}},
      {"PNG cut before its size", makePicture("png", 7, 5).substr(0, 20), std::nullopt},
      {"text", "just some text that is no picture", std::nullopt},
      {"SVG is left to the decoder", test::svgDeclaring(30000, 30000), std::nullopt},
      {"PPM is left to the decoder", test::ppmDeclaring(30000, 30000), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<PixelSize> size = declaredPixelSize(c.bytes);
    EXPECT_EQ(size.has_value(), c.size.has_value()) << c.name;
    if (size && c.size) {
      EXPECT_EQ(*size, *c.size) << c.name << ": " << size->width << " x " << size->height;
    }
  }
}

TEST(DeclaredPixelSize, TakesTheLargestOfEveryFrameAndEntry) {
  // A GIF whose one frame reaches past its screen.
  std::string gif = test::gifDeclaring(10, 10);
  gif.replace(13 + 6 + 5, 4, std::string("\x30\x75\x02\x00", 4));  // frame 30000 x 2
  EXPECT_EQ(declaredPixelSize(gif), (PixelSize{30000, 10}));
  // An icon whose entry says 16 x 16 and holds a PNG of 20000 x 20000.
  const std::string inner = test::bilevelPNG(20000, 20000).substr(0, 33);
  std::string ico("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14);
  test::appendLE32(ico, static_cast<std::uint32_t>(inner.size()));
  test::appendLE32(ico, 22);
  EXPECT_EQ(declaredPixelSize(ico + inner), (PixelSize{20000, 20000}));
}

TEST(DeclaredPixelSize, TheBudgetIsSixtyFourMillionPixels) {
  EXPECT_TRUE(withinPixelBudget({8000, 8000}));
  EXPECT_FALSE(withinPixelBudget({8001, 8000}));
  EXPECT_FALSE(withinPixelBudget({65535, 65535}));
  EXPECT_FALSE(withinPixelBudget({UINT32_MAX, UINT32_MAX}));
}

// Each input in a child, as the fuzzer's limit on single allocations is not here: what the
// decoders ask for must stay within the budget's bitmap and a little more.
TEST(PictureSizeFuzzRegressions, AllSavedInputsKeepTheirPromises) {
  const char* root = std::getenv("WREN_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const auto inputs = fuzz::savedInputs(std::filesystem::path(root) / "tests/fuzz/regressions/picture_size");
  if (inputs.empty()) GTEST_SKIP() << "no saved inputs";
  for (const auto& input : inputs) {
    const test::BoundedResult run = test::runBounded({}, [&] { return fuzz::pictureSizeProblem(input.bytes).value_or(""); });
    EXPECT_TRUE(run.finished) << input.path << ": " << run.describe();
    EXPECT_EQ(run.output, "") << input.path;
    EXPECT_LE(run.askedMegabytes, 400) << input.path << ": " << run.describe();
  }
}

}  // namespace
}  // namespace wren

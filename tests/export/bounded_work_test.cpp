// Hostile inputs, each run in a child process under limits of memory and time: small
// documents and pictures that would make the page, the Word export or the Rich Text export
// work out of all proportion to their size. Every output must stay in proportion to the
// input, and every picture above the pixel budget must stay text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../BoundedRun.h"
#include "../HostileInputs.h"
#include "ExportTestSupport.h"
#include "export/ImageDecoder.h"
#include "export/PictureSize.h"
#include "export/RtfExport.h"
#include "export/Url.h"
#include "export/WordExport.h"
#include "export/ZipReader.h"
#include "markdown/HTMLRenderer.h"
#include "markdown/PreviewStyle.h"

namespace wren {
namespace {

namespace fs = std::filesystem;

// Room enough that a decoder that believes a hostile header gets its gigabytes and is
// caught by the peaks below, rather than failing an allocation quietly.
constexpr test::Limits kLimits{6ull << 30, 20};
constexpr long kPeakMegabytes = 320;
constexpr long kAskedMegabytes = 400;

// One way a document comes out: the bytes of its main part.
struct Output {
  const char* name;
  std::function<std::string(const std::string& text, const std::string& folder)> make;
  std::size_t bytesPerInputByte;  // the most an ordinary document takes
};

const std::vector<Output>& outputs() {
  static const std::vector<Output> all = {
      {"page",
       [](const std::string& text, const std::string&) {
         md::HTMLRenderer renderer;
         return renderer.renderPage(md::Markdown::parse(text), "Hostile", md::PreviewStyle::css());
       },
       200},
      {"Word",
       [](const std::string& text, const std::string& folder) {
         WordExport::Options options;
         options.baseURL = url::fileURLForDirectory(folder);
         WordExport::FetchSettings fetch;
         fetch.maxSources = 0;
         const auto parts = readZipEntries(WordExport::makeDocx(md::Markdown::parse(text), options, fetch));
         return parts && parts->count("word/document.xml") ? parts->at("word/document.xml") : std::string("no package");
       },
       800},
      {"RTF",
       [](const std::string& text, const std::string& folder) {
         return RtfExport::makeRtf(md::Markdown::parse(text), "Hostile", folder);
       },
       400},
  };
  return all;
}

// A real JPEG whose frame header is made to declare another size: the decoder starts on it
// and sizes its bitmap by the header.
std::string jpegClaiming(std::uint32_t width, std::uint32_t height) {
  std::string jpeg = testing_support::makePicture("jpeg", 16, 16);
  const std::size_t frame = jpeg.find("\xFF\xC0");
  if (frame == std::string::npos || frame + 9 > jpeg.size()) return jpeg;
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height & 0xFF);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

class BoundedWork : public testing::Test {
 protected:
  BoundedWork() { fs::create_directories(folder_); }
  ~BoundedWork() override { fs::remove_all(folder_); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  // Runs every output of `text` under the limits; returns what each made.
  std::vector<std::string> runOutputs(const std::string& caseName, const std::string& text) {
    std::vector<std::string> made;
    for (const Output& output : outputs()) {
      const test::BoundedResult run = test::runBounded(kLimits, [&] { return output.make(text, folder_.string()); });
      const std::string where = caseName + ", " + output.name + ": " + run.describe();
      EXPECT_TRUE(run.finished) << where;
      EXPECT_LE(run.peakMegabytes, kPeakMegabytes) << where;
      EXPECT_LE(run.askedMegabytes, kAskedMegabytes) << where;
      EXPECT_LE(run.output.size(), output.bytesPerInputByte * text.size() + (1u << 20))
          << where << ", " << run.output.size() << " bytes from " << text.size();
      made.push_back(run.output);
    }
    return made;
  }

  fs::path folder_ = fs::temp_directory_path() / ("wren-bounded-" + std::to_string(getpid()));
};

TEST_F(BoundedWork, DocumentsThatMultiplyStayInProportionInEveryOutput) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"2000-column header over 2000 one-cell rows", test::wideTable(2000, 2000)},
      {"10000-column header over 10000 one-cell rows", test::wideTable(10000, 10000)},
      {"a 50 KB front matter text aliased 19000 times", test::aliasedFrontMatter(50 * 1024, 19000)},
  };
  for (const auto& c : cases) runOutputs(c.name, c.text);
}

TEST_F(BoundedWork, PicturesAboveThePixelBudgetStayTextInTheExports) {
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"big.png", test::bilevelPNG(20000, 20000)},  {"big.gif", test::gifDeclaring(20000, 20000)},
      {"big.ppm", test::ppmDeclaring(20000, 20000)}, {"big.xpm", test::xpmDeclaring(20000, 20000)},
      {"big.svg", test::svgDeclaring(20000, 20000)}, {"big.bmp", test::bmpDeclaring(20000, 20000)},
      {"big.jpg", jpegClaiming(20000, 20000)},
  };
  for (const auto& c : cases) {
    write(c.file, c.bytes);
    const std::vector<std::string> made = runOutputs(c.file, std::string("![too large](") + c.file + ")\n");
    EXPECT_EQ(made[1].find("<w:drawing>"), std::string::npos) << c.file << " is embedded in Word";
    EXPECT_NE(made[1].find("too large"), std::string::npos) << c.file << " has no text in Word";
    EXPECT_EQ(made[2].find("\\pict"), std::string::npos) << c.file << " is embedded in RTF";
  }
}

TEST(PictureBudget, PicturesWithinItAreStillEmbedded) {
  // 8000 x 8000 is the budget exactly.
  const std::optional<LoadedImage> image = decodeImage(test::bilevelPNG(8000, 8000));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth, 8000);
  EXPECT_FALSE(decodeImage(test::bilevelPNG(8001, 8000)));
}

}  // namespace
}  // namespace wren

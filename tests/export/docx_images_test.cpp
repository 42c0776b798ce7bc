// Pictures in the Word export: sources, decoding, conversion, sizing and text fallbacks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ExportTestSupport.h"
#include "export/Base64.h"
#include "export/ImageDecoder.h"
#include "export/Url.h"

namespace wren {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Follows a picture from its source string to the XML, media files and relationships that
// DocxBuilder makes of it, and tests the decoders underneath directly. PictureFolder supplies a
// temporary folder, whose file URL is the base for relative sources, and its run() sends one
// source through a new builder and keeps the results for the checks. The parameterised suites on
// top of it cover sizes and the text that replaces a picture that cannot be embedded. This helper
// cuts the cx and cy attributes out of the XML, or gives "none" when there is no drawing.
std::string extent(const std::string& xml) {
  const std::string key = "<wp:extent ";
  const std::size_t at = xml.find(key);
  if (at == std::string::npos) return "none";
  return xml.substr(at + key.size(), xml.find("/>", at) - at - key.size());
}

class PictureFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("wren-pictures-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "sub dir");
    options_.baseURL = url::fileURLForDirectory(folder_.string());
  }
  void TearDown() override { fs::remove_all(folder_); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  // Each call makes a new builder, so numbering starts again at image1 and rId10, and options_ can
  // be changed between calls. The media and relationships are copied into the fixture because the
  // builder is gone when the caller looks at them.
  std::string run(const std::string& source, const std::string& alt = "", const std::string& title = "",
                  RemoteImageMap remote = {}) {
    DocxBuilder builder(options_, std::move(remote));
    std::string xml = builder.imageRun(source, alt, title);
    lastMedia_ = builder.media();
    lastRelationships_ = builder.relationships();
    return xml;
  }

  fs::path folder_;
  WordExport::Options options_;
  std::vector<MediaFile> lastMedia_;
  std::vector<std::string> lastRelationships_;
};

struct SizingCase {
  const char* name;
  const char* format;
  int width, height, dpi;
  std::string extent;
};

// WithParamInterface rather than TestWithParam: PictureFolder already derives from testing::Test,
// and a second Test base would be ambiguous.
class PictureSizing : public PictureFolder, public testing::WithParamInterface<SizingCase> {};

TEST_P(PictureSizing, FollowsResolutionAndPageWidth) {
  const SizingCase& c = GetParam();
  // The neutral extension is the same for PNG and JPEG, so the format has to be found from the
  // bytes.
  write("p.img", makePicture(c.format, c.width, c.height, c.dpi));
  EXPECT_EQ(extent(run("p.img")), c.extent);
}

// Extents are in EMU, 12700 to a point. 300 pixels at 144 dpi are 150 points, so cx is 1905000.
// 1000 pixels at 72 dpi would be 1000 points, more than the 468 points between the margins, so the
// width becomes 468 * 12700 = 5943600 and the height shrinks by the same factor, from 500 to 234
// points. The JPEG resolutions 50 and 2400 are disregarded and give the same size as 72.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureSizing,
    testing::Values(SizingCase{"wideAt72IsScaledToThePage", "png", 1000, 500, 72, "cx=\"5943600\" cy=\"2971800\""},
                    SizingCase{"at144IsHalfSize", "png", 300, 200, 144, "cx=\"1905000\" cy=\"1270000\""},
                    SizingCase{"noResolutionCountsAs72", "png", 300, 200, 0, "cx=\"3810000\" cy=\"2540000\""},
                    SizingCase{"jpegAt2400CountsAs72", "jpeg", 300, 200, 2400, "cx=\"3810000\" cy=\"2540000\""},
                    SizingCase{"jpegAt50CountsAs72", "jpeg", 300, 200, 50, "cx=\"3810000\" cy=\"2540000\""},
                    SizingCase{"jpegAt144", "jpeg", 300, 200, 144, "cx=\"1905000\" cy=\"1270000\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike links, pictures are not shared: using a.png twice gives two media files and two
// relationships. The description is the alt text, or the title when the alt text is empty.
TEST_F(PictureFolder, EmbedsTheFileWithItsOwnRelationship) {
  const std::string png = makePicture("png", 10, 10, 72);
  write("a.png", png);
  DocxBuilder builder(options_, {});
  const std::string first = builder.imageRun("a.png", "Alt & text", "");
  const std::string second = builder.imageRun("a.png", "", "The title");
  ASSERT_EQ(builder.media().size(), 2u);
  EXPECT_EQ(builder.media()[0].name, "image1.png");
  EXPECT_EQ(builder.media()[1].name, "image2.png");
  EXPECT_EQ(builder.media()[0].data, png);
  ASSERT_EQ(builder.relationships().size(), 2u);
  EXPECT_EQ(builder.relationships()[1],
            "<Relationship Id=\"rId11\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "image\" Target=\"media/image2.png\"/>");
  // Ten pixels at 72 dpi are ten points, hence 127000. The drawing id counts pictures from 1,
  // while relationship ids start at rId10, and the r:embed value must match the relationship of
  // the same picture.
  EXPECT_EQ(first,
            "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"127000\" "
            "cy=\"127000\"/><wp:docPr id=\"1\" name=\"Picture 1\" descr=\"Alt &amp; text\"/><wp:cNvGraphicFramePr>"
            "<a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr "
            "id=\"1\" name=\"image1.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId10\"/>"
            "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext "
            "cx=\"127000\" cy=\"127000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
            "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>");
  EXPECT_NE(second.find("<wp:docPr id=\"2\" name=\"Picture 2\" descr=\"The title\"/>"), std::string::npos);
}

TEST_F(PictureFolder, SourcesOfEveryKind) {
  const std::string png = makePicture("png", 4, 4, 72);
  write("sub dir/b.png", png);
  const std::string path = (folder_ / "sub dir/b.png").string();
  const std::string encodedPath = url::fileURLForDirectory((folder_ / "sub dir").string()) + "b.png";
  for (const std::string& source : {std::string("sub%20dir/b.png"), encodedPath, encodedPath.substr(7),
                                    "data:image/png;base64," + base64(png)}) {
    const std::string xml = run(source);
    EXPECT_NE(xml.find("<w:drawing>"), std::string::npos) << source;
    ASSERT_EQ(lastMedia_.size(), 1u) << source;
    EXPECT_EQ(lastMedia_[0].data, png) << source;
  }
  EXPECT_NE(run(path).find("<w:drawing>"), std::string::npos) << "an absolute path as written";
  EXPECT_NE(run("https://example.org/p.png", "", "", {{"https://example.org/p.png", png}}).find("<w:drawing>"),
            std::string::npos);
}

// The remote bytes are supplied in the map here too, so it is the option that keeps the picture
// out and not a missing download.
TEST_F(PictureFolder, PicturesOffGivesTheFallbackForEverySource) {
  const std::string png = makePicture("png", 4, 4, 72);
  write("a.png", png);
  options_.embedPictures = false;
  const std::string remote = "https://h/p.png";
  for (const std::string& source : {std::string("a.png"), (folder_ / "a.png").string(),
                                    "data:image/png;base64," + base64(png), remote}) {
    const std::string xml = run(source, "", "", {{remote, png}});
    EXPECT_EQ(xml.find("<w:drawing>"), std::string::npos) << source;
    EXPECT_TRUE(lastMedia_.empty()) << source;
  }
}

// An expected value that starts with "rel:" asks for a hyperlink to the rest of the string; any
// other value is the exact italic text, with no relationship.
struct FallbackCase {
  const char* name;
  std::string source;
  std::string alt;
  bool withBase;
  std::string expected;  // {base} stands for the folder's URL
};

class PictureFallback : public PictureFolder, public testing::WithParamInterface<FallbackCase> {};

TEST_P(PictureFallback, BecomesItalicText) {
  const FallbackCase& c = GetParam();
  if (!c.withBase) options_.baseURL.reset();
  std::string expected = c.expected;
  // A case may use {base} only with withBase set, since the optional URL is dereferenced here. Six
  // is the length of the placeholder.
  if (const auto at = expected.find("{base}"); at != std::string::npos) expected.replace(at, 6, *options_.baseURL);
  const std::string xml = run(c.source, c.alt);
  EXPECT_TRUE(lastMedia_.empty());
  if (expected.rfind("rel:", 0) == 0) {
    ASSERT_EQ(lastRelationships_.size(), 1u);
    EXPECT_NE(lastRelationships_[0].find("Target=\"" + expected.substr(4) + "\" TargetMode=\"External\""),
              std::string::npos)
        << lastRelationships_[0];
    // The link shows the alt text, or the source when there is none. It is compared unescaped, so
    // linked cases must avoid characters that XML escapes.
    const std::string text = c.alt.empty() ? c.source : c.alt;
    EXPECT_EQ(xml, "<w:hyperlink r:id=\"rId10\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:i/><w:iCs/></w:rPr>"
                   "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:hyperlink>");
  } else {
    EXPECT_TRUE(lastRelationships_.empty());
    EXPECT_EQ(xml, "<w:r><w:rPr><w:i/><w:iCs/></w:rPr><w:t xml:space=\"preserve\">" + expected + "</w:t></w:r>");
  }
}

// A fallback becomes a link when the source gives an absolute URL, by itself or through the base.
// "pic.png" without a base has none, and "bad path.png" fails to parse because of its space even
// with one. The text/plain case holds valid Base64, for "hello", and so fails at the picture
// decoder and not earlier.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFallback,
    testing::Values(
        FallbackCase{"relativeWithoutBase", "pic.png", "", false, "pic.png"},
        FallbackCase{"missingFileLinksToIt", "missing.png", "Alt", true, "rel:{base}missing.png"},
        FallbackCase{"notDownloaded", "http://example.org/x.png", "", true, "rel:http://example.org/x.png"},
        // A data URL is an absolute URL, so its fallback links to it.
        FallbackCase{"dataWithoutBase64", "data:image/png,abc", "Alt", false, "rel:data:image/png,abc"},
        FallbackCase{"dataBadBase64", "data:image/png;base64,ab$=", "", false, "rel:data:image/png;base64,ab$="},
        FallbackCase{"dataNotAPicture", "data:text/plain;base64,aGVsbG8=", "x", false,
                     "rel:data:text/plain;base64,aGVsbG8="},
        FallbackCase{"unparseableSourceWithoutLink", "bad path.png", "", true, "bad path.png"},
        FallbackCase{"deviceFilesAreRefused", "/dev/zero", "zero", false, "zero"},
        FallbackCase{"folderIsNoPicture", "sub%20dir/", "dir", true, "rel:{base}sub%20dir/"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConversionCase {
  const char* name;
  const char* format;
  int dpi;
  double expectedPixelWidth;
};

class PictureConversion : public testing::TestWithParam<ConversionCase> {};

// The new picture is stored at 144 dpi, so its pixel width is twice its width in points. 50 pixels
// with no resolution count as 50 points and become 100 pixels; 50 pixels at 144 dpi are 25 points
// and stay 50 pixels. Height follows the 50 to 30 proportion, giving 60 or 30.
TEST_P(PictureConversion, ConvertsToPNGAtTwiceThePointSize) {
  const ConversionCase& c = GetParam();
  const auto image = decodeImage(makePicture(c.format, 50, 30, c.dpi));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->fileExtension, "png");
  EXPECT_EQ(image->data.substr(1, 3), "PNG");
  EXPECT_EQ(image->dpi, 144);
  EXPECT_EQ(image->pixelWidth, c.expectedPixelWidth);
  EXPECT_EQ(image->pixelHeight, c.expectedPixelWidth * 30 / 50);
  const auto again = decodeImage(image->data);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pixelWidth, c.expectedPixelWidth);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureConversion,
                         testing::Values(ConversionCase{"bmp", "bmp", 0, 100}, ConversionCase{"tiff", "tiff", 0, 100},
                                         ConversionCase{"tiffAt144", "tiff", 144, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// Doubling the pixels must not double the size on the page: 100 pixels at 144 dpi are still 50
// points, or 635000 EMU.
TEST_F(PictureFolder, ConvertedPicturesKeepTheirPointSize) {
  write("p.bmp", makePicture("bmp", 50, 30));
  DocxBuilder builder(options_, {});
  const std::string xml = builder.imageRun("p.bmp", "", "");
  EXPECT_EQ(extent(xml), "cx=\"635000\" cy=\"381000\"");
  ASSERT_EQ(builder.media().size(), 1u);
  EXPECT_EQ(builder.media()[0].name, "image1.png");
}

TEST(ImageDecoder, ReadsStoredResolutionAndRejectsJunk) {
  // PNG stores whole pixels per metre, so 300 dpi is kept as 11811, slightly under 300, and has to
  // be rounded when read back.
  EXPECT_EQ(storedResolution(makePicture("png", 2, 2, 300)), 300);
  EXPECT_EQ(storedResolution(makePicture("jpeg", 2, 2, 96)), 96);
  EXPECT_FALSE(storedResolution(makePicture("png", 2, 2)));
  EXPECT_FALSE(decodeImage(""));
  EXPECT_FALSE(decodeImage("GIF89a but not really"));
  EXPECT_FALSE(decodeImage(std::string(1000, '\0')));
  const std::string png = makePicture("png", 8, 8, 72);
  // Twenty bytes end inside the PNG header, after the width and before the height.
  EXPECT_FALSE(decodeImage(png.substr(0, 20)));
}

TEST(ImageDecoder, KeepsGifAsItIs) {
  // The length is given because the data contains zero bytes, at which a plain literal would end.
  // The literal is split before "D" because D is a hex digit and would be read as part of the \x02
  // escape.
  const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                        "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;",
                        43);
  const auto image = decodeImage(gif);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->fileExtension, "gif");
  EXPECT_EQ(image->data, gif);
  EXPECT_EQ(image->pixelWidth, 1);
  EXPECT_EQ(image->dpi, 72);
}

// Empty input is valid and decodes to an empty string. Refused are missing padding, a space, an
// equals sign before the end and a character outside the alphabet.
TEST(Base64, IsStrict) {
  EXPECT_EQ(decodeBase64("aGVsbG8="), "hello");
  EXPECT_EQ(decodeBase64("aGk="), "hi");
  EXPECT_EQ(decodeBase64(""), "");
  EXPECT_FALSE(decodeBase64("aGVsbG8"));
  EXPECT_FALSE(decodeBase64("aGVs bG8="));
  EXPECT_FALSE(decodeBase64("aG=sbG8="));
  EXPECT_FALSE(decodeBase64("aGVsbG8%"));
}

}  // namespace
}  // namespace wren

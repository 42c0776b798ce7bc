// Pictures: finding their bytes, embedding them as drawings, or falling back to text.

#include <sys/stat.h>

#include <cmath>
#include <fstream>

#include "export/Base64.h"
#include "export/DocxBuilder.h"
#include "export/DocxParts.h"
#include "export/DocxText.h"
#include "export/ImageDecoder.h"
#include "export/Url.h"

namespace wren {

namespace {

// Larger files are not pictures anyone embeds; refusing them keeps memory bounded.
constexpr off_t kMaxPictureFile = 256 * 1024 * 1024;

// substr clamps the length, so a source shorter than the prefix just compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Reads a regular file; devices, pipes and folders are refused so a source like /dev/zero
// can neither hang nor exhaust memory.
std::optional<Bytes> readPictureFile(const std::string& path) {
  struct stat info {};
  // These checks come before the open because opening a pipe could block. stat follows symbolic
  // links, so a link is judged by its target. A file of exactly 268435456 bytes still passes.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxPictureFile)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes data(static_cast<std::size_t>(info.st_size), '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  // A file that shrank after stat gives a short read and is refused, so no zero-filled tail
  // reaches the decoder.
  if (in.gcount() != static_cast<std::streamsize>(data.size())) return std::nullopt;
  return data;
}

std::optional<Bytes> dataURLBytes(std::string_view source) {
  const std::size_t comma = source.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view header = source.substr(0, comma);
  // Seven is the length of ";base64", and the match is case-sensitive.
  // "data:image/png;base64,AAAA" passes and AAAA is decoded, while "data:text/plain,hi" yields
  // nothing.
  if (header.size() < 7 || header.substr(header.size() - 7) != ";base64") return std::nullopt;
  return decodeBase64(source.substr(comma + 1));
}

}  // namespace

// The form of the source picks one route, and a route that fails does not fall through to the
// next. Web pictures are looked up by their exact source string, not downloaded here.
std::optional<Bytes> DocxBuilder::imageBytes(const std::string& source) const {
  if (startsWith(source, "http://") || startsWith(source, "https://")) {
    const auto it = remoteImages_.find(source);
    if (it == remoteImages_.end()) return std::nullopt;
    return it->second;
  }
  if (startsWith(source, "data:")) return dataURLBytes(source);
  // File URLs, absolute paths and relative paths all end here, so permission is asked before the
  // file is opened.
  const auto readAllowed = [this](const std::string& path) -> std::optional<Bytes> {
    if (!pictureAllowed(options_.mayEmbedFile, path)) return std::nullopt;
    return readPictureFile(path);
  };
  if (startsWith(source, "file:")) {
    const auto path = url::filePath(source);
    if (!path) return std::nullopt;
    return readAllowed(*path);
  }
  // "/a%20b.png" is read as "/a b.png"; the raw path stands in when decoding gives no result.
  if (startsWith(source, "/")) return readAllowed(url::percentDecoded(source).value_or(source));
  if (!options_.baseURL) return std::nullopt;
  const auto resolved = url::resolve(*options_.baseURL, source);
  if (!resolved) return std::nullopt;
  const auto path = url::filePath(*resolved);
  if (!path) return std::nullopt;
  return readAllowed(*path);
}

std::string DocxBuilder::imageRun(const std::string& source, const std::string& alt, const std::string& title) {
  std::optional<LoadedImage> image;
  if (options_.embedPictures)
    if (auto bytes = imageBytes(source)) image = decodeImage(*bytes);

  // Reached when embedding is off, the bytes cannot be had or decoding fails. media_ is still
  // untouched, so the package gains no unused picture.
  if (!image) {
    const std::string& text = alt.empty() ? source : alt;
    if (auto target = linkTarget(source))
      return "<w:hyperlink r:id=\"" + hyperlinkRelationship(*target) + "\">" +
             textRun(text, "<w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:i/><w:iCs/></w:rPr>") + "</w:hyperlink>";
    return textRun(text, "<w:rPr><w:i/><w:iCs/></w:rPr>");
  }

  // The number is taken before the push, so the first picture is image1. Its extension needs a
  // matching entry in contentTypesXML.
  const std::string name = "image" + std::to_string(media_.size() + 1) + "." + image->fileExtension;
  media_.push_back({name, std::move(image->data)});
  const std::string rid = "rId" + std::to_string(nextRelationship_++);
  relationships_.push_back("<Relationship Id=\"" + rid + "\" Type=\"" + std::string(docx::kRelationshipsNamespace) +
                           "/image\" Target=\"media/" + name + "\"/>");

  // 2880 twips are the two side margins set in sectionProperties, and 20 twips make a point: a
  // page of 12240 leaves 468 points.
  const double maxWidth = static_cast<double>(pageWidthTwips() - 2880) / 20.0;
  double width = image->pixelWidth * 72 / image->dpi;
  double height = image->pixelHeight * 72 / image->dpi;
  // Pictures are shrunk but not enlarged. 1200 pixels at 144 dpi make 600 points, cut to 468, with
  // the height scaled by 0.78. The height goes first because it needs the old width.
  if (maxWidth < width) {
    height = maxWidth / width * height;
    width = maxWidth;
  }
  // A point is 12700 EMU and the attributes take whole numbers, so 468 points become 5943600.
  const std::string cx = std::to_string(static_cast<std::int64_t>(std::trunc(width * 12700)));
  const std::string cy = std::to_string(static_cast<std::int64_t>(std::trunc(height * 12700)));
  const std::string P = std::to_string(drawingID_++);
  const std::string description = xmlEscaped(alt.empty() ? title : alt);

  std::string run = "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"";
  run += cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"" + P + "\" name=\"Picture " + P + "\" descr=\"" + description +
         "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic>"
         "<a:graphicData uri=\"" + std::string(docx::kPictureNamespace) +
         "\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + P + "\" name=\"" + name +
         "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + rid +
         "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"" + cx + "\" cy=\"" + cy +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
         "</a:graphic></wp:inline></w:drawing></w:r>";
  return run;
}

}  // namespace wren

/*
 * Takes a picture from its source URL to a \pict group. pictureBytes() gets the bytes from a data:
 * URL or a permitted file, embeddablePicture() decodes them and turns GIF into PNG, and
 * pictureGroup() writes size and data as RTF. PictureCache runs the first two steps once for each
 * source and keeps the result, failures included.
 */
#include "export/RtfPictures.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "export/Base64.h"
#include "export/PictureSize.h"
#include "export/RtfText.h"
#include "export/Url.h"

namespace wren::rtf {

namespace {

// Closes the file on each way out of readPictureFile(); -1 from a failed open is left alone. Don't
// copy one, or the descriptor is closed twice.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

struct LoaderDeleter {
  void operator()(GdkPixbufLoader* l) const { g_object_unref(l); }
};

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::optional<std::string> dataURLBytes(std::string_view source) {
  const std::size_t comma = source.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view header = source.substr(0, comma);
  // Only base64 data is read: "data:image/png;base64" passes, a percent-encoded URL does not. The
  // length test comes first because size() - 7 would wrap around on a shorter header.
  if (header.size() < 7 || header.substr(header.size() - 7) != ";base64") return std::nullopt;
  // Line breaks and spaces inside the data are common in hand-written pages.
  std::string compact;
  compact.reserve(source.size() - comma);
  for (const char c : source.substr(comma + 1))
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') compact += c;
  return decodeBase64(compact);
}

// Word processors show GIF only through their own converters: the first frame as PNG.
std::optional<LoadedImage> gifAsPNG(std::string_view bytes, double dpi) {
  std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new_with_type("gif", nullptr));
  if (!loader) return std::nullopt;
  GError* error = nullptr;
  bool complete = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                                          bytes.size(), &error) != FALSE;
  // GLib wants a null error pointer for each new call, so it is cleared before the close below
  // uses it again.
  g_clear_error(&error);
  // The call stands left of && so that the loader is closed even after a failed write. Both must
  // succeed, or a truncated GIF would pass.
  complete = (gdk_pixbuf_loader_close(loader.get(), &error) != FALSE) && complete;
  g_clear_error(&error);
  // The pixbuf belongs to the loader: it is not released here and lives only as long as the
  // loader.
  GdkPixbuf* pixbuf = complete ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pixbuf) return std::nullopt;
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  // Multiplied in 64 bits, because 70000 by 70000 pixels would overflow an int.
  if (width < 1 || height < 1 || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kPixelBudget)
    return std::nullopt;
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) return std::nullopt;
  LoadedImage image;
  image.data.assign(buffer, size);
  g_free(buffer);
  image.fileExtension = "png";
  image.pixelWidth = width;
  image.pixelHeight = height;
  image.dpi = dpi;
  return image;
}

void appendHex(std::string& out, std::string_view bytes) {
  static const char* hex = "0123456789abcdef";
  const std::size_t start = out.size();
  // Room for two digits a byte, a line break after each 64 bytes and one spare: 130 bytes take 263
  // characters here, and the last resize cuts them to the 262 written.
  out.resize(start + bytes.size() * 2 + bytes.size() / 64 + 1);
  char* p = out.data() + start;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // As a plain char, a byte from 0x80 up could be negative and index before the digits.
    const auto c = static_cast<unsigned char>(bytes[i]);
    *p++ = hex[c >> 4];
    *p++ = hex[c & 15];
    if (i % 64 == 63) *p++ = '\n';
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace

std::optional<std::string> readPictureFile(const std::string& path) {
  // O_NONBLOCK: opening a pipe must not wait for a writer.
  Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return std::nullopt;
  struct stat info {};
  // Asked of the open descriptor, not the path, so the answer concerns the very file that is read
  // even if the path is replaced meanwhile. Directories, pipes and devices end here.
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<std::size_t>(info.st_size) > kMaxPictureFile)
    return std::nullopt;
  // Read one byte more than the size said, to notice a file that grew meanwhile.
  std::string data(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = read(file.fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    // The file may have become shorter since fstat(); what was read is kept and the string cut to
    // it.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > kMaxPictureFile) return std::nullopt;
  data.resize(got);
  return data;
}

std::optional<std::string> pictureBytes(std::string_view source, const LocalPictureRule& mayEmbedFile) {
  // The rule is about files. A data: URL brings its own bytes, so it is not asked.
  if (startsWith(source, "data:")) return dataURLBytes(source);
  if (url::scheme(source) != "file") return std::nullopt;
  const auto path = url::filePath(source);
  // The rule is asked before the file is opened, so a refused file is never touched.
  if (!path || !pictureAllowed(mayEmbedFile, *path)) return std::nullopt;
  return readPictureFile(*path);
}

std::optional<LoadedImage> embeddablePicture(std::string_view bytes) {
  std::optional<LoadedImage> image = decodeImage(bytes);
  if (image && image->fileExtension == "gif") return gifAsPNG(image->data, image->dpi);
  return image;
}

std::string pictureGroup(const LoadedImage& picture, int maxWidth) {
  // There are 1440 twips to an inch: 300 pixels at 96 dpi are 4500 twips. The resolution must not
  // be zero.
  double width = picture.pixelWidth * 1440 / picture.dpi;
  double height = picture.pixelHeight * 1440 / picture.dpi;
  if (width > maxWidth) {
    // Height first, since it needs the old width: 12000 by 6000 twips with a limit of 9000 becomes
    // 9000 by 4500.
    height = height * maxWidth / width;
    width = maxWidth;
  }
  std::string out;
  out.reserve(picture.data.size() * 2 + picture.data.size() / 64 + 128);
  out += picture.fileExtension == "jpeg" ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
  // \picw and \pich give the size in pixels, the two goal words below the size shown, in twips.
  // The goals are at least 1, because a very flat picture could round to 0.
  appendWord(out, "\\picw", std::lround(picture.pixelWidth));
  appendWord(out, "\\pich", std::lround(picture.pixelHeight));
  appendWord(out, "\\picwgoal", std::max(1L, std::lround(width)));
  appendWord(out, "\\pichgoal", std::max(1L, std::lround(height)));
  out += "\\picscalex100\\picscaley100\n";
  appendHex(out, picture.data);
  out += "}";
  return out;
}

// The pointer stays valid while the cache lives, as a std::map does not move its entries. Null
// means that the source gave no usable picture; that is stored too, so it is not tried again.
const LoadedImage* PictureCache::find(const std::string& source) {
  auto it = pictures_.find(source);
  if (it == pictures_.end()) {
    std::optional<LoadedImage> image;
    if (const auto bytes = pictureBytes(source, mayEmbedFile_)) image = embeddablePicture(*bytes);
    it = pictures_.emplace(source, std::move(image)).first;
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace wren::rtf

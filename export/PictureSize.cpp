#include "export/PictureSize.h"

#include <algorithm>
#include <cstdlib>

namespace wren {

namespace {

// Bytes past the end read as zero, so a header cut short yields zeros, never a fault.
std::uint32_t byteAt(std::string_view b, std::size_t at) { return at < b.size() ? static_cast<unsigned char>(b[at]) : 0; }
std::uint32_t be16(std::string_view b, std::size_t at) { return byteAt(b, at) << 8 | byteAt(b, at + 1); }
std::uint32_t le16(std::string_view b, std::size_t at) { return byteAt(b, at + 1) << 8 | byteAt(b, at); }
std::uint32_t be32(std::string_view b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at + 2) << 16 | le16(b, at); }
std::uint32_t magnitude(std::uint32_t twosComplement) {
  const auto value = static_cast<std::int32_t>(twosComplement);
  return value < 0 ? 0u - twosComplement : twosComplement;
}

bool startsWith(std::string_view b, std::string_view prefix, std::size_t at = 0) {
  return b.size() >= at + prefix.size() && b.substr(at, prefix.size()) == prefix;
}

// The larger of two sizes, side by side.
PixelSize cover(PixelSize a, PixelSize b) { return {std::max(a.width, b.width), std::max(a.height, b.height)}; }

std::optional<PixelSize> pngAt(std::string_view b, std::size_t at) {
  if (!startsWith(b, "\x89PNG\r\n\x1a\n", at) || !startsWith(b, "IHDR", at + 12) || b.size() < at + 24)
    return std::nullopt;
  return PixelSize{be32(b, at + 16), be32(b, at + 20)};
}

std::optional<PixelSize> png(std::string_view b) { return pngAt(b, 0); }

// GIF decoders size their canvas by the logical screen, grown to hold every frame.
std::optional<PixelSize> gif(std::string_view b) {
  if (!(startsWith(b, "GIF87a") || startsWith(b, "GIF89a")) || b.size() < 10) return std::nullopt;
  PixelSize size{le16(b, 6), le16(b, 8)};
  const auto colourTable = [&](std::size_t flagsAt) {
    const std::uint32_t flags = byteAt(b, flagsAt);
    return (flags & 0x80) != 0 ? std::size_t{3} << ((flags & 7) + 1) : 0;
  };
  const auto skipSubBlocks = [&](std::size_t at) {
    while (at < b.size() && b[at] != 0) at += 1 + byteAt(b, at);
    return at + 1;
  };
  std::size_t at = 13 + colourTable(10);
  while (at < b.size()) {
    const auto introducer = static_cast<unsigned char>(b[at]);
    if (introducer == 0x21) {
      at = skipSubBlocks(at + 2);
    } else if (introducer == 0x2C) {
      if (at + 10 > b.size()) break;
      size = cover(size, {le16(b, at + 1) + le16(b, at + 5), le16(b, at + 3) + le16(b, at + 7)});
      at = skipSubBlocks(at + 10 + colourTable(at + 9) + 1);
    } else {
      break;  // the trailer, or bytes no decoder reads further
    }
  }
  return size;
}

std::optional<PixelSize> jpeg(std::string_view b) {
  if (!startsWith(b, "\xFF\xD8")) return std::nullopt;
  std::optional<PixelSize> size;
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) break;
    const std::uint32_t marker = byteAt(b, at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) break;  // end of image, or scan data: frames come before
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && at + 9 <= b.size()) size = cover(size.value_or(PixelSize{}), {be16(b, at + 7), be16(b, at + 5)});
    const std::uint32_t length = be16(b, at + 2);
    if (length < 2) break;
    at += 2 + length;
  }
  return size;
}

std::optional<PixelSize> bmpHeader(std::string_view b, std::size_t at) {
  const std::uint32_t headerSize = le32(b, at);
  if (headerSize == 12) {
    if (b.size() < at + 12) return std::nullopt;
    return PixelSize{le16(b, at + 4), le16(b, at + 6)};
  }
  if (headerSize < 16 || b.size() < at + 12) return std::nullopt;
  return PixelSize{magnitude(le32(b, at + 4)), magnitude(le32(b, at + 8))};
}

std::optional<PixelSize> bmp(std::string_view b) {
  if (!startsWith(b, "BM")) return std::nullopt;
  return bmpHeader(b, 14);
}

// Icons hold several pictures, each a PNG or a headerless BMP; decoders may pick any.
std::optional<PixelSize> ico(std::string_view b) {
  const std::uint32_t type = le16(b, 2), count = le16(b, 4);
  if (b.size() < 22 || le16(b, 0) != 0 || (type != 1 && type != 2) || count == 0) return std::nullopt;
  PixelSize size;
  for (std::size_t i = 0; i < count && 6 + 16 * i + 16 <= b.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    const std::uint32_t width = byteAt(b, entry), height = byteAt(b, entry + 1);
    size = cover(size, {width == 0 ? 256 : width, height == 0 ? 256 : height});
    const std::size_t offset = le32(b, entry + 12);
    if (offset >= b.size()) continue;
    if (auto inner = pngAt(b, offset)) {
      size = cover(size, *inner);
    } else if (auto inner = bmpHeader(b, offset)) {
      inner->height = inner->height / 2 + inner->height % 2;  // the colour bitmap and its mask
      size = cover(size, *inner);
    }
  }
  return size;
}

std::optional<PixelSize> webp(std::string_view b) {
  if (!startsWith(b, "RIFF") || !startsWith(b, "WEBP", 8)) return std::nullopt;
  if (startsWith(b, "VP8L", 12) && b.size() >= 25) {
    const std::uint32_t bits = le32(b, 21);
    return PixelSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (b.size() < 30) return std::nullopt;
  if (startsWith(b, "VP8 ", 12)) return PixelSize{le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
  if (startsWith(b, "VP8X", 12)) {
    const auto le24 = [&](std::size_t at) { return le16(b, at) | byteAt(b, at + 2) << 16; };
    return PixelSize{le24(24) + 1, le24(27) + 1};
  }
  return std::nullopt;
}

// AVIF: the largest image spatial extent ('ispe') among the item properties of the 'meta'
// box. Boxes are walked only along meta > iprp > ipco.
std::optional<PixelSize> avif(std::string_view b) {
  const std::uint32_t ftypSize = be32(b, 0);
  if (!startsWith(b, "ftyp", 4) || ftypSize < 16 || ftypSize > b.size()) return std::nullopt;
  bool brand = false;
  for (std::size_t at = 8; at + 4 <= ftypSize; at += 4)
    brand = brand || startsWith(b, "avif", at) || startsWith(b, "avis", at);
  if (!brand) return std::nullopt;

  std::optional<PixelSize> size;
  // Visits the boxes between `from` and `to`, descending into the chain of `path`.
  const auto walk = [&](auto&& self, std::size_t from, std::size_t to, std::string_view path) -> void {
    for (std::size_t at = from; at + 8 <= to;) {
      std::uint64_t boxSize = be32(b, at);
      std::size_t header = 8;
      if (boxSize == 1) {
        boxSize = static_cast<std::uint64_t>(be32(b, at + 8)) << 32 | be32(b, at + 12);
        header = 16;
      } else if (boxSize == 0) {
        boxSize = to - at;
      }
      if (boxSize < header || boxSize > to - at) break;
      const std::size_t end = at + static_cast<std::size_t>(boxSize);
      const std::string_view type = b.substr(at + 4, 4);
      if (path.empty() && type == "ispe" && boxSize >= header + 12) {
        size = cover(size.value_or(PixelSize{}), {be32(b, at + header + 4), be32(b, at + header + 8)});
      } else if (!path.empty() && type == path.substr(0, 4)) {
        // 'meta' is a full box: a version and flags come before its children.
        self(self, at + header + (type == "meta" ? 4 : 0), end, path.substr(4));
      }
      at = end;
    }
  };
  walk(walk, 0, b.size(), "metaiprpipco");
  return size;
}

bool isSpaceByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal number at `at` after white space and a plus sign, as sscanf reads one, capped
// at the largest 32-bit value.
std::optional<std::uint32_t> number(std::string_view text, std::size_t& at) {
  while (at < text.size() && isSpaceByte(text[at])) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
  std::uint64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(text[at] - '0'), UINT32_MAX);
  return static_cast<std::uint32_t>(value);
}

// XPM: "width height colours chars-per-pixel" in its first string. Where a reader finds
// that string depends on how it takes comments and stray bytes, so every string that
// starts with two numbers counts.
std::optional<PixelSize> xpm(std::string_view b) {
  std::optional<PixelSize> size;
  for (std::size_t quote = b.find('"'); quote != std::string_view::npos; quote = b.find('"', quote + 1)) {
    std::size_t at = quote + 1;
    const auto width = number(b, at);
    const auto height = width ? number(b, at) : std::nullopt;
    if (height) size = cover(size.value_or(PixelSize{}), {*width, *height});
  }
  return size;
}

// XBM: "#define name_width N" and "#define name_height N"; the largest of each, wherever
// "#define" stands (a reader that cuts long lines may find one mid-line).
std::optional<PixelSize> xbm(std::string_view b) {
  PixelSize size;
  bool found = false;
  for (std::size_t at = b.find("#define"); at != std::string_view::npos; at = b.find("#define", at + 1)) {
    std::size_t pos = at + 7;
    while (pos < b.size() && isSpaceByte(b[pos])) ++pos;
    const std::size_t nameStart = pos;
    while (pos < b.size() && !isSpaceByte(b[pos])) ++pos;
    const std::string_view name = b.substr(nameStart, pos - nameStart);
    const auto value = number(b, pos);
    if (!value) continue;
    const std::size_t underscore = name.rfind('_');
    const std::string_view kind = underscore == std::string_view::npos ? name : name.substr(underscore + 1);
    if (kind == "width") size.width = std::max(size.width, *value), found = true;
    if (kind == "height") size.height = std::max(size.height, *value), found = true;
  }
  return found ? std::optional(size) : std::nullopt;
}

}  // namespace

namespace {

// A bitmap header at `at` (BMP without its file header, or an icon's entry) that names a
// palette of more than 256 colours or reaches past `end`.
bool bitmapHeaderOverreaches(std::string_view b, std::size_t at, std::uint64_t end) {
  const std::uint64_t headerSize = le32(b, at);
  if (at + headerSize > end) return true;
  return headerSize >= 36 && le32(b, at + 32) > 256;  // colours used
}

}  // namespace

bool pointsPastEnd(std::string_view b) {
  const std::uint64_t size = b.size();
  if (bmp(b)) return le32(b, 10) > size || bitmapHeaderOverreaches(b, 14, size);
  if (!ico(b)) return false;
  for (std::size_t i = 0; i < le16(b, 4); ++i) {
    const std::size_t entry = 6 + 16 * i;
    if (entry + 16 > size) return true;
    const std::uint64_t offset = le32(b, entry + 12), end = offset + le32(b, entry + 8);
    if (end > size) return true;
    if (!pngAt(b, offset) && bitmapHeaderOverreaches(b, offset, end)) return true;
  }
  return false;
}

bool isTextBitmap(std::string_view bytes) { return startsWith(bytes, "/*") || startsWith(bytes, "#define"); }

std::optional<PixelSize> declaredPixelSize(std::string_view bytes) {
  if (isTextBitmap(bytes)) return startsWith(bytes, "/* XPM */") ? xpm(bytes) : xbm(bytes);
  for (auto reader : {png, gif, jpeg, bmp, ico, webp, avif}) {
    if (auto size = reader(bytes)) return size;
  }
  return std::nullopt;
}

}  // namespace wren

/*
 * Walks an archive from the front, one local header after another, collecting entries by name. It
 * stops at the first position without a local header signature, which in ZipWriter's archives is
 * the start of the central directory.
 */
#include "export/ZipReader.h"

#include <cstdint>

#include "export/Deflate.h"
#include "markdown/Utf8.h"

namespace wren {

namespace {

std::uint32_t read16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

std::uint32_t read32(std::string_view b, std::size_t at) { return read16(b, at) | read16(b, at + 2) << 16; }

}  // namespace

std::optional<std::map<std::string, std::string>> readZipEntries(std::string_view bytes) {
  std::map<std::string, std::string> entries;
  std::size_t pos = 0;
  // The check below keeps pos within the buffer, so this subtraction cannot wrap. 30 is the fixed
  // part of a local header, before name and extra field.
  while (bytes.size() - pos >= 30 && read32(bytes, pos) == 0x04034b50) {
    const std::uint32_t method = read16(bytes, pos + 8);
    const std::size_t compressedSize = read32(bytes, pos + 18);
    const std::size_t size = read32(bytes, pos + 22);
    const std::size_t nameLength = read16(bytes, pos + 26);
    const std::size_t extraLength = read16(bytes, pos + 28);
    const std::size_t dataStart = pos + 30 + nameLength + extraLength;
    // Testing dataStart first keeps the subtraction from wrapping.
    if (dataStart > bytes.size() || bytes.size() - dataStart < compressedSize) return std::nullopt;
    std::string name = md::toValidUTF8(bytes.substr(pos + 30, nameLength));
    std::string_view data = bytes.substr(dataStart, compressedSize);
    if (method == 8) {
      auto inflated = rawInflate(data, size);
      if (!inflated) return std::nullopt;
      // A repeated name replaces the earlier entry.
      entries[std::move(name)] = std::move(*inflated);
    } else {
      entries[std::move(name)] = std::string(data);
    }
    pos = dataStart + compressedSize;
  }
  if (entries.empty()) return std::nullopt;
  return entries;
}

}  // namespace wren

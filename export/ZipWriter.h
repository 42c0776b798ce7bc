#pragma once
// A minimal append-only ZIP writer: one disk, no ZIP64, no data descriptors, no extra
// fields, no comments. Entries are stored or raw-DEFLATE compressed.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace wren {

// Byte sequences are kept in std::string: contiguous, cheap to append, and easy to compare.
using Bytes = std::string;

// The ZIP CRC-32 (reflected, polynomial 0xEDB88320), byte by byte through a table built once.
std::uint32_t crc32(std::string_view data);

// The same CRC-32 through zlib's word-at-a-time implementation, several times faster on the
// large parts of big documents; the writer uses this one.
std::uint32_t fastCrc32(std::string_view data);

// DOS time in the low 16 bits and DOS date in the high 16 bits, in the local time zone.
std::uint32_t dosDateTime(std::chrono::system_clock::time_point instant);

class ZipWriter {
 public:
  // Appends one entry. `compress` asks for DEFLATE; entries of 64 bytes or fewer and data
  // that does not shrink are stored.
  void add(std::string_view name, std::string_view data, bool compress);

  // The archive: entries, central directory and end record. The writer is unchanged.
  Bytes finish() const;

  std::int64_t count() const { return count_; }

 private:
  Bytes output_;
  Bytes central_;
  std::int64_t count_ = 0;
};

}  // namespace wren

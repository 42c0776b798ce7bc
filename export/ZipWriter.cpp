/*
 * Builds a ZIP archive in memory. Each add appends a header, name and data to output_ and a
 * matching directory record to central_, so both list the entries in the same order. finish joins
 * the two and closes them with the end record; it works on a copy, so more entries may be added
 * afterwards.
 */
#include "export/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "export/Deflate.h"

namespace wren {

namespace {

const std::array<std::uint32_t, 256>& crcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      // The entry for n is what eight single-bit steps make of the byte n, which lets crc32
      // advance a whole byte with one lookup.
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// ZIP numbers are little-endian, so the low byte goes first.
void put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::uint32_t crc32(std::string_view data) {
  const auto& table = crcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char byte : data) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t fastCrc32(std::string_view data) {
  uLong c = ::crc32(0L, Z_NULL, 0);
  while (!data.empty()) {
    // zlib takes the length as a uInt, so the data goes in pieces of at most 1 GiB, with the
    // running CRC carried from one to the next.
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(data.size(), 1u << 30));
    c = ::crc32(c, reinterpret_cast<const Bytef*>(data.data()), chunk);
    data.remove_prefix(chunk);
  }
  return static_cast<std::uint32_t>(c);
}

std::uint32_t dosDateTime(std::chrono::system_clock::time_point instant) {
  // These stand if the conversion to local time fails; month and day start at 1 because a DOS date
  // has no zero for either.
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  const std::time_t t = std::chrono::system_clock::to_time_t(instant);
  std::tm parts{};
  if (localtime_r(&t, &parts)) {
    year = parts.tm_year + 1900;
    month = parts.tm_mon + 1;
    day = parts.tm_mday;
    hour = parts.tm_hour;
    minute = parts.tm_min;
    second = parts.tm_sec;
  }
  // Seconds are kept in steps of two: 13:45:31 gives 13 * 2048 + 45 * 32 + 15 = 28079.
  const std::uint32_t time = static_cast<std::uint32_t>(hour * 2048 + minute * 32 + second / 2) & 0xFFFF;
  // DOS years count from 1980, and earlier ones are raised to it. 5 March 2024 then packs as 44 *
  // 512 + 3 * 32 + 5 = 22629.
  const int years = year < 1980 ? 0 : year - 1980;
  const std::uint32_t date = static_cast<std::uint32_t>(years * 512 + month * 32 + day) & 0xFFFF;
  return date << 16 | time;
}

void ZipWriter::add(std::string_view name, std::string_view data, bool compress) {
  const std::uint32_t crc = fastCrc32(data);
  std::uint32_t method = 0;
  // Declared outside the block below because stored may become a view into it and is read until
  // the end of the method.
  std::string deflated;
  std::string_view stored = data;
  if (compress && data.size() >= 65) {
    const std::size_t n = data.size();
    if (auto packed = rawDeflate(data, n + n / 10 + 1024); packed && !packed->empty() && packed->size() < n) {
      deflated = std::move(*packed);
      stored = deflated;
      method = 8;
    }
  }
  const std::uint32_t stamp = dosDateTime(std::chrono::system_clock::now());
  // Taken before anything is appended, because the directory record must point at the start of
  // this entry's local header.
  const auto offset = static_cast<std::uint32_t>(output_.size());

  // The local header and the directory record share this stretch of fields in the same order;
  // writing both through one lambda keeps them in agreement.
  auto commonFields = [&](Bytes& out) {
    put16(out, 20);  // version needed to extract
    put16(out, 0);   // flags
    put16(out, method);
    put16(out, stamp & 0xFFFF);
    put16(out, stamp >> 16);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(stored.size()));
    put32(out, static_cast<std::uint32_t>(data.size()));
    put16(out, static_cast<std::uint32_t>(name.size()));
    put16(out, 0);  // extra field length
  };

  output_.reserve(output_.size() + 30 + name.size() + stored.size());
  put32(output_, 0x04034b50);
  commonFields(output_);
  output_.append(name);
  output_.append(stored);

  put32(central_, 0x02014b50);
  put16(central_, 20);  // version made by
  commonFields(central_);
  put16(central_, 0);  // comment length
  put16(central_, 0);  // disk number start
  put16(central_, 0);  // internal attributes
  put32(central_, 0);  // external attributes
  put32(central_, offset);
  central_.append(name);
  ++count_;
}

Bytes ZipWriter::finish() const {
  Bytes archive;
  archive.reserve(output_.size() + central_.size() + 22);
  archive.append(output_);
  archive.append(central_);
  put32(archive, 0x06054b50);
  put16(archive, 0);
  put16(archive, 0);
  // Entries on this disk, then entries in total; with a single disk they are equal.
  put16(archive, static_cast<std::uint32_t>(count_));
  put16(archive, static_cast<std::uint32_t>(count_));
  put32(archive, static_cast<std::uint32_t>(central_.size()));
  // The directory follows the entries directly, so their total size is also its offset.
  put32(archive, static_cast<std::uint32_t>(output_.size()));
  put16(archive, 0);
  return archive;
}

}  // namespace wren

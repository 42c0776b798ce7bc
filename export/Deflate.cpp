#include "export/Deflate.h"

#include <zlib.h>

#include <climits>
#include <memory>

namespace wren {

std::optional<std::string> rawDeflate(std::string_view data, std::size_t capacity) {
  if (data.size() > UINT_MAX || capacity > UINT_MAX) return std::nullopt;
  z_stream stream{};
  // Negative window bits select a raw stream without header or trailer. The fastest level
  // keeps large exports quick; XML still shrinks about tenfold.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  // Left uninitialised: only the pages deflate writes are ever touched.
  const auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(buffer.get());
  stream.avail_out = static_cast<uInt>(capacity);
  const int status = deflate(&stream, Z_FINISH);
  const std::size_t written = stream.total_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END || written == 0) return std::nullopt;
  return std::string(buffer.get(), written);
}

std::optional<std::string> rawInflate(std::string_view data, std::size_t expectedSize) {
  if (data.size() > UINT_MAX || expectedSize > UINT_MAX) return std::nullopt;
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return std::nullopt;
  std::string out(expectedSize, '\0');
  // One spare byte lets an over-long stream show itself instead of stopping exactly full.
  out.push_back('\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  const std::size_t produced = stream.total_out;
  inflateEnd(&stream);
  if (status != Z_STREAM_END || produced != expectedSize) return std::nullopt;
  out.resize(expectedSize);
  return out;
}

}  // namespace wren

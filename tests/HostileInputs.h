#pragma once
// Small inputs that ask for a great deal of work: tables whose padding multiplies a wide
// header by many short rows, front matter aliases of a long text, and pictures whose
// headers declare sizes in the gigapixels. Shared by the tests of the engine, the exports
// and the page.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace wren::test {

// A header of `columns` cells, its delimiter row, then `rows` rows of one cell each.
inline std::string wideTable(int columns, int rows) {
  std::string text;
  for (int i = 0; i < columns; ++i) text += "|a";
  text += "\n";
  for (int i = 0; i < columns; ++i) text += "|-";
  text += "\n";
  for (int i = 0; i < rows; ++i) text += "a\n";
  return text;
}

// Front matter whose list repeats an anchored text of `textBytes` bytes `aliases` times.
inline std::string aliasedFrontMatter(std::size_t textBytes, int aliases) {
  std::string text = "---\nbig: &a \"" + std::string(textBytes, 'x') + "\"\nlist:\n";
  for (int i = 0; i < aliases; ++i) text += "- *a\n";
  return text + "---\n\n# Body\n";
}

inline void appendBE32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}
inline void appendLE16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}
inline void appendLE32(std::string& out, std::uint32_t v) {
  appendLE16(out, v & 0xFFFF);
  appendLE16(out, v >> 16);
}

inline std::string pngChunk(std::string_view type, const std::string& data) {
  std::string chunk;
  appendBE32(chunk, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type) + data;
  chunk += body;
  appendBE32(chunk, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                     static_cast<uInt>(body.size()))));
  return chunk;
}

// A complete, valid black PNG of one bit a pixel: its deflated rows are about a thousandth
// of the bitmap a decoder makes of them (20000 x 20000 is 48 KB of file, 1.6 GB decoded).
inline std::string bilevelPNG(std::uint32_t width, std::uint32_t height) {
  std::string header;
  appendBE32(header, width);
  appendBE32(header, height);
  header += std::string("\x01\x00\x00\x00\x00", 5);  // depth 1, grey, no interlace
  const std::string row(1 + (width + 7) / 8, '\0');
  z_stream z{};
  deflateInit(&z, 9);
  std::string data;
  char out[1 << 16];
  for (std::uint32_t y = 0; y <= height; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
      data.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + pngChunk("IDAT", data) + pngChunk("IEND", "");
}

// A GIF whose screen and one frame are `width` x `height`, with almost no pixel data.
inline std::string gifDeclaring(std::uint32_t width, std::uint32_t height) {
  std::string gif = "GIF89a";
  appendLE16(gif, width);
  appendLE16(gif, height);
  gif += std::string("\x80\x00\x00", 3);              // a global table of two colours
  gif += std::string("\x00\x00\x00\xff\xff\xff", 6);  // black, white
  gif += ",";
  appendLE16(gif, 0);
  appendLE16(gif, 0);
  appendLE16(gif, width);
  appendLE16(gif, height);
  gif += std::string("\x00\x02\x02\x44\x01\x00;", 7);  // LZW: clear, a pixel, end
  return gif;
}

// A baseline JPEG header that declares the size, without scan data.
inline std::string jpegDeclaring(std::uint32_t width, std::uint32_t height) {
  std::string jpeg("\xFF\xD8\xFF\xC0\x00\x0B\x08", 7);
  jpeg += static_cast<char>(height >> 8);
  jpeg += static_cast<char>(height & 0xFF);
  jpeg += static_cast<char>(width >> 8);
  jpeg += static_cast<char>(width & 0xFF);
  jpeg += std::string("\x01\x01\x11\x00\xFF\xD9", 6);
  return jpeg;
}

// A 24-bit BMP header of the size with a few pixel bytes.
inline std::string bmpDeclaring(std::uint32_t width, std::uint32_t height) {
  std::string bmp = "BM";
  appendLE32(bmp, 54 + 64);
  appendLE32(bmp, 0);
  appendLE32(bmp, 54);
  appendLE32(bmp, 40);
  appendLE32(bmp, width);
  appendLE32(bmp, height);
  appendLE16(bmp, 1);
  appendLE16(bmp, 24);
  for (int i = 0; i < 6; ++i) appendLE32(bmp, 0);
  return bmp + std::string(64, '\0');
}

// A lossless WebP header of the size (each side at most 16384).
inline std::string webpDeclaring(std::uint32_t width, std::uint32_t height) {
  std::string webp = "RIFF";
  appendLE32(webp, 4 + 8 + 5);
  webp += "WEBPVP8L";
  appendLE32(webp, 5);
  webp += '\x2F';
  appendLE32(webp, (width - 1) | (height - 1) << 14);
  return webp;
}

inline std::string ppmDeclaring(std::uint32_t width, std::uint32_t height) {
  return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + std::string(100, '\0');
}

inline std::string xpmDeclaring(std::uint32_t width, std::uint32_t height) {
  return "/* XPM */\nstatic char*x[]={\"" + std::to_string(width) + " " + std::to_string(height) +
         " 1 1\",\"a c #000000\",\"a\"};\n";
}

inline std::string svgDeclaring(std::uint32_t width, std::uint32_t height) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\"><rect width=\"9\" height=\"9\"/></svg>\n";
}

}  // namespace wren::test

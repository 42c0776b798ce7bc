#pragma once
// Small builders shared by the Word export tests: inline and block shorthands, a package
// read back into its parts, and pictures made on the fly with gdk-pixbuf.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "export/DocxBuilder.h"
#include "export/ZipReader.h"
#include "markdown/ModelBuilder.h"

namespace wren::testing_support {

// Standard base64, for building data: addresses.
inline std::string base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[v >> 18 & 63];
    out += alphabet[v >> 12 & 63];
    out += i + 1 < bytes.size() ? alphabet[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
  }
  return out;
}


using md::Block;
using md::Inline;
using md::ModelBuilder;

// One store for the hand-built values of a test program.
inline ModelBuilder& model() {
  static ModelBuilder builder;
  return builder;
}

inline Inline T(std::string_view s) { return model().text(s); }
inline Inline strong(const std::vector<Inline>& c) { return model().container(Inline::Kind::strong, c); }
inline Inline emph(const std::vector<Inline>& c) { return model().container(Inline::Kind::emphasis, c); }
inline Inline link(std::string_view d, const std::vector<Inline>& c) { return model().link(d, "", c); }
inline Inline image(std::string_view src, std::string_view alt = "", std::string_view title = "") {
  std::vector<Inline> altInlines;
  if (!alt.empty()) altInlines.push_back(T(alt));
  return model().image(src, title, altInlines);
}
inline Block para(const std::vector<Inline>& c) { return model().paragraph(c); }
inline Block para(std::string_view text) { return model().paragraph({T(text)}); }

inline md::MarkdownListItem item(const std::vector<Block>& blocks, std::optional<bool> checked = std::nullopt) {
  return model().item(blocks, checked);
}

inline Block list(const std::vector<md::MarkdownListItem>& items, bool ordered = false, long start = 1, bool tight = true) {
  return model().list(ordered, start, tight, items);
}

inline std::size_t countOf(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// The XML of one block rendered by a fresh builder.
inline std::string blockXML(const Block& block, int Q = 0, int L = 0, WordExport::Options options = {}) {
  DocxBuilder builder(std::move(options), {});
  std::string out;
  builder.appendBlock(block, Q, L, out);
  return out;
}

// A built package read back into its parts.
struct Package {
  std::map<std::string, std::string> parts;
  const std::string& part(const std::string& name) const {
    static const std::string none;
    const auto it = parts.find(name);
    return it == parts.end() ? none : it->second;
  }
  // The body of word/document.xml without the section properties.
  std::string body() const {
    const std::string& d = part("word/document.xml");
    const std::size_t start = d.find("<w:body>") + 8;
    return d.substr(start, d.find("<w:sectPr>") - start);
  }
};

inline Package buildPackage(const md::Markdown& document, WordExport::Options options = {},
                            RemoteImageMap remote = {}) {
  DocxBuilder builder(std::move(options), std::move(remote));
  const auto parts = readZipEntries(builder.buildPackage(document));
  EXPECT_TRUE(parts);
  return Package{parts.value_or(std::map<std::string, std::string>{})};
}

inline md::Markdown documentOf(const std::vector<Block>& blocks, const std::vector<md::Footnote>& footnotes = {}) {
  return model().document(blocks, footnotes);
}

// A picture of the given size in `format` ("png", "jpeg", "tiff", "bmp"), with the
// resolution recorded when the format's saver takes one.
inline std::string makePicture(const char* format, int width, int height, int dpi = 0) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  gchar* buffer = nullptr;
  gsize size = 0;
  const std::string dpiText = std::to_string(dpi);
  char* keys[] = {const_cast<char*>("x-dpi"), const_cast<char*>("y-dpi"), nullptr};
  char* values[] = {const_cast<char*>(dpiText.c_str()), const_cast<char*>(dpiText.c_str()), nullptr};
  GError* error = nullptr;
  const bool saved = dpi > 0 ? gdk_pixbuf_save_to_bufferv(pixbuf, &buffer, &size, format, keys, values, &error)
                             : gdk_pixbuf_save_to_bufferv(pixbuf, &buffer, &size, format, nullptr, nullptr, &error);
  g_object_unref(pixbuf);
  if (!saved) {
    ADD_FAILURE() << "cannot make a " << format << " picture: " << (error ? error->message : "");
    g_clear_error(&error);
    return {};
  }
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

}  // namespace wren::testing_support

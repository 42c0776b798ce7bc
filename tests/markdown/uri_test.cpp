/*
 * Checks that normalizeURI percent-encodes, byte by byte, what cannot stand in a URI while keeping
 * valid escapes, and that isPlainURI picks out strings that need no such work.
 */
#include <gtest/gtest.h>

#include "markdown/URI.h"

namespace wren::md {
namespace {

TEST(NormalizeURI, Cases) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"/uri", "/uri"},
      {"/my uri", "/my%20uri"},
      {"/my%20uri", "/my%20uri"},         // already encoded: not encoded twice
      {"%2g", "%252g"},                   // not followed by two hex digits
      {"%a", "%25a"},
      {"%", "%25"},
      {"100%", "100%25"},
      {"%aF", "%aF"},
      {"a\"b<c>d\\e^f{g}h|i`j", "a%22b%3Cc%3Ed%5Ce%5Ef%7Bg%7Dh%7Ci%60j"},
      {"ABCxyz019-._~:/?#[]@!$&'()*+,;=", "ABCxyz019-._~:/?#[]@!$&'()*+,;="},
      {"\xC3\xA4", "%C3%A4"},             // each byte of a non-ASCII character
      {"\t\n\x7F", "%09%0A%7F"},
      {"https://example.com/\xE2\x9C\x93?q=1", "https://example.com/%E2%9C%93?q=1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(normalizeURI(in), out) << in;
}

TEST(NormalizeURI, PlainURIsNeedNoWork) {
  for (const char* plain : {"", "/uri", "https://a.b/c?d=e#f"}) EXPECT_TRUE(isPlainURI(plain)) << plain;
  // A false result does not mean that normalizing changes the text: "%20" and "&" come through
  // normalizeURI as they are, yet strings holding them are not plain.
  for (const char* other : {"a b", "%20", "a&b", "a\\b", "\xC3\xA4"}) EXPECT_FALSE(isPlainURI(other)) << other;
}

}  // namespace
}  // namespace wren::md

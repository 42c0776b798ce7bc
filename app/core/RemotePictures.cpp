/*
 * Wraps web picture addresses in the reader's own scheme, unwraps them again, and puts the content
 * policy into a page. previewImageSource sends http(s) sources through remotePictureURL and the
 * rest to mapImageSource. The way back repeats the web address check on the decoded text.
 */
#include "app/core/RemotePictures.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/core/Navigation.h"

namespace wren {

namespace {

bool isWebAddress(std::string_view source) {
  std::string prefix(source.substr(0, 8));
  std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return prefix.starts_with("http://") || prefix.starts_with("https://");
}

}  // namespace

std::optional<std::string> remotePictureURL(std::string_view source) {
  if (!isWebAddress(source)) return std::nullopt;
  char* escaped = g_uri_escape_string(std::string(source).c_str(), nullptr, FALSE);
  std::string url = std::string(kRemoteScheme) + ":" + escaped;
  g_free(escaped);
  return url;
}

std::optional<std::string> sourceOfRemotePictureURL(std::string_view url) {
  const std::string prefix = std::string(kRemoteScheme) + ":";
  if (!url.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = url.substr(prefix.size());
  // Gives null for a malformed escape or an encoded NUL.
  char* decoded = g_uri_unescape_segment(rest.data(), rest.data() + rest.size(), nullptr);
  if (decoded == nullptr) return std::nullopt;
  std::string source = decoded;
  g_free(decoded);
  // The explicit length is needed: the set starts with NUL and would otherwise be empty.
  if (!isWebAddress(source) || source.find_first_of(std::string_view("\0\r\n ", 4)) != std::string::npos) {
    return std::nullopt;
  }
  return source;
}

std::string previewImageSource(const std::string& source) {
  if (std::optional<std::string> remote = remotePictureURL(source)) return *remote;
  return mapImageSource(source);
}

std::string withContentPolicy(std::string page) {
  constexpr std::string_view kHead = "<head>\n";
  const std::size_t head = page.find(kHead);
  if (head == std::string::npos || head > 256) return page;
  // A policy in a meta tag does not govern what comes before it, so it goes right behind the
  // opening tag.
  page.insert(head + kHead.size(), std::string("<meta http-equiv=\"Content-Security-Policy\" content=\"") +
                                       kPreviewContentPolicy + "\">\n");
  return page;
}

int loopbackPortForTests() {
  const char* port = g_getenv("WREN_TEST_LOOPBACK_PORT");
  return port != nullptr ? std::atoi(port) : 0;
}

}  // namespace wren

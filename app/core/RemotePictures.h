#pragma once
// Remote pictures reach the preview only through the reader's own wren-remote scheme, whose
// handler downloads them within limits; the page itself may fetch nothing from outside
// (kPreviewContentPolicy). These are the address form and the page's policy.

#include <optional>
#include <string>
#include <string_view>

namespace wren {

inline constexpr std::string_view kRemoteScheme = "wren-remote";

// "wren-remote:" and the http(s) address, percent-encoded whole; nothing for any other
// address.
std::optional<std::string> remotePictureURL(std::string_view source);
// The http(s) address inside a wren-remote address; nothing for anything else.
std::optional<std::string> sourceOfRemotePictureURL(std::string_view url);

// The picture sources of the preview page: file: addresses to wren-file, http(s) to
// wren-remote; everything else as it is.
std::string previewImageSource(const std::string& source);

// What the preview page may load, and from where: pictures through the reader's schemes and
// data: addresses, its own inline style, files beside it; nothing from the network, no
// <base> that moves its addresses elsewhere, no forms sent anywhere.
inline constexpr const char* kPreviewContentPolicy =
    "default-src 'none'; img-src wren-file: wren-remote: data:; style-src 'unsafe-inline' wren-file:; "
    "font-src wren-file: data:; media-src wren-file:; base-uri 'none'; form-action 'none'";

// Downloads reach public addresses only. Tests and benchmarks serve remote pictures from
// 127.0.0.1: WREN_TEST_LOOPBACK_PORT names their server's port (0 without it). A document
// cannot set it.
int loopbackPortForTests();

// The page with the policy as the first thing in its head (a page without a head is
// returned as it is).
std::string withContentPolicy(std::string page);

}  // namespace wren

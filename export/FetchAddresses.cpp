/*
 * Decides whether a picture download may go to a URL and whether a socket may be opened to an
 * address. allowsURL judges the host as written, before any lookup, and lets ordinary names
 * through; allowsConnection judges the numeric address in use. Both rest on isPublicAddress and
 * both admit the test server, but proxy endpoints count only for connections. The constructor
 * gathers those endpoints once from the environment, and the checks only read them afterwards.
 */
#include "export/FetchAddresses.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace wren {

namespace {

// Takes the address in host byte order, so callers convert first.
bool ipv4IsPublic(std::uint32_t a) {
  const auto in = [a](std::uint32_t network, int bits) { return (a >> (32 - bits)) == (network >> (32 - bits)); };
  return !(in(0x00000000, 8) ||   // "this" network
           in(0x0A000000, 8) ||   // private
           in(0x64400000, 10) ||  // shared address space (carrier NAT)
           in(0x7F000000, 8) ||   // loopback
           in(0xA9FE0000, 16) ||  // link-local
           in(0xAC100000, 12) ||  // private
           in(0xC0000000, 24) ||  // protocol assignments
           in(0xC0000200, 24) ||  // documentation
           in(0xC0A80000, 16) ||  // private
           in(0xC6120000, 15) ||  // benchmarking
           in(0xC6336400, 24) ||  // documentation
           in(0xCB007100, 24) ||  // documentation
           in(0xE0000000, 4) ||   // multicast
           in(0xF0000000, 4));    // reserved, broadcast
}

// Reads four bytes in network order. The casts come before the shifts because a byte of 0x80 or
// more, promoted to int, would not fit when shifted by 24.
std::uint32_t ipv4At(const unsigned char* b) {
  return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
         static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

// Forms that carry an IPv4 address are judged by that address, since traffic to them can end up
// there. The remaining tests are prefixes to refuse, and whatever matches none of them is public.
bool ipv6IsPublic(const unsigned char* b) {
  // `to` is exclusive: zeros(0, 10) tests bytes 0 to 9.
  const auto zeros = [b](int from, int to) {
    for (int i = from; i < to; ++i)
      if (b[i] != 0) return false;
    return true;
  };
  if (zeros(0, 10) && b[10] == 0xFF && b[11] == 0xFF) return ipv4IsPublic(ipv4At(b + 12));  // mapped
  if (zeros(0, 12)) return ipv4At(b + 12) > 1 && ipv4IsPublic(ipv4At(b + 12));  // ::, ::1, compatible
  if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xFF && b[3] == 0x9B) {             // NAT64
    return zeros(4, 12) && ipv4IsPublic(ipv4At(b + 12));                          // 64:ff9b:1::/48 is local
  }
  if (b[0] == 0x20 && b[1] == 0x02) return ipv4IsPublic(ipv4At(b + 2));  // 6to4
  if (b[0] == 0x01 && zeros(1, 8)) return false;                       // discard
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0D && b[3] == 0xB8) return false;  // documentation
  // The mask ignores the lowest bit, so both fc and fd as first byte match.
  if ((b[0] & 0xFE) == 0xFC) return false;                                          // unique local
  // The top bit of the second byte is set in both fe80::/10 and fec0::/10, so one test covers the
  // two ranges.
  if (b[0] == 0xFE && (b[1] & 0x80) == 0x80) return false;  // link-local, old site-local
  if (b[0] == 0xFF) return false;                            // multicast
  return true;
}

// Ports are left to the caller. The last comparison assumes IPv6, which holds because the families
// are equal and addProxy stores only IPv4 and IPv6.
bool sameAddress(const sockaddr* a, const sockaddr_storage& b) {
  if (a->sa_family != b.ss_family) return false;
  if (a->sa_family == AF_INET)
    return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in*>(&b)->sin_addr.s_addr;
  return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                     &reinterpret_cast<const sockaddr_in6*>(&b)->sin6_addr, sizeof(in6_addr)) == 0;
}

// The address must be IPv4 or IPv6; callers establish the family first.
int portOf(const sockaddr* a) {
  return ntohs(a->sa_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(a)->sin_port
                                       : reinterpret_cast<const sockaddr_in6*>(a)->sin6_port);
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct TextDeleter {
  void operator()(char* s) const { curl_free(s); }
};

// libcurl allocates the text, so the returned pointer owns it and releases it with curl_free. Null
// means the part is absent or could not be read.
std::unique_ptr<char, TextDeleter> urlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return nullptr;
  return std::unique_ptr<char, TextDeleter>(text);
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

bool isPublicAddress(const sockaddr* address) {
  if (address == nullptr) return false;
  if (address->sa_family == AF_INET)
    return ipv4IsPublic(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
  if (address->sa_family == AF_INET6)
    return ipv6IsPublic(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr);
  return false;  // Unix sockets and anything else
}

// Proxy names are looked up here, once, so construction can wait on the resolver and later changes
// to the environment have no effect.
FetchAddresses::FetchAddresses(int loopbackTestPort) : loopbackTestPort_(loopbackTestPort) {
  // The variables libcurl reads (it ignores an upper-case HTTP_PROXY on purpose).
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') addProxy(value);
  }
}

void FetchAddresses::addProxy(std::string_view proxy) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  // Proxy settings are often written without a scheme, as in "proxy:3128", which libcurl would not
  // parse without the guess flag. A value that cannot be parsed or resolved adds no endpoint.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(proxy).c_str(), CURLU_GUESS_SCHEME) != CURLUE_OK)
    return;
  const auto host = urlPart(url.get(), CURLUPART_HOST);
  if (!host) return;
  std::string name = host.get();
  // libcurl returns IPv6 hosts in brackets, which getaddrinfo does not accept: "[::1]" becomes
  // "::1".
  if (name.size() > 2 && name.front() == '[') name = name.substr(1, name.size() - 2);
  // Without a port libcurl uses 1080, or the scheme's own for some schemes.
  std::vector<int> ports;
  if (const auto port = urlPart(url.get(), CURLUPART_PORT)) {
    ports.push_back(std::atoi(port.get()));
  } else {
    ports.push_back(1080);
    if (const auto fallback = urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT))
      ports.push_back(std::atoi(fallback.get()));
  }
  addrinfo hints{};
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    // The length test keeps the copy below within the endpoint's storage.
    if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Endpoint endpoint;
    std::memcpy(&endpoint.address, a->ai_addr, a->ai_addrlen);
    endpoint.ports = ports;
    proxies_.push_back(endpoint);
  }
  freeaddrinfo(found);
}

bool FetchAddresses::isTestServer(const sockaddr* address) const {
  return loopbackTestPort_ > 0 && address->sa_family == AF_INET && portOf(address) == loopbackTestPort_ &&
         ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) == INADDR_LOOPBACK;
}

bool FetchAddresses::allowsConnection(const sockaddr* address) const {
  if (address == nullptr) return false;
  if (isPublicAddress(address) || isTestServer(address)) return true;
  for (const Endpoint& proxy : proxies_) {
    if (!sameAddress(address, proxy.address)) continue;
    for (int port : proxy.ports)
      if (port == portOf(address)) return true;
  }
  return false;
}

bool FetchAddresses::allowsURL(const char* text) const {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || text == nullptr || curl_url_set(url.get(), CURLUPART_URL, text, 0) != CURLUE_OK) return false;
  const auto host = urlPart(url.get(), CURLUPART_HOST);
  if (!host) return false;
  std::string name = host.get();
  // Folding case and dropping final dots makes "LOCALHOST." compare equal to "localhost".
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  while (!name.empty() && name.back() == '.') name.pop_back();
  if (name == "localhost" || endsWith(name, ".localhost")) return false;
  // Address literals (libcurl writes IPv4 ones in dotted form whatever the URL said).
  sockaddr_storage literal{};
  if (name.size() > 2 && name.front() == '[') {
    name = name.substr(1, name.size() - 2);
    const std::size_t zone = name.find('%');
    if (zone != std::string::npos) return false;  // a zone means a link-local address
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&literal);
    v6->sin6_family = AF_INET6;
    return inet_pton(AF_INET6, name.c_str(), &v6->sin6_addr) != 1 || isPublicAddress(reinterpret_cast<sockaddr*>(v6));
  }
  auto* v4 = reinterpret_cast<sockaddr_in*>(&literal);
  v4->sin_family = AF_INET;
  // A host that is not an IPv4 literal passes here; its address is known only after lookup, where
  // allowsConnection can judge it.
  if (inet_pton(AF_INET, name.c_str(), &v4->sin_addr) != 1) return true;
  // Only isTestServer looks at the port. The flag supplies the scheme's default when the URL names
  // none, such as 80 for http.
  if (const auto port = urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT))
    v4->sin_port = htons(static_cast<std::uint16_t>(std::atoi(port.get())));
  return isPublicAddress(reinterpret_cast<sockaddr*>(v4)) || isTestServer(reinterpret_cast<sockaddr*>(v4));
}

}  // namespace wren

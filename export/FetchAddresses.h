#pragma once
// Where the picture downloads of an export may connect. A document from anywhere must not
// make the reader talk to the machine itself or to its local network (printers, routers,
// development servers), so only public addresses are allowed, checked on the address each
// connection actually uses (a name that resolves to a private address, at first or on a
// second lookup, is refused too).

#include <sys/socket.h>

#include <string>
#include <string_view>
#include <vector>

namespace wren {

// False for loopback, unspecified, link-local, private, shared (carrier NAT), multicast,
// reserved and documentation addresses, IPv4 and IPv6, also IPv4 ones inside IPv6 (mapped,
// compatible, NAT64, 6to4).
bool isPublicAddress(const sockaddr* address);

class FetchAddresses {
 public:
  // The proxies named in the environment (as libcurl reads it) are allowed on their own
  // ports, wherever they are. With `loopbackTestPort` above 0, so is 127.0.0.1 on that port
  // (tests, whose server listens there).
  explicit FetchAddresses(int loopbackTestPort = 0);

  // Whether a connection to this address may be opened.
  bool allowsConnection(const sockaddr* address) const;
  // Whether a request may go to the host of this URL: with a proxy, the proxy resolves the
  // name, so at least local names and private address literals are refused here.
  bool allowsURL(const char* url) const;

 private:
  struct Endpoint {
    sockaddr_storage address{};
    std::vector<int> ports;
  };
  void addProxy(std::string_view proxy);

  bool isTestServer(const sockaddr* address) const;

  int loopbackTestPort_;
  std::vector<Endpoint> proxies_;
};

}  // namespace wren

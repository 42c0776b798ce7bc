// Collecting and downloading remote pictures, against a server on the loopback address.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>

#include <arpa/inet.h>
#include <zlib.h>

#include <optional>
#include <sstream>

#include "../BoundedRun.h"
#include "ExportTestSupport.h"
#include "LoopbackServer.h"
#include "export/FetchAddresses.h"
#include "export/RemoteImages.h"

namespace wren {
namespace {

using namespace testing_support;

// Drives fetchRemoteImages and makeDocx against in-process servers whose handlers turn a request
// head into a raw reply, then checks both the returned map and the requests that arrived.
// Downloads refuse loopback addresses, so a test that wants its server reached uses settings
// carrying that server's port, and the refusal tests leave the port out. Proxy variables belong to
// the whole process, so the fixture and ScopedVariable control them around each fetch. The address
// classifier is also tested directly, and the memory test runs in a bounded child.
std::string response(int status, const std::string& body, const std::string& extraHeaders = "") {
  // The blank line that ends the headers follows extraHeaders directly, so each extra header must
  // bring its own \r\n.
  return "HTTP/1.0 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         extraHeaders + "\r\n" + body;
}

// Takes the text between the first two spaces of the request line: in "GET /pic.png HTTP/1.1"
// start is 4 and the next space is at 12, giving the eight characters /pic.png. An empty head
// gives an empty path, because npos + 1 wraps to 0.
std::string pathOf(const std::string& head) {
  const std::size_t start = head.find(' ') + 1;
  return head.substr(start, head.find(' ', start) - start);
}

class RemoteImages : public testing::Test {
 protected:
  // Keeps a proxy configured on the machine from taking the requests meant for the test server.
  void SetUp() override { setenv("no_proxy", "127.0.0.1", 1); }
  // The server is on the loopback address, which downloads refuse unless told its port.
  static WordExport::FetchSettings quick(const LoopbackServer& server) {
    // Starts from the refusing settings, so the port exemption is the only difference between the
    // two.
    WordExport::FetchSettings s = refusingLoopback();
    s.loopbackPortForTests = server.port();
    return s;
  }
  // The settings an export has: the test server is refused like any loopback address.
  static WordExport::FetchSettings refusingLoopback() {
    WordExport::FetchSettings s;
    s.requestTimeoutMs = 1000;
    // Shorter than the request timeout, so this is the limit a stalled transfer meets first.
    s.resourceTimeoutMs = 600;
    return s;
  }
};

TEST(RemoteImageSources, CollectsDistinctSourcesInDocumentOrder) {
  // The table supplies both a header cell and a body cell, which must be reported in that order.
  const Block t = model().table({md::TableAlignment::none}, {{image("https://h/1.png")}}, {{{image("http://h/2.png")}}});
  const auto doc = documentOf(
      {para({emph({link("x", {image("https://h/0.png")})}), image("https://h/0.png"), image("HTTP://h/caps.png"),
             image("ftp://h/x.png"), image("local.png"),
             model().image("https://h/img.png", "", {image("https://h/alt-is-not-searched.png")})}),
       model().htmlBlock("<p><img src='http://h/3.png'><img src=httpish/4.png><img src=\"data:x\"></p>"),
       model().codeBlock("", "![x](https://h/code.png)\n"), t,
       list({item({model().blockQuote({para({model().html("<img src=\"https://h/5.png\">")})})})})},
      {model().footnote(1, {para({image("https://h/note.png")})})});
  EXPECT_EQ(remoteImageSources(doc),
            (std::vector<std::string>{"https://h/0.png", "https://h/img.png", "http://h/3.png", "httpish/4.png",
                                      "https://h/1.png", "http://h/2.png", "https://h/5.png", "https://h/note.png"}));
}

TEST_F(RemoteImages, DownloadsWhatSucceedsAndDropsTheRest) {
  const std::string png = makePicture("png", 3, 3, 72);
  LoopbackServer server([&](const std::string& head) {
    const std::string path = pathOf(head);
    // The wrong content type is deliberate: the body must be kept all the same.
    if (path == "/pic.png") return response(200, png, "Content-Type: text/plain\r\n");
    if (path == "/redirect") return response(302, "", "Location: /pic.png\r\n");
    // A redirect must not lead from http to a local file.
    if (path == "/to-file") return response(302, "", "Location: file:///etc/hostname\r\n");
    if (path == "/error") return response(500, "oops");
    return response(404, "none");
  });
  // The last source is not a valid URL; it must drop out without spoiling the others.
  const std::vector<std::string> sources = {server.url("/pic.png"), server.url("/missing.png"), server.url("/redirect"),
                                            server.url("/to-file"), server.url("/error"), "http://[bad"};
  const RemoteImageMap result = fetchRemoteImages(sources, quick(server));
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result.at(server.url("/pic.png")), png);
  // The map is keyed by the source as requested, not by the address the redirect led to, so the
  // export can look pictures up by what the document says.
  EXPECT_EQ(result.at(server.url("/redirect")), png);
  for (const std::string& head : server.requests()) {
    EXPECT_EQ(head.rfind("GET ", 0), 0u) << head;
    EXPECT_EQ(head.find("Cookie:"), std::string::npos) << head;
  }
}

TEST_F(RemoteImages, FetchesOnlyTheFirstSourcesAndNothingForNone) {
  LoopbackServer server([](const std::string&) { return response(200, "x"); });
  std::vector<std::string> sources;
  // Five more than the limit of 40: /p0 to /p39 are fetched, and /p40 is the first one dropped.
  for (int i = 0; i < 45; ++i) sources.push_back(server.url("/p" + std::to_string(i)));
  const RemoteImageMap result = fetchRemoteImages(sources, quick(server));
  EXPECT_EQ(result.size(), 40u);
  // The limit holds for requests sent, not just for results kept.
  EXPECT_EQ(server.requests().size(), 40u);
  EXPECT_FALSE(result.count(server.url("/p40")));
  EXPECT_TRUE(fetchRemoteImages({}, quick(server)).empty());
}

TEST_F(RemoteImages, TransfersRunConcurrently) {
  // Every response waits until five requests are open at once; a serial client would only
  // see one and get nothing back.
  std::mutex mutex;
  // Waiting releases the mutex, which lets the other handlers in to raise the count. The count
  // never falls, so once the fifth request arrives the condition stays true for every waiter.
  std::condition_variable opened;
  int open = 0;
  LoopbackServer server([&](const std::string&) {
    std::unique_lock lock(mutex);
    ++open;
    opened.notify_all();
    const bool allOpen = opened.wait_for(lock, std::chrono::seconds(5), [&] { return open >= 5; });
    // After five seconds without enough company the handler sends nothing, so that source gets no
    // entry and the final count falls short of five.
    return allOpen ? response(200, "ok") : std::string();
  });
  std::vector<std::string> sources;
  for (int i = 0; i < 5; ++i) sources.push_back(server.url("/gate" + std::to_string(i)));
  // Uses the default timeouts, since the 600 ms of quick() could end transfers still waiting at
  // the gate.
  WordExport::FetchSettings settings;
  settings.loopbackPortForTests = server.port();
  EXPECT_EQ(fetchRemoteImages(sources, settings).size(), 5u);
}

TEST_F(RemoteImages, StalledTransfersEndAtTheResourceTimeout) {
  LoopbackServer server([&](const std::string& head) {
    if (pathOf(head) == "/fast") return response(200, "fast");
    // Announce a body and never send it; give up when the server shuts down.
    for (int i = 0; i < 100 && !server.stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::string();
  });
  // The stalled handler can hold on for 100 x 50 ms, or five seconds, far beyond the 600 ms limit.
  // The fast picture must survive its neighbour's failure.
  const RemoteImageMap result = fetchRemoteImages({server.url("/stall"), server.url("/fast")}, quick(server));
  EXPECT_EQ(result.size(), 1u);
  EXPECT_TRUE(result.count(server.url("/fast")));
}

TEST_F(RemoteImages, MakeDocxEmbedsDownloadedPictures) {
  const std::string png = makePicture("png", 6, 6, 72);
  LoopbackServer server([&](const std::string& head) {
    return pathOf(head) == "/a.png" ? response(200, png) : response(404, "");
  });
  const auto doc = documentOf({para({image(server.url("/a.png"), "a"), image(server.url("/b.png"), "b")})});
  const auto parts = readZipEntries(WordExport::makeDocx(doc, {}, quick(server)));
  ASSERT_TRUE(parts);
  // The downloaded bytes go into the package unchanged.
  EXPECT_EQ(parts->at("word/media/image1.png"), png);
  const std::string& body = parts->at("word/document.xml");
  EXPECT_NE(body.find("<w:drawing>"), std::string::npos);
  // The picture that got a 404 is replaced by its alternative text, b, in italics.
  EXPECT_NE(body.find("<w:i/><w:iCs/></w:rPr><w:t xml:space=\"preserve\">b</w:t>"), std::string::npos);
}

TEST_F(RemoteImages, MakeDocxWithPicturesOffRequestsNothing) {
  const std::string png = makePicture("png", 6, 6, 72);
  LoopbackServer server([&](const std::string&) { return response(200, png); });
  WordExport::Options options;
  options.embedPictures = false;
  const auto doc = documentOf({para({image(server.url("/a.png"), "a")})});
  const auto parts = readZipEntries(WordExport::makeDocx(doc, options, quick(server)));
  ASSERT_TRUE(parts);
  EXPECT_FALSE(parts->count("word/media/image1.png"));
  // A missing media part alone would not show this: the picture could have been fetched and then
  // thrown away.
  EXPECT_TRUE(server.requests().empty());
}

// The request heads a server got, without the connections that never sent one.
std::vector<std::string> requestsMade(LoopbackServer& server) {
  // Tests that expect refusal compare against this list, so a connection opened and dropped
  // without a request does not count.
  std::vector<std::string> made;
  for (const std::string& head : server.requests())
    if (!head.empty()) made.push_back(head);
  return made;
}

TEST_F(RemoteImages, NeverReachTheMachineItselfHoweverItIsNamed) {
  LoopbackServer server([](const std::string&) { return response(200, "x"); });
  const std::string port = std::to_string(server.port());
  const std::vector<std::string> sources = {
      server.url("/literal"),
      "http://localhost:" + port + "/name",
      "http://2130706433:" + port + "/one-number",
      "http://0x7f.1:" + port + "/hexadecimal",
      "http://127.1:" + port + "/short",
      "http://[::ffff:127.0.0.1]:" + port + "/mapped",
      "http://[::1]:" + port + "/ipv6",
  };
  EXPECT_TRUE(fetchRemoteImages(sources, refusingLoopback()).empty());
  // An empty result could also come from a failed reply, so the server must confirm that it was
  // never asked.
  EXPECT_TRUE(requestsMade(server).empty());
}

TEST_F(RemoteImages, RedirectsToOtherPortsOrLocalNamesAreNotFollowed) {
  LoopbackServer inner([](const std::string&) { return response(200, "private"); });
  const std::string innerPort = std::to_string(inner.port());
  LoopbackServer outer([&](const std::string& head) {
    const std::string path = pathOf(head);
    // The exemption covers the outer server's port alone, so the same machine on another port is
    // refused even when reached through a permitted server.
    if (path == "/to-port") return response(302, "", "Location: " + inner.url("/secret") + "\r\n");
    if (path == "/to-name") return response(302, "", "Location: http://localhost:" + innerPort + "/secret\r\n");
    return response(302, "", "Location: http://[::ffff:127.0.0.1]:" + innerPort + "/secret\r\n");
  });
  const auto result =
      fetchRemoteImages({outer.url("/to-port"), outer.url("/to-name"), outer.url("/to-mapped")}, quick(outer));
  EXPECT_TRUE(result.empty());
  // Shows that all three redirects were really served, so the empty result comes from not
  // following them.
  EXPECT_EQ(requestsMade(outer).size(), 3u);
  EXPECT_TRUE(requestsMade(inner).empty());
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copies the value, because the pointer from getenv may not outlive the setenv below. When the
    // variable was not set, old_ stays empty.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Distinguishes a variable that was unset from one that was set to an empty string, and restores
  // whichever it was.
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly over a newer value.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(RemoteImages, AProxyOnALocalAddressServesOnlyPublicHosts) {
  LoopbackServer proxy([](const std::string&) { return response(200, "through the proxy"); });
  const ScopedVariable through("http_proxy", proxy.url("").c_str());
  const ScopedVariable nothingDirect("no_proxy", nullptr);
  // Through a proxy the connection goes to the proxy's address, so checking the connected peer
  // says nothing about the target. The local targets must be refused by the host in their URL.
  const auto result = fetchRemoteImages({"http://pictures.example/a.png", "http://127.0.0.1:1/b.png",
                                         "http://localhost/c.png", "http://10.1.2.3/d.png",
                                         "http://[fe80::1]/e.png", "http://169.254.169.254/f.png"},
                                        refusingLoopback());
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result.begin()->first, "http://pictures.example/a.png");
  const std::vector<std::string> heads = requestsMade(proxy);
  ASSERT_EQ(heads.size(), 1u);
  // A proxy receives the full URL in the request line, not just the path.
  EXPECT_EQ(heads[0].rfind("GET http://pictures.example/a.png ", 0), 0u) << heads[0];
}

TEST(FetchAddresses, OnlyPublicAddressesArePublic) {
  const struct {
    const char* address;
    bool isPublic;
  } cases[] = {
      {"93.184.216.34", true},  {"8.8.8.8", true},          {"2606:4700::1111", true},
      {"127.0.0.1", false},     {"127.255.1.2", false},     {"10.0.0.1", false},
      {"172.16.5.4", false},    {"172.31.255.255", false},  {"172.32.0.1", true},
      {"192.168.1.1", false},   {"169.254.169.254", false}, {"100.64.0.1", false},
      {"0.0.0.0", false},       {"224.0.0.1", false},       {"255.255.255.255", false},
      {"::1", false},           {"::", false},              {"fe80::1", false},
      {"fd00::1", false},       {"fc00::1", false},         {"ff02::1", false},
      {"::ffff:127.0.0.1", false}, {"::ffff:8.8.8.8", true}, {"64:ff9b::a00:1", false},
      {"2002:c0a8:0101::1", false}, {"2002:0808:0808::1", true}, {"2001:db8::1", false},
  };
  for (const auto& c : cases) {
    sockaddr_storage storage{};
    if (std::string_view(c.address).find(':') != std::string_view::npos) {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
      v6->sin6_family = AF_INET6;
      ASSERT_EQ(inet_pton(AF_INET6, c.address, &v6->sin6_addr), 1) << c.address;
    } else {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
      v4->sin_family = AF_INET;
      ASSERT_EQ(inet_pton(AF_INET, c.address, &v4->sin_addr), 1) << c.address;
    }
    EXPECT_EQ(isPublicAddress(reinterpret_cast<sockaddr*>(&storage)), c.isPublic) << c.address;
  }
}

// `bytes` zero bytes, gzip-compressed: about a thousandth of their size.
std::string gzippedZeros(std::size_t bytes) {
  z_stream z{};
  // 15 is the largest window, and adding 16 makes zlib write a gzip wrapper, matching the
  // Content-Encoding the test sends.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  const std::string chunk(1 << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  // Has no condition, so even zero bytes make one pass, which still finishes the stream.
  for (std::size_t left = bytes;;) {
    const std::size_t n = std::min(left, chunk.size());
    // next_in is not const in zlib's interface, but deflate only reads from it, so the same chunk
    // serves each pass.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = static_cast<uInt>(n);
    // Must come before deflate, which takes left == 0 as the sign to finish with this chunk.
    left -= n;
    // A completely filled buffer may mean that more output is waiting, so it drains until some
    // room is left over.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
    if (left == 0) break;
  }
  deflateEnd(&z);
  return out;
}

TEST_F(RemoteImages, CompressedBodiesAreCountedAsTheyUnpack) {
  // Forty pictures of 60 MB each once unpacked, from 60 KB each: the downloads of one export
  // keep no more than 128 MB together, and one picture no more than 64 MB.
  const test::BoundedResult run = test::runBounded({4ull << 30, 60}, [] {
    // Declared before the server, whose handler refers to both, so they are destroyed after it.
    const std::string sixty = gzippedZeros(60u << 20), seventy = gzippedZeros(70u << 20);
    LoopbackServer server([&](const std::string& head) {
      return response(200, pathOf(head) == "/huge" ? seventy : sixty, "Content-Encoding: gzip\r\n");
    });
    // With the 39 below this makes 40 sources, exactly the limit, so none is cut off by number.
    std::vector<std::string> sources{server.url("/huge")};
    for (int i = 1; i < 40; ++i) sources.push_back(server.url("/p" + std::to_string(i)));
    WordExport::FetchSettings settings = quick(server);
    // Unpacking this much could outlast the 600 ms of quick(), and timeouts would then hide the
    // size limits under test.
    settings.resourceTimeoutMs = 30000;
    const RemoteImageMap result = fetchRemoteImages(sources, settings);
    std::size_t total = 0;
    for (const auto& [source, body] : result) total += body.size();
    // Only a string comes back from the bounded run, so the three figures are joined here and
    // parsed again below.
    return std::to_string(result.size()) + " " + std::to_string(total) + " " +
           std::to_string(result.count(server.url("/huge")));
  });
  ASSERT_TRUE(run.finished) << run.describe();
#if defined(WREN_TEST_ADDRESS_SANITIZER)
  // The sanitizer's quarantine keeps freed buffers resident a while longer.
  constexpr long kPeakMegabytes = 600;
#else
  constexpr long kPeakMegabytes = 400;
#endif
  EXPECT_LE(run.peakMegabytes, kPeakMegabytes) << run.describe();
  std::size_t kept = 0, total = 0, huge = 0;
  std::istringstream(run.output) >> kept >> total >> huge;
  EXPECT_EQ(huge, 0u) << "a body of 70 MB once unpacked was kept";
  // Two unpacked bodies of 60 MB make 120 MB and fit; a third would make 180 MB.
  EXPECT_LE(total, 128u << 20) << run.output;
  // Keeps a run in which every download failed from passing the upper bounds.
  EXPECT_GE(kept, 1u) << run.output;
}

}  // namespace
}  // namespace wren

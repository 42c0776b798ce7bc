// Collecting and downloading remote pictures, against a server on the loopback address.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>

#include "ExportTestSupport.h"
#include "LoopbackServer.h"
#include "export/RemoteImages.h"

namespace wren {
namespace {

using namespace testing_support;

std::string response(int status, const std::string& body, const std::string& extraHeaders = "") {
  return "HTTP/1.0 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         extraHeaders + "\r\n" + body;
}

std::string pathOf(const std::string& head) {
  const std::size_t start = head.find(' ') + 1;
  return head.substr(start, head.find(' ', start) - start);
}

class RemoteImages : public testing::Test {
 protected:
  void SetUp() override { setenv("no_proxy", "127.0.0.1", 1); }
  WordExport::FetchSettings quick() {
    WordExport::FetchSettings s;
    s.requestTimeoutMs = 1000;
    s.resourceTimeoutMs = 600;
    return s;
  }
};

TEST(RemoteImageSources, CollectsDistinctSourcesInDocumentOrder) {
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
    if (path == "/pic.png") return response(200, png, "Content-Type: text/plain\r\n");
    if (path == "/redirect") return response(302, "", "Location: /pic.png\r\n");
    if (path == "/to-file") return response(302, "", "Location: file:///etc/hostname\r\n");
    if (path == "/error") return response(500, "oops");
    return response(404, "none");
  });
  const std::vector<std::string> sources = {server.url("/pic.png"), server.url("/missing.png"), server.url("/redirect"),
                                            server.url("/to-file"), server.url("/error"), "http://[bad"};
  const RemoteImageMap result = fetchRemoteImages(sources, quick());
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result.at(server.url("/pic.png")), png);
  EXPECT_EQ(result.at(server.url("/redirect")), png);
  for (const std::string& head : server.requests()) {
    EXPECT_EQ(head.rfind("GET ", 0), 0u) << head;
    EXPECT_EQ(head.find("Cookie:"), std::string::npos) << head;
  }
}

TEST_F(RemoteImages, FetchesOnlyTheFirstSourcesAndNothingForNone) {
  LoopbackServer server([](const std::string&) { return response(200, "x"); });
  std::vector<std::string> sources;
  for (int i = 0; i < 45; ++i) sources.push_back(server.url("/p" + std::to_string(i)));
  const RemoteImageMap result = fetchRemoteImages(sources, quick());
  EXPECT_EQ(result.size(), 40u);
  EXPECT_EQ(server.requests().size(), 40u);
  EXPECT_FALSE(result.count(server.url("/p40")));
  EXPECT_TRUE(fetchRemoteImages({}, quick()).empty());
}

TEST_F(RemoteImages, TransfersRunConcurrently) {
  // Every response waits until five requests are open at once; a serial client would only
  // see one and get nothing back.
  std::mutex mutex;
  std::condition_variable opened;
  int open = 0;
  LoopbackServer server([&](const std::string&) {
    std::unique_lock lock(mutex);
    ++open;
    opened.notify_all();
    const bool allOpen = opened.wait_for(lock, std::chrono::seconds(5), [&] { return open >= 5; });
    return allOpen ? response(200, "ok") : std::string();
  });
  std::vector<std::string> sources;
  for (int i = 0; i < 5; ++i) sources.push_back(server.url("/gate" + std::to_string(i)));
  WordExport::FetchSettings settings;
  EXPECT_EQ(fetchRemoteImages(sources, settings).size(), 5u);
}

TEST_F(RemoteImages, StalledTransfersEndAtTheResourceTimeout) {
  LoopbackServer server([&](const std::string& head) {
    if (pathOf(head) == "/fast") return response(200, "fast");
    // Announce a body and never send it; give up when the server shuts down.
    for (int i = 0; i < 100 && !server.stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::string();
  });
  const RemoteImageMap result = fetchRemoteImages({server.url("/stall"), server.url("/fast")}, quick());
  EXPECT_EQ(result.size(), 1u);
  EXPECT_TRUE(result.count(server.url("/fast")));
}

TEST_F(RemoteImages, MakeDocxEmbedsDownloadedPictures) {
  const std::string png = makePicture("png", 6, 6, 72);
  LoopbackServer server([&](const std::string& head) {
    return pathOf(head) == "/a.png" ? response(200, png) : response(404, "");
  });
  const auto doc = documentOf({para({image(server.url("/a.png"), "a"), image(server.url("/b.png"), "b")})});
  const auto parts = readZipEntries(WordExport::makeDocx(doc, {}, quick()));
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->at("word/media/image1.png"), png);
  const std::string& body = parts->at("word/document.xml");
  EXPECT_NE(body.find("<w:drawing>"), std::string::npos);
  EXPECT_NE(body.find("<w:i/><w:iCs/></w:rPr><w:t xml:space=\"preserve\">b</w:t>"), std::string::npos);
}

TEST_F(RemoteImages, MakeDocxWithPicturesOffRequestsNothing) {
  const std::string png = makePicture("png", 6, 6, 72);
  LoopbackServer server([&](const std::string&) { return response(200, png); });
  WordExport::Options options;
  options.embedPictures = false;
  const auto doc = documentOf({para({image(server.url("/a.png"), "a")})});
  const auto parts = readZipEntries(WordExport::makeDocx(doc, options, quick()));
  ASSERT_TRUE(parts);
  EXPECT_FALSE(parts->count("word/media/image1.png"));
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace wren

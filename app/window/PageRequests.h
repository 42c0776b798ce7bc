#pragma once
// What one page of a preview may fetch through the reader's own schemes, and what it has
// fetched: the folders its local files may come from, the budgets of bytes and pictures it
// may use, and the requests still open. Every page loaded into a view starts a new set; the
// requests of the page before end with it.

#include <webkit/webkit.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/FileReading.h"

namespace wren {

struct PageLimits {
  std::uint64_t fileBytes = 128 * kMegabyte;      // one local file
  std::uint64_t localBytes = 512 * kMegabyte;     // every local file of the page together
  std::uint64_t bytesInFlight = 64 * kMegabyte;   // local files being streamed at one time
  std::size_t remotePictures = 40;                // remote pictures asked for; later ones fail
  std::uint64_t remoteBytes = 32 * kMegabyte;     // one remote picture
  std::uint64_t remoteTotalBytes = 128 * kMegabyte;
  std::size_t remoteAtOnce = 6;                   // downloads under way at one time
  long remoteSilenceMs = 8000;                    // longest wait for a byte
  long remoteWholeMs = 15000;                     // longest whole download
};

// How remote pictures are treated; the one place a setting for them plugs in.
enum class RemotePictures { Load, Never };

class PageRequests {
 public:
  PageRequests(std::vector<std::string> folders, PageLimits limits) : folders(std::move(folders)), limits(limits) {}

  const std::vector<std::string> folders;  // real paths
  const PageLimits limits;
  RemotePictures remotePictures = RemotePictures::Load;
  // Set when the page is replaced or the view goes: reads and downloads stop.
  std::atomic<bool> ended{false};

  // Main thread only from here on.

  // A request taken on; finish it through finish() or fail(), which do nothing once it has
  // been answered (by either, or by abandon()).
  struct Open {
    WebKitURISchemeRequest* request;  // a reference held until answered
    bool answered = false;
    bool remote = false;
  };
  std::shared_ptr<Open> take(WebKitURISchemeRequest* request, bool remote);
  void finish(const std::shared_ptr<Open>& open, WebKitURISchemeResponse* response);
  void fail(const std::shared_ptr<Open>& open, int code, const std::string& message);
  // Fails every request not answered yet; how many there were.
  std::size_t abandon();
  std::size_t unanswered() const;

  // The address each local file was first asked for by: a file is served under one address
  // per page, whatever query or other spelling later ones use.
  std::map<std::string, std::string> servedAs;
  std::uint64_t localBytesGranted = 0;
  std::uint64_t bytesInFlight = 0;
  // Local files waiting for bytes in flight to come free, in order.
  std::vector<std::function<void()>> waiting;
  // Called when a stream's bytes are no longer in flight (main thread).
  void release(std::uint64_t bytes);

  std::size_t remoteAsked = 0;
  std::size_t remoteUnderWay = 0;
  std::uint64_t remoteBytesReceived = 0;
  std::vector<std::function<void()>> remoteWaiting;

  // Remote pictures not fetched because the page may not load them, by address; told once
  // for each new one.
  std::set<std::string> blockedRemote;
  std::function<void()> onBlockedRemote;

  // Files refused because they lie outside the folders, by real path.
  std::set<std::string> refusedOutside;
  std::function<void(const std::string& path)> onRefusedOutside;

 private:
  std::vector<std::shared_ptr<Open>> open_;
};

// The requests of the page the view shows or loads now; nothing before the first page.
std::shared_ptr<PageRequests> pageRequestsOf(WebKitWebView* view);
// Starts the requests of a new page (the ones of the page before end).
std::shared_ptr<PageRequests> beginPageRequests(WebKitWebView* view, std::vector<std::string> folders,
                                                PageLimits limits = {});
// Ends the requests of the view's page (the view is going away).
void endPageRequests(WebKitWebView* view);

// Fails the request at once (no page, bad address).
void failSchemeRequest(WebKitURISchemeRequest* request, int code, const std::string& message);

}  // namespace wren

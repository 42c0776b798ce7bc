/*
 * Tracks the scheme requests of the page in a view and answers each at most once. take() holds a
 * reference that finish() or fail() gives back, and abandon() fails whatever is left. The set
 * hangs on the view as object data, but callers get a shared pointer, so a holder can still read
 * ended after a new page has replaced the set.
 */
#include "app/window/PageRequests.h"

#include <algorithm>

namespace wren {

namespace {

constexpr const char* kRequestsKey = "wren-page-requests";

using Holder = std::shared_ptr<PageRequests>;

}  // namespace

void failSchemeRequest(WebKitURISchemeRequest* request, int code, const std::string& message) {
  GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, code, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

std::shared_ptr<PageRequests::Open> PageRequests::take(WebKitURISchemeRequest* request, bool remote) {
  auto open = std::make_shared<Open>(Open{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), false, remote});
  // Answered requests are dropped from time to time, so a page of many pictures keeps a
  // short list.
  if (open_.size() >= 64) {
    // With 64 requests still unanswered nothing goes, and the list grows past that.
    std::erase_if(open_, [](const std::shared_ptr<Open>& o) { return o->answered; });
  }
  open_.push_back(open);
  return open;
}

void PageRequests::finish(const std::shared_ptr<Open>& open, WebKitURISchemeResponse* response) {
  if (open->answered) return;
  // Set before WebKit is told, so a call that comes back here meanwhile does nothing.
  open->answered = true;
  webkit_uri_scheme_request_finish_with_response(open->request, response);
  g_object_unref(open->request);
}

void PageRequests::fail(const std::shared_ptr<Open>& open, int code, const std::string& message) {
  if (open->answered) return;
  open->answered = true;
  failSchemeRequest(open->request, code, message);
  g_object_unref(open->request);
}

std::size_t PageRequests::abandon() {
  std::size_t count = 0;
  for (const std::shared_ptr<Open>& open : open_) {
    if (open->answered) continue;
    ++count;
    fail(open, WEBKIT_NETWORK_ERROR_CANCELLED, "Not loaded in time");
  }
  open_.clear();
  waiting.clear();
  remoteWaiting.clear();
  return count;
}

std::size_t PageRequests::unanswered() const {
  return static_cast<std::size_t>(
      std::count_if(open_.begin(), open_.end(), [](const std::shared_ptr<Open>& o) { return !o->answered; }));
}

void PageRequests::release(std::uint64_t bytes) {
  // Clamped, as the count is unsigned: releasing 15 with 10 in flight leaves 0 instead of wrapping
  // round.
  bytesInFlight -= std::min(bytes, bytesInFlight);
  // Start what waits, in order, while it fits (each start takes its bytes again).
  std::vector<std::function<void()>> ready;
  // Taken out first: a start that queues itself again lands in the emptied list and is tried at
  // the next release, not in this loop.
  ready.swap(waiting);
  for (auto& start : ready) start();
}

std::shared_ptr<PageRequests> pageRequestsOf(WebKitWebView* view) {
  auto* holder = view != nullptr ? static_cast<Holder*>(g_object_get_data(G_OBJECT(view), kRequestsKey)) : nullptr;
  return holder != nullptr ? *holder : nullptr;
}

std::shared_ptr<PageRequests> beginPageRequests(WebKitWebView* view, std::vector<std::string> folders,
                                                PageLimits limits) {
  // Must come before the new set is attached: replacing the holder alone would neither set ended
  // nor answer the open requests, whose references would stay held.
  endPageRequests(view);
  auto requests = std::make_shared<PageRequests>(std::move(folders), limits);
  g_object_set_data_full(G_OBJECT(view), kRequestsKey, new Holder(requests),
                         [](gpointer data) { delete static_cast<Holder*>(data); });
  return requests;
}

void endPageRequests(WebKitWebView* view) {
  // The set stays attached, with ended true, until another page begins or the view is destroyed.
  if (Holder requests = pageRequestsOf(view)) {
    requests->ended = true;
    requests->abandon();
  }
}

}  // namespace wren

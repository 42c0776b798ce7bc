/*
 * Answers the page's requests for remote pictures, one GTask for each download. handleRequest
 * refuses what may not load and takes the rest; startDownload starts a task or, when enough are
 * under way, queues itself; downloadOnWorker fetches in a thread; deliver, back on the main loop,
 * frees the slot and answers WebKit. The counters, the queue and the byte total live in
 * PageRequests and are changed here only on the main thread, so they need no lock.
 */
#include "app/window/RemotePictureScheme.h"

#include <optional>
#include <string>

#include "app/core/RemotePictures.h"
#include "app/window/PageRequests.h"
#include "export/RemoteImages.h"

namespace wren {

namespace {

// What one task carries: filled before the task starts, given its body by the worker, read by
// deliver. As the task's data it is destroyed with the task, and until then its shared pointers
// keep the page's state and the request alive.
struct Download {
  std::shared_ptr<PageRequests> page;
  std::shared_ptr<PageRequests::Open> open;
  std::string source;
  std::optional<std::string> body;
};

// Runs in a pool thread, so it reads the limits but leaves the request and the counters alone.
void downloadOnWorker(GTask* task, gpointer, gpointer taskData, GCancellable*) {
  auto& download = *static_cast<Download*>(taskData);
  const PageLimits& limits = download.page->limits;
  WordExport::FetchSettings settings;
  settings.requestTimeoutMs = limits.remoteSilenceMs;
  settings.resourceTimeoutMs = limits.remoteWholeMs;
  settings.maxSources = 1;
  settings.maxBytes = limits.remoteBytes;
  // A pointer into the shared page state, which `download.page` keeps alive for the whole fetch.
  settings.cancelled = &download.page->ended;
  settings.loopbackPortForTests = loopbackPortForTests();
  RemoteImageMap fetched = fetchRemoteImages({download.source}, settings);
  if (auto found = fetched.find(download.source); found != fetched.end()) download.body = std::move(found->second);
  // A failed fetch is not reported as a task error: the body stays empty, and deliver goes by
  // that.
  g_task_return_boolean(task, TRUE);
}

void startDownload(const std::shared_ptr<PageRequests>& page, const std::shared_ptr<PageRequests::Open>& open,
                   const std::string& source);

void deliver(GObject*, GAsyncResult* result, gpointer) {
  auto& download = *static_cast<Download*>(g_task_get_task_data(G_TASK(result)));
  PageRequests& page = *download.page;
  // The slot is given back before the early returns below, so a request that was answered
  // meanwhile still frees it.
  --page.remoteUnderWay;
  if (!page.remoteWaiting.empty()) {
    // Taken out of the vector before it is called, because startDownload may push onto the same
    // vector.
    auto next = std::move(page.remoteWaiting.front());
    page.remoteWaiting.erase(page.remoteWaiting.begin());
    next();
  }
  if (download.open->answered || page.ended) return;
  if (!download.body) {
    page.fail(download.open, WEBKIT_NETWORK_ERROR_FAILED, "The picture could not be downloaded");
    return;
  }
  // With a total of 100 and 90 received, a body of 20 is refused (110 is over) and the sum stays
  // 90, so a later body of 10 still fits.
  if (page.remoteBytesReceived + download.body->size() > page.limits.remoteTotalBytes) {
    page.fail(download.open, WEBKIT_NETWORK_ERROR_FAILED, "The page's remote pictures are too large");
    return;
  }
  page.remoteBytesReceived += download.body->size();
  gboolean uncertain = FALSE;
  // No file name is given, so the type is guessed from the bytes alone.
  char* type = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(download.body->data()),
                                    download.body->size(), &uncertain);
  char* mime = type != nullptr ? g_content_type_get_mime_type(type) : nullptr;
  // The body is moved to the heap and handed to the GBytes, which deletes it when its last user is
  // done; the picture is not copied.
  auto* owned = new std::string(std::move(*download.body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, mime != nullptr ? mime : "application/octet-stream");
  page.finish(download.open, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
  g_free(mime);
  g_free(type);
}

void startDownload(const std::shared_ptr<PageRequests>& page, const std::shared_ptr<PageRequests::Open>& open,
                   const std::string& source) {
  // Asked again for queued requests, which may have been answered, or their page ended, while they
  // waited.
  if (open->answered || page->ended) return;
  if (page->remoteUnderWay >= page->limits.remoteAtOnce) {
    page->remoteWaiting.push_back([page, open, source] { startDownload(page, open, source); });
    return;
  }
  ++page->remoteUnderWay;
  GTask* task = g_task_new(nullptr, nullptr, deliver, nullptr);
  g_task_set_task_data(task, new Download{page, open, source, std::nullopt},
                       [](gpointer data) { delete static_cast<Download*>(data); });
  g_task_run_in_thread(task, downloadOnWorker);
  // The running task holds its own reference until deliver has returned.
  g_object_unref(task);
}

void handleRequest(WebKitURISchemeRequest* request, gpointer) {
  const std::shared_ptr<PageRequests> page = pageRequestsOf(webkit_uri_scheme_request_get_web_view(request));
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const std::optional<std::string> source = uri != nullptr ? sourceOfRemotePictureURL(uri) : std::nullopt;
  if (!page || !source) {
    failSchemeRequest(request, WEBKIT_NETWORK_ERROR_FAILED, "Bad URL");
    return;
  }
  // The one place that decides whether remote pictures load at all.
  if (page->remotePictures == RemotePictures::Never) {
    // insert() says whether the address is new, so a picture used twice on the page is reported
    // once.
    if (page->blockedRemote.insert(*source).second && page->onBlockedRemote) page->onBlockedRemote();
    failSchemeRequest(request, WEBKIT_NETWORK_ERROR_FAILED, "Remote pictures are not loaded");
    return;
  }
  if (page->remoteAsked >= page->limits.remotePictures) {
    failSchemeRequest(request, WEBKIT_NETWORK_ERROR_FAILED, "The page has more remote pictures than are loaded");
    return;
  }
  // Counts requests, not distinct addresses, and a download that fails later has still used up its
  // place.
  ++page->remoteAsked;
  startDownload(page, page->take(request, true), *source);
}

}  // namespace

void registerRemotePictureScheme(WebKitWebContext* context) {
  // One flag for the whole process: only the first context passed in gets the handler.
  static bool registered = false;
  if (registered) return;
  registered = true;
  webkit_web_context_register_uri_scheme(context, std::string(kRemoteScheme).c_str(), handleRequest, nullptr, nullptr);
}

}  // namespace wren

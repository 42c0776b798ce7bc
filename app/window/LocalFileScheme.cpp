/*
 * Answers the page's requests for local files without blocking the main thread. handleRequest
 * serves a page offered for the view if there is one; otherwise it starts a GTask in which
 * lookUpOnWorker decides on access, opens the file and checks it. Back on the main thread, deliver
 * turns the outcome into an error, a placeholder or a stream, and keeps the page's budgets. The
 * PageRequests object holds what requests of one page share, and the descriptor travels in an
 * OwnedFile until a stream takes it.
 */
#include "app/window/LocalFileScheme.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "app/core/LocalFileRules.h"
#include "app/core/MimeTypes.h"
#include "app/core/Navigation.h"
#include "app/window/BoundedFileStream.h"
#include "app/window/PageRequests.h"
#include "app/window/PicturePlaceholder.h"

namespace wren {

namespace {

// A descriptor that closes itself unless it was handed on.
struct OwnedFile {
  int fd = -1;
  ~OwnedFile() {
    if (fd >= 0) close(fd);
  }
  // Leaves -1 behind, so the destructor closes nothing afterwards and a second call returns -1.
  int take() { return std::exchange(fd, -1); }
};

// Asked for on the main thread, looked up on a worker.
struct Lookup {
  // The address, folders and limit are copied in before the task starts, so the worker never reads
  // the page's state.
  std::string url;
  std::vector<std::string> folders;
  std::uint64_t fileLimit = 0;
  FileAccessDecision decision;
  // Shared because a stream that has to wait needs the open file after the task has freed this
  // Lookup.
  std::shared_ptr<OwnedFile> file = std::make_shared<OwnedFile>();
  std::uint64_t size = 0;
  // Left empty when the access decision itself says Missing; deliver then uses its own wording.
  std::string error;
  std::optional<std::string> placeholder;  // served instead of a picture too large to decode
};

// The path the kernel gives for an open descriptor. readlink writes no terminator, so the string
// is built from the returned count; failure or an empty answer gives nullopt, which the caller
// treats as outside.
std::optional<std::string> pathOfDescriptor(int fd) {
  std::array<char, 4096> target{};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), target.data(), target.size() - 1);
  if (n <= 0) return std::nullopt;
  return std::string(target.data(), static_cast<std::size_t>(n));
}

// Runs off the main thread and reports only through the Lookup. The task's boolean is TRUE on
// every path, so the outcome is decision.access, which deliver reads after the task has returned.
void lookUpOnWorker(GTask* task, gpointer, gpointer taskData, GCancellable*) {
  auto& lookup = *static_cast<Lookup*>(taskData);
  lookup.decision = decideFileAccess(lookup.url, lookup.folders, realPathOf);
  if (lookup.decision.access != FileAccess::Allowed) {
    g_task_return_boolean(task, TRUE);
    return;
  }
  // O_NONBLOCK: opening a pipe must not wait for a writer. O_NOFOLLOW: the real path has
  // no link left in it, unless one was put there since.
  const int fd = open(lookup.decision.real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  // Stored before any check, so each refusal below still closes the descriptor when the Lookup
  // goes.
  lookup.file->fd = fd;
  struct stat info {};
  // fstat asks about the descriptor, not the path, so type and size belong to the very file that
  // will be read.
  if (fd < 0 || fstat(fd, &info) != 0) {
    lookup.decision.access = FileAccess::Missing;
    lookup.error = g_strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    lookup.decision.access = FileAccess::Missing;
    lookup.error = "Not a regular file";
  } else if (static_cast<std::uint64_t>(info.st_size) > lookup.fileLimit) {
    // Too large is reported as Missing with its own text. A file of exactly fileLimit bytes
    // passes.
    lookup.decision.access = FileAccess::Missing;
    lookup.error = "Larger than a picture may be";
  } else if (const std::optional<std::string> opened = pathOfDescriptor(fd);
             !opened || !isInsideFolders(*opened, lookup.folders)) {
    // The file opened is not the one looked at: a folder on the way was swapped meanwhile.
    lookup.decision.access = FileAccess::Outside;
  } else {
    lookup.size = static_cast<std::uint64_t>(info.st_size);
    lookup.placeholder = oversizedPicturePlaceholder(fd, lookup.size);
  }
  g_task_return_boolean(task, TRUE);
}

// Hands the file to WebKit once its bytes fit into what the page may have in flight.
void startStream(const std::shared_ptr<PageRequests>& page, const std::shared_ptr<PageRequests::Open>& open,
                 const std::shared_ptr<OwnedFile>& file, std::uint64_t size, const std::string& path) {
  // Checked here as well as in deliver, since a queued call runs later, when the request may be
  // answered or the page gone.
  if (open->answered || page->ended) return;
  // A file larger than the whole allowance still starts when nothing else is in flight, or it
  // would wait forever. With an allowance of 10, a file of 15 starts at 0 in flight, while one of
  // 7 waits when 4 are in flight, as 11 is over 10.
  if (page->bytesInFlight > 0 && page->bytesInFlight + size > page->limits.bytesInFlight) {
    // The queued call holds the OwnedFile, so the file checked by the worker stays open and is not
    // looked up again by name.
    page->waiting.push_back([page, open, file, size, path] { startStream(page, open, file, size, path); });
    return;
  }
  page->bytesInFlight += size;
  // The stream takes the descriptor over. The aliasing pointer points at `ended` but keeps the
  // whole PageRequests alive, so the flag can be read for as long as the stream holds it. The
  // callback gives back the same size that was added above.
  GInputStream* stream = newBoundedFileStream(
      file->take(), size, std::shared_ptr<const std::atomic<bool>>(page, &page->ended),
      [weak = std::weak_ptr<PageRequests>(page), size] {
        if (auto alive = weak.lock()) alive->release(size);
      });
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, mimeTypeForPath(path).c_str());
  page->finish(open, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The bytes are copied, so the text may go with the Lookup. A placeholder counts neither as bytes
// in flight nor against the page's total.
void servePlaceholder(PageRequests& page, const std::shared_ptr<PageRequests::Open>& open, const std::string& svg) {
  GBytes* bytes = g_bytes_new(svg.data(), svg.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(svg.size()));
  webkit_uri_scheme_response_set_content_type(response, kPlaceholderContentType);
  page.finish(open, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Keeps the page's state and the unanswered request alive while the worker runs; deliver owns it
// and frees it on every return.
struct Pending {
  std::shared_ptr<PageRequests> page;
  std::shared_ptr<PageRequests::Open> open;
};

// Runs on the main loop after the worker is done. The Lookup still belongs to the task, so
// whatever has to outlast this call is copied or shared.
void deliver(GObject*, GAsyncResult* result, gpointer userData) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(userData));
  const auto& lookup = *static_cast<const Lookup*>(g_task_get_task_data(G_TASK(result)));
  PageRequests& page = *pending->page;
  // Nothing to answer any more; an opened file is closed when the task frees the Lookup.
  if (pending->open->answered || page.ended) return;
  switch (lookup.decision.access) {
    case FileAccess::BadAddress:
      page.fail(pending->open, WEBKIT_NETWORK_ERROR_FAILED, "Bad URL");
      return;
    case FileAccess::Missing:
      page.fail(pending->open, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST,
                lookup.error.empty() ? "No such file" : lookup.error);
      return;
    case FileAccess::Outside:
      page.fail(pending->open, WEBKIT_NETWORK_ERROR_FAILED, "Outside the document's folder");
      // insert reports true only for a path not refused before, so the callback hears of each file
      // once, however often the page asks.
      if (page.refusedOutside.insert(lookup.decision.real).second && page.onRefusedOutside) {
        page.onRefusedOutside(lookup.decision.real);
      }
      return;
    case FileAccess::Allowed:
      break;
  }
  // One address per file and page: the same file under another query is not served again.
  const auto [served, first] = page.servedAs.emplace(lookup.decision.real, lookup.url);
  // This entry is keyed by the real path, while handleRequest keys by the normalized one. Where
  // both are equal the same address is found and passes; a second address that reaches the file
  // through a symbolic link is caught here.
  if (!first && served->second != lookup.url) {
    page.fail(pending->open, WEBKIT_NETWORK_ERROR_FAILED, "Shown already under another address");
    return;
  }
  if (lookup.placeholder) {
    servePlaceholder(page, pending->open, *lookup.placeholder);
    return;
  }
  // A running total that is not given back when a stream ends, unlike the bytes in flight. With a
  // limit of 100 and 90 granted, a file of 10 passes and one of 11 fails.
  if (page.localBytesGranted + lookup.size > page.limits.localBytes) {
    page.fail(pending->open, WEBKIT_NETWORK_ERROR_FAILED, "The page's files are larger than a page may show");
    return;
  }
  page.localBytesGranted += lookup.size;
  // The requested path goes along to choose the content type, so a link's own name counts, not its
  // target's.
  startStream(pending->page, pending->open, lookup.file, lookup.size, lookup.decision.requested);
}

constexpr const char* kOfferedPageKey = "wren-offered-page";

// Attached to the view as object data. It owns one reference to the stream, released when the
// offer is taken, replaced or dropped with the view.
struct OfferedPage {
  std::string url;
  GInputStream* stream;  // a reference
  ~OfferedPage() { g_object_unref(stream); }
};

// The page offered for this address, taken (it is served once).
GInputStream* takeOfferedPage(WebKitWebView* view, const char* uri) {
  auto* offered = static_cast<OfferedPage*>(g_object_get_data(G_OBJECT(view), kOfferedPageKey));
  if (offered == nullptr || uri == nullptr) return nullptr;
  // WebKit may spell the address it asks for otherwise (its escapes): the file is the same.
  if (offered->url != uri) {
    const std::optional<std::string> path = fileURLForSchemeURL(offered->url);
    // Tests `path` first, since two addresses that both give no path would otherwise compare
    // equal. An offer that does not match stays for a later request.
    if (!path || path != fileURLForSchemeURL(uri)) return nullptr;
  }
  // The reference for the caller comes first: clearing the data deletes the OfferedPage, which
  // drops its own.
  GInputStream* stream = G_INPUT_STREAM(g_object_ref(offered->stream));
  g_object_set_data(G_OBJECT(view), kOfferedPageKey, nullptr);
  return stream;
}

void handleRequest(WebKitURISchemeRequest* request, gpointer) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (GInputStream* offered = view != nullptr ? takeOfferedPage(view, uri) : nullptr) {
    // The length is given as -1, unknown, because the page may still be being written.
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(offered, -1);
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(offered);
    return;
  }
  const std::shared_ptr<PageRequests> page = pageRequestsOf(view);
  if (!page || uri == nullptr) {
    failSchemeRequest(request, WEBKIT_NETWORK_ERROR_FAILED, "Bad URL");
    return;
  }
  // A file asked for again under another spelling is refused before the disk is touched.
  if (const std::optional<std::string> path = fileURLForSchemeURL(uri)) {
    if (const std::optional<std::string> normal = normalizedPath(*path)) {
      // emplace keeps an existing entry, so the first spelling holds the path, even if its lookup
      // then fails.
      const auto [served, first] = page->servedAs.emplace(*normal, uri);
      if (!first && served->second != uri) {
        failSchemeRequest(request, WEBKIT_NETWORK_ERROR_FAILED, "Shown already under another address");
        return;
      }
    }
  }
  auto* lookup = new Lookup{uri, page->folders, page->limits.fileBytes, {}, std::make_shared<OwnedFile>(), 0, {}};
  GTask* task = g_task_new(nullptr, nullptr, deliver, new Pending{page, page->take(request, false)});
  g_task_set_task_data(task, lookup, [](gpointer data) { delete static_cast<Lookup*>(data); });
  g_task_run_in_thread(task, lookUpOnWorker);
  // The running thread holds its own reference to the task, so this one can go at once.
  g_object_unref(task);
}

}  // namespace

// Has to come before the view loads `url`. A new offer replaces one not yet taken, whose stream
// reference is then released.
void offerPage(WebKitWebView* view, const std::string& url, GInputStream* page) {
  g_object_set_data_full(G_OBJECT(view), kOfferedPageKey, new OfferedPage{url, G_INPUT_STREAM(g_object_ref(page))},
                         [](gpointer data) { delete static_cast<OfferedPage*>(data); });
}

// The flag is one for the whole process, so the first context passed in is the one that gets the
// handler.
void registerLocalFileScheme(WebKitWebContext* context) {
  static bool registered = false;
  if (registered) return;
  registered = true;
  webkit_web_context_register_uri_scheme(context, std::string(kFileScheme).c_str(), handleRequest, nullptr, nullptr);
}

}  // namespace wren

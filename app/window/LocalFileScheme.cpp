#include "app/window/LocalFileScheme.h"

#include <optional>
#include <string>

#include "app/core/MimeTypes.h"
#include "app/core/Navigation.h"
#include "app/window/PicturePlaceholder.h"

namespace wren {

namespace {

using Cancellation = std::shared_ptr<std::atomic<bool>>;

constexpr const char* kReadsKey = "wren-scheme-reads";

// The cancellation flag of the view's current page, if it has one.
Cancellation readsOf(WebKitWebView* view) {
  auto* reads = view != nullptr ? static_cast<Cancellation*>(g_object_get_data(G_OBJECT(view), kReadsKey)) : nullptr;
  return reads != nullptr ? *reads : nullptr;
}

struct Read {
  std::string path;
  Cancellation cancelled;
  std::string error;
  bool placeholder = false;  // the bytes are a placeholder for a picture too large
};

void readOnWorker(GTask* task, gpointer, gpointer taskData, GCancellable*) {
  auto* read = static_cast<Read*>(taskData);
  std::optional<std::string> bytes =
      readFileBounded(read->path, {kPictureSizeLimit, false, read->cancelled.get()}, &read->error);
  if (!bytes) {
    g_task_return_pointer(task, nullptr, nullptr);
    return;
  }
  if (auto placeholder = oversizedPicturePlaceholder(*bytes)) {
    bytes = std::move(placeholder);
    read->placeholder = true;
  }
  auto* owned = new std::string(std::move(*bytes));
  g_task_return_pointer(task, g_bytes_new_with_free_func(owned->data(), owned->size(), [](gpointer data) {
    delete static_cast<std::string*>(data);
  }, owned), reinterpret_cast<GDestroyNotify>(g_bytes_unref));
}

void finishWithError(WebKitURISchemeRequest* request, int code, const std::string& message) {
  GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, code, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void deliver(GObject*, GAsyncResult* result, gpointer userData) {
  // Back on the main thread. WebKit ignores answers to requests it has dropped meanwhile.
  auto* request = static_cast<WebKitURISchemeRequest*>(userData);
  const auto* read = static_cast<const Read*>(g_task_get_task_data(G_TASK(result)));
  auto* bytes = static_cast<GBytes*>(g_task_propagate_pointer(G_TASK(result), nullptr));
  if (bytes == nullptr) {
    finishWithError(request, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, read->error);
  } else {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(
        response, read->placeholder ? kPlaceholderContentType : mimeTypeForPath(read->path).c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }
  g_object_unref(request);
}

void handleRequest(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<std::string> path = uri != nullptr ? fileURLForSchemeURL(uri) : std::nullopt;
  if (!path) {
    finishWithError(request, WEBKIT_NETWORK_ERROR_FAILED, "Bad URL");
    return;
  }
  Cancellation cancelled = readsOf(webkit_uri_scheme_request_get_web_view(request));
  if (!cancelled) cancelled = std::make_shared<std::atomic<bool>>(false);
  GTask* task = g_task_new(nullptr, nullptr, deliver, g_object_ref(request));
  g_task_set_task_data(task, new Read{std::move(*path), std::move(cancelled), {}},
                       [](gpointer data) { delete static_cast<Read*>(data); });
  g_task_run_in_thread(task, readOnWorker);
  g_object_unref(task);
}

}  // namespace

void registerLocalFileScheme(WebKitWebContext* context) {
  static bool registered = false;
  if (registered) return;
  registered = true;
  webkit_web_context_register_uri_scheme(context, std::string(kFileScheme).c_str(), handleRequest,
                                         nullptr, nullptr);
}

void beginSchemeReads(WebKitWebView* view) {
  endSchemeReads(view);
  g_object_set_data_full(G_OBJECT(view), kReadsKey, new Cancellation(std::make_shared<std::atomic<bool>>(false)),
                         [](gpointer data) { delete static_cast<Cancellation*>(data); });
}

void endSchemeReads(WebKitWebView* view) {
  if (Cancellation reads = readsOf(view)) *reads = true;
}

}  // namespace wren

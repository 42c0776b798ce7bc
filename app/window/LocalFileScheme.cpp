#include "app/window/LocalFileScheme.h"

#include <optional>
#include <string>

#include "app/core/MimeTypes.h"
#include "app/core/Navigation.h"

namespace wren {

namespace {

void readOnWorker(GTask* task, gpointer, gpointer taskData, GCancellable*) {
  const auto* path = static_cast<const char*>(taskData);
  char* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &contents, &length, nullptr)) {
    g_task_return_pointer(task, nullptr, nullptr);
    return;
  }
  g_task_return_pointer(task, g_bytes_new_take(contents, length),
                        reinterpret_cast<GDestroyNotify>(g_bytes_unref));
}

void deliver(GObject*, GAsyncResult* result, gpointer userData) {
  // Back on the main thread. WebKit ignores answers to requests it has dropped meanwhile.
  auto* request = static_cast<WebKitURISchemeRequest*>(userData);
  const auto* path = static_cast<const char*>(g_task_get_task_data(G_TASK(result)));
  auto* bytes = static_cast<GBytes*>(g_task_propagate_pointer(G_TASK(result), nullptr));
  if (bytes == nullptr) {
    GError* error = g_error_new(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST,
                                "The file does not exist or cannot be read");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  } else {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, mimeTypeForPath(path).c_str());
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
    GError* error = g_error_new(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, "Bad URL");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GTask* task = g_task_new(nullptr, nullptr, deliver, g_object_ref(request));
  g_task_set_task_data(task, g_strdup(path->c_str()), g_free);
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

}  // namespace wren

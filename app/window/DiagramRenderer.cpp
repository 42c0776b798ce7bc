#include "app/window/DiagramRenderer.h"

#include <glib.h>
#include <jsc/jsc.h>

#include <optional>

#include "app/core/PreviewPage.h"
#include "diagram/DiagramCache.h"
#include "diagram/DiagramMarkup.h"
#include "diagram/SvgSanitizer.h"

namespace wren {

namespace {

// How long a new drawing process may take to load Mermaid.
constexpr int kStartLimitMilliseconds = 30000;
// How long the drawing process stays with nothing to draw.
constexpr guint kIdleSeconds = 30;

// The empty page Mermaid runs in: it may load nothing at all, only style what it draws.
constexpr const char* kDrawingPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" "
    "content=\"default-src 'none'; style-src 'unsafe-inline'\">"
    // A column's width for the diagrams that size themselves to their container (Gantt):
    // the view is never shown, so the window gives it none.
    "<style>body { width: 1000px; margin: 0; }</style></head><body></body></html>";

// Defines wrenDraw(source, theme, id) after Mermaid: the picture, Mermaid's error, or a
// refusal over its limits. Labels are SVG text (no HTML in foreignObject); clicks, links and
// scripts of the diagram stay off (the strict level).
constexpr const char* kDriver = R"JS(
window.wrenDraw = async (source, theme, id) => {
  mermaid.initialize({
    startOnLoad: false, securityLevel: 'strict', theme, htmlLabels: false, deterministicIds: true,
    deterministicIDSeed: id, maxTextSize: 50000, maxEdges: 500,
    flowchart: {htmlLabels: false}, class: {htmlLabels: false}, state: {htmlLabels: false},
  });
  const text = (e) => String(e && e.message ? e.message : e);
  const failure = (e) => {
    const message = text(e);
    return {kind: /limit|exceed|maximum/i.test(message) ? 'large' : 'error', message};
  };
  try {
    await mermaid.parse(source);
  } catch (e) {
    return failure(e);
  }
  try {
    const {svg} = await mermaid.render(id, source);
    return {kind: 'drawn', svg};
  } catch (e) {
    return failure(e);
  } finally {
    for (const left of document.querySelectorAll('body > *')) left.remove();
  }
};
true;
)JS";

std::optional<std::string> mermaidPath() {
  char* target = g_file_read_link("/proc/self/exe", nullptr);
  if (target != nullptr) {
    char* folder = g_path_get_dirname(target);
    std::string installed = std::string(folder) + "/../" + WREN_INSTALLED_RESOURCES + "/mermaid/mermaid.min.js";
    g_free(folder);
    g_free(target);
    if (g_file_test(installed.c_str(), G_FILE_TEST_IS_REGULAR)) return installed;
  }
  if (g_file_test(WREN_SOURCE_MERMAID, G_FILE_TEST_IS_REGULAR)) return std::string(WREN_SOURCE_MERMAID);
  return std::nullopt;
}

// Mermaid's own text with the driver, read once.
const std::optional<std::string>& mermaidScript() {
  static const std::optional<std::string> script = []() -> std::optional<std::string> {
    const std::optional<std::string> path = mermaidPath();
    if (!path) return std::nullopt;
    char* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path->c_str(), &contents, &length, nullptr)) return std::nullopt;
    std::string text(contents, length);
    g_free(contents);
    text += kDriver;
    return text;
  }();
  return script;
}

std::string propertyText(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (value != nullptr && jsc_value_is_string(value)) {
    char* chars = jsc_value_to_string(value);
    text = chars != nullptr ? chars : "";
    g_free(chars);
  }
  if (value != nullptr) g_object_unref(value);
  return text;
}

Diagram tooLarge() { return Diagram{}; }

// What the view answered, made into a diagram: the SVG only after our sanitiser.
Diagram diagramFrom(JSCValue* answer, const std::string& idPrefix, std::string_view source) {
  if (answer == nullptr || !jsc_value_is_object(answer)) return tooLarge();
  const std::string kind = propertyText(answer, "kind");
  Diagram d;
  if (kind == "error") {
    d.outcome = Diagram::Outcome::syntaxError;
    d.message = shortDiagramMessage(propertyText(answer, "message"));
    return d;
  }
  if (kind != "drawn") return tooLarge();
  std::optional<SanitizedSvg> clean = sanitizeSvg(propertyText(answer, "svg"), idPrefix);
  if (!clean || clean->width <= 0 || clean->height <= 0) return tooLarge();
  d.outcome = Diagram::Outcome::drawn;
  d.svg = std::move(clean->svg);
  d.label = !clean->title.empty() ? clean->title : diagramSourceTitle(source);
  if (d.label.empty()) d.label = diagramKindName(clean->roleDescription);
  if (!clean->description.empty()) d.label += ": " + clean->description;
  d.width = clean->width;
  d.height = clean->height;
  return d;
}

WebKitSettings* drawingSettings() {
  static WebKitSettings* settings = [] {
    WebKitSettings* s = webkit_settings_new();
    webkit_settings_set_enable_javascript(s, TRUE);  // only ours: the page has no scripts
    webkit_settings_set_enable_javascript_markup(s, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(s, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(s, FALSE);
    webkit_settings_set_enable_html5_local_storage(s, FALSE);
    webkit_settings_set_enable_html5_database(s, FALSE);
    webkit_settings_set_enable_page_cache(s, FALSE);
    webkit_settings_set_enable_webgl(s, FALSE);
    webkit_settings_set_enable_media(s, FALSE);
    webkit_settings_set_enable_webaudio(s, FALSE);
    webkit_settings_set_enable_developer_extras(s, FALSE);
    webkit_settings_set_auto_load_images(s, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_settings_set_enable_dns_prefetching(s, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return s;
  }();
  return settings;
}

}  // namespace

DiagramRenderer& DiagramRenderer::shared() {
  static auto* renderer = new DiagramRenderer();
  return *renderer;
}

bool DiagramRenderer::available() { return mermaidScript().has_value(); }

void DiagramRenderer::draw(const std::string& source, DiagramTheme theme, Done done) {
  if (const std::optional<Diagram> kept = pageDiagramCache().find(source, theme)) {
    done(*kept);
    return;
  }
  for (Job& job : queue_) {
    if (job.theme == theme && job.source == source) {
      job.done.push_back(std::move(done));
      return;
    }
  }
  queue_.push_back(Job{source, theme, {std::move(done)}});
  startNext();
}

void DiagramRenderer::startView() {
  if (view_ != nullptr) return;
  ++processesStarted_;
  // A context, and so a process, of its own; a session that keeps nothing and reaches no
  // network: its proxy is an address where nothing listens.
  WebKitWebContext* context = webkit_web_context_new();
  WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new("http://127.0.0.1:9", nullptr);
  webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session,
                                       "settings", drawingSettings(), nullptr));
  g_object_unref(session);
  g_object_unref(context);
  host_ = GTK_WINDOW(gtk_window_new());
  gtk_window_set_default_size(host_, 1200, 900);
  gtk_window_set_child(host_, GTK_WIDGET(view_));
  g_object_ref(view_);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onProcessTerminated), this);
  g_signal_connect(view_, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
    return nullptr;
  }), nullptr);
  ready_ = false;
  webkit_web_view_load_html(view_, kDrawingPage, nullptr);
  // A process that never gets Mermaid going holds up nobody for long: the diagram waiting
  // fails, and the next one tries a new process.
  timer_.set(g_timeout_add(kStartLimitMilliseconds, +[](gpointer data) -> gboolean {
    auto* self = static_cast<DiagramRenderer*>(data);
    self->timer_.forget();
    self->dropView();
    if (!self->queue_.empty()) self->finish(tooLarge());
    return G_SOURCE_REMOVE;
  }, this));
}

void DiagramRenderer::dropView() {
  if (view_ == nullptr) return;
  if (cancellable_) g_cancellable_cancel(cancellable_.get());
  cancellable_.reset();
  g_signal_handlers_disconnect_by_data(view_, this);
  WebKitWebView* view = std::exchange(view_, nullptr);
  webkit_web_view_terminate_web_process(view);
  gtk_window_destroy(std::exchange(host_, nullptr));
  g_object_unref(view);
  ready_ = false;
}

void DiagramRenderer::startNext() {
  if (busy_ || queue_.empty()) return;
  if (!available() || broken_) {
    finish(tooLarge());
    return;
  }
  if (view_ == nullptr) startView();
  if (!ready_) return;  // loading Mermaid: the load's end starts the job
  callMermaid();
}

void DiagramRenderer::callMermaid() {
  busy_ = true;
  const unsigned attempt = ++attempt_;
  const Job& job = queue_.front();
  if (job.source.size() > kDiagramSourceLimit) {
    finish(tooLarge());
    return;
  }
  const std::string id = "wd" + diagramKey(job.source).substr(0, 16) + (job.theme == DiagramTheme::dark ? "d" : "l");
  timer_.set(g_timeout_add(static_cast<guint>(timeLimitMilliseconds_), +[](gpointer data) -> gboolean {
    auto* self = static_cast<DiagramRenderer*>(data);
    self->timer_.forget();
    // Mermaid may be stuck in a loop: its process goes, a new one draws the next diagram.
    self->dropView();
    self->finish(tooLarge());
    return G_SOURCE_REMOVE;
  }, this));
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "source", "s", job.source.c_str());
  g_variant_dict_insert(&arguments, "theme", "s", std::string(mermaidThemeName(job.theme)).c_str());
  g_variant_dict_insert(&arguments, "id", "s", id.c_str());
  struct Call {
    DiagramRenderer* self;
    unsigned attempt;
    std::string id;
  };
  webkit_web_view_call_async_javascript_function(
      view_, "return await wrenDraw(source, theme, id);", -1, g_variant_dict_end(&arguments), nullptr, nullptr,
      cancellable_.get(),
      [](GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        JSCValue* answer = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), result, &error);
        const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error != nullptr) g_error_free(error);
        if (cancelled || call->attempt != call->self->attempt_ || !call->self->busy_) {
          if (answer != nullptr) g_object_unref(answer);
          return;
        }
        Diagram diagram = diagramFrom(answer, call->id, call->self->queue_.front().source);
        if (answer != nullptr) g_object_unref(answer);
        call->self->finish(std::move(diagram));
      },
      new Call{this, attempt, id});
}

void DiagramRenderer::finish(Diagram diagram) {
  timer_.reset();
  busy_ = false;
  if (queue_.empty()) return;
  Job job = std::move(queue_.front());
  queue_.pop_front();
  if (queue_.empty()) {
    // Idle for a while: the drawing process gives its memory back; the next diagram starts
    // a new one.
    timer_.set(g_timeout_add_seconds(kIdleSeconds, +[](gpointer data) -> gboolean {
      auto* self = static_cast<DiagramRenderer*>(data);
      self->timer_.forget();
      if (!self->busy_ && self->queue_.empty()) self->dropView();
      return G_SOURCE_REMOVE;
    }, this));
  }
  pageDiagramCache().store(job.source, job.theme, diagram);
  for (const Done& done : job.done) done(diagram);
  // The next one after this turn of the main loop: a `done` may have asked for more.
  g_idle_add(+[](gpointer data) -> gboolean {
    static_cast<DiagramRenderer*>(data)->startNext();
    return G_SOURCE_REMOVE;
  }, this);
}

void DiagramRenderer::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<DiagramRenderer*>(data);
  if (event != WEBKIT_LOAD_FINISHED || view != self->view_ || self->ready_) return;
  self->cancellable_ = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  webkit_web_view_evaluate_javascript(
      view, mermaidScript()->c_str(), static_cast<gssize>(mermaidScript()->size()), nullptr, "wren-diagram:mermaid.js",
      self->cancellable_.get(),
      [](GObject* object, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
        const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (value != nullptr) g_object_unref(value);
        auto* self = static_cast<DiagramRenderer*>(data);
        if (cancelled) {
          g_error_free(error);
          return;
        }
        if (error != nullptr) {
          g_warning("The diagram renderer did not start: %s", error->message);
          g_error_free(error);
          self->dropView();
          self->broken_ = true;
          // Nothing can be drawn in this view: what waits fails rather than waits forever.
          while (!self->queue_.empty()) self->finish(tooLarge());
          return;
        }
        self->ready_ = true;
        self->timer_.reset();
        self->startNext();
      },
      self);
}

gboolean DiagramRenderer::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                         gpointer data) {
  auto* self = static_cast<DiagramRenderer*>(data);
  // The first load is the empty page; nothing navigates anywhere after it.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !self->ready_) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && std::string_view(uri) == "about:blank" &&
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void DiagramRenderer::onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* self = static_cast<DiagramRenderer*>(data);
  // The view is of no more use; the next diagram gets a new one. The one being drawn counts
  // as too large: it may be what killed the process.
  self->dropView();
  if (self->busy_) {
    self->finish(tooLarge());
  } else {
    self->startNext();
  }
}

}  // namespace wren

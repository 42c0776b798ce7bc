#include "app/window/PreviewWebView.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/window/LocalFileScheme.h"
#include "app/window/PageRequests.h"
#include "app/window/PreviewPieces.h"
#include "app/window/RemotePictureScheme.h"
#include "app/core/Navigation.h"
#include "app/core/PageScripts.h"
#include "app/core/PieceScripts.h"
#include "app/core/ProcessClock.h"

namespace wren {

namespace {

NavigationKind kindOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationKind::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationKind::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationKind::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationKind::FormSubmission;
    default: return NavigationKind::Other;
  }
}

WebKitSettings* sharedSettings() {
  // One settings object for every preview: the page's own scripts never run, while the
  // scripts the reader evaluates do.
  static WebKitSettings* settings = [] {
    WebKitSettings* s = webkit_settings_new();
    webkit_settings_set_enable_javascript(s, TRUE);
    webkit_settings_set_enable_javascript_markup(s, FALSE);
    webkit_settings_set_enable_fullscreen(s, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
    webkit_settings_set_enable_developer_extras(s, FALSE);
    // No names looked up ahead of time because the page names them. Everything else the
    // page would fetch, pings of clicked links among it, its content policy refuses (this
    // WebKit ignores the setting for pings); its remote pictures come through wren-remote.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_settings_set_enable_dns_prefetching(s, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return s;
  }();
  return settings;
}

struct Evaluation {
  PreviewWebView::ScriptResult done;
};

// The views that share the web content process, any of which a new view relates to.
std::vector<WebKitWebView*>& sharingViews() {
  static std::vector<WebKitWebView*> views;
  return views;
}

}  // namespace

PreviewWebView::PreviewWebView(double zoom, Process process)
    : cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())),
      pieces_(std::make_unique<PreviewPieces>(*this)) {
  WebKitWebContext* context = webkit_web_context_get_default();
  registerLocalFileScheme(context);
  registerRemotePictureScheme(context);
  // The reader's own scripts run in a world of their own, where nothing the page names can
  // reach them; the page's scripts never run at all.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const auto addScript = [content](const char* script, WebKitUserScriptInjectionTime when) {
    WebKitUserScript* user = webkit_user_script_new_for_world(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when,
                                                              kReaderScriptWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user);
    webkit_user_script_unref(user);
  };
  // From the start: it sees the page arrive.
  addScript(kPiecesScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  for (const char* script : {kHeadingObserverScript, kReadingPlaceObserverScript, kRemotePicturesScript,
                             kMissingPictureScript, kPrintKeepScript, kContextTargetScript, kBlocksScript}) {
    addScript(script, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  }
  const auto receive = [this, content](const char* name, GCallback handler) {
    webkit_user_content_manager_register_script_message_handler(content, name, kReaderScriptWorld);
    g_signal_connect(content, (std::string("script-message-received::") + name).c_str(), handler, this);
  };
  receive(kHeadingInViewMessage, G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, PreviewWebView* self) {
    if (!self->onHeadingInView || !jsc_value_is_string(value)) return;
    char* id = jsc_value_to_string(value);
    self->onHeadingInView(id != nullptr ? id : "");
    g_free(id);
  }));
  receive(kContextTargetMessage, G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, PreviewWebView* self) {
    self->contextTarget_ = ContextTarget{};
    if (!jsc_value_is_object(value)) return;
    const auto text = [value](const char* name) -> std::optional<std::string> {
      JSCValue* field = jsc_value_object_get_property(value, name);
      std::optional<std::string> result;
      if (field != nullptr && jsc_value_is_string(field)) {
        char* chars = jsc_value_to_string(field);
        result = chars != nullptr ? chars : "";
        g_free(chars);
      }
      if (field != nullptr) g_object_unref(field);
      return result;
    };
    self->contextTarget_->code = text("code");
    if (const std::optional<std::string> id = text("heading"); id && !id->empty() && self->headingLink) {
      self->contextTarget_->headingLink = self->headingLink(*id);
    }
  }));
  receive(kBlockAtTopMessage, G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, PreviewWebView* self) {
    if (!self->onBlockAtTop || !jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    long piece = -1;
    unsigned long element = 0;
    double fraction = 0;
    const bool read = text != nullptr && std::sscanf(text, "%ld\t%lu\t%lf", &piece, &element, &fraction) == 3;
    g_free(text);
    if (read) self->onBlockAtTop(piece, element, fraction);
  }));
  receive(kReadingPlaceMessage, G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, PreviewWebView* self) {
    // Only the page shown tells: not one being replaced.
    if (!self->onReadingPlace || !self->pageLoaded_ || !jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    self->onReadingPlace(text != nullptr ? text : "");
    g_free(text);
  }));
  receive(kPiecesMessage, G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, PreviewWebView* self) {
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    self->handlePiecesMessage(text != nullptr ? text : "");
    g_free(text);
  }));
  pieces_->onHeadingInView = [this](const std::string& id) {
    if (onHeadingInView) onHeadingInView(id);
  };
  // One web content process for every window: each page costs what it holds, not a
  // process. A view made while another lives is related to it.
  WebKitWebView* related =
      process == Process::Shared && !sharingViews().empty() ? sharingViews().front() : nullptr;
  view_ = related != nullptr
              ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                             sharedSettings(), "user-content-manager", content, nullptr))
              : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                             sharedSettings(), "user-content-manager", content, nullptr));
  g_object_ref_sink(view_);
  if (process == Process::Shared) sharingViews().push_back(view_);
  content_ = GObjectPtr<WebKitUserContentManager>::adopt(content);
  // A crash of the shared process takes every window's page: each loads its page again.
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                                                   PreviewWebView* self) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    self->pageLoaded_ = true;  // nothing is loading any more
    if (self->onPageLost) self->onPageLost();
  }), this);
  gtk_widget_set_hexpand(widget(), TRUE);
  gtk_widget_set_vexpand(widget(), TRUE);
  gtk_accessible_update_property(GTK_ACCESSIBLE(view_), GTK_ACCESSIBLE_PROPERTY_LABEL, "Preview", -1);
  webkit_web_view_set_zoom_level(view_, zoom);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);

  // Markdown files dropped on the preview open as documents; WebKit's own drop handling
  // never sees files. The list is read while dragging, so that a drag of other files shows
  // it is refused.
  GtkDropTarget* drop = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  gtk_drop_target_set_preload(drop, TRUE);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drop), GTK_PHASE_CAPTURE);
  g_signal_connect(drop, "drop", G_CALLBACK(onDrop), this);
  g_signal_connect(drop, "enter", G_CALLBACK(onDragMotion), this);
  g_signal_connect(drop, "motion", G_CALLBACK(onDragMotion), this);
  gtk_widget_add_controller(widget(), GTK_EVENT_CONTROLLER(drop));

  g_signal_connect(view_, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*,
                                                         PreviewWebView* self) -> gboolean {
    pruneContextMenu(menu);
    // The page's script told what the click is over just before (kContextTargetScript).
    self->lastCopyItems_ = addCopyItems(menu, self->widget(), self->contextTarget_.value_or(ContextTarget{}));
    self->contextTarget_.reset();
    return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu at all
  }), this);
  installZoomGestures();
}

void PreviewWebView::installZoomGestures() {
  // Ctrl + wheel zooms the reader, as in other GTK programs, instead of WebKit's own zoom.
  GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
  gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_CAPTURE);
  g_signal_connect(wheel, "scroll", G_CALLBACK(+[](GtkEventControllerScroll* controller, double, double dy,
                                                   PreviewWebView* self) -> gboolean {
    const GdkModifierType state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
    if (!(state & GDK_CONTROL_MASK) || !self->onZoomSteps) return FALSE;
    // Wheels move in whole steps, touchpads in fractions of one: zoom once per whole step.
    self->wheelSteps_ -= dy;
    const double steps = std::trunc(self->wheelSteps_);
    if (steps != 0) {
      self->wheelSteps_ -= steps;
      // The text under the pointer stays under it.
      self->zoomAnchor_ = self->pointer_;
      self->onZoomSteps(steps);
      self->zoomAnchor_.reset();
    }
    return TRUE;
  }), this);
  gtk_widget_add_controller(widget(), wheel);
  // Scroll events carry no position: where the pointer is comes from its moves.
  GtkEventController* motion = gtk_event_controller_motion_new();
  gtk_event_controller_set_propagation_phase(motion, GTK_PHASE_CAPTURE);
  const auto moved = +[](GtkEventControllerMotion*, double x, double y, PreviewWebView* self) {
    self->pointer_ = ZoomAnchor{x, y};
  };
  g_signal_connect(motion, "enter", G_CALLBACK(moved), this);
  g_signal_connect(motion, "motion", G_CALLBACK(moved), this);
  g_signal_connect(motion, "leave", G_CALLBACK(+[](GtkEventControllerMotion*, PreviewWebView* self) {
    self->pointer_.reset();
  }), this);
  gtk_widget_add_controller(widget(), motion);

  GtkGesture* pinch = gtk_gesture_zoom_new();
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(pinch), GTK_PHASE_CAPTURE);
  // A pinch keeps the text between the fingers where it is.
  g_signal_connect(pinch, "scale-changed", G_CALLBACK(+[](GtkGestureZoom* gesture, double scale, PreviewWebView* self) {
    if (!self->onPinch) return;
    self->zoomAnchor_ = gestureCentre(GTK_GESTURE(gesture));
    self->onPinch(scale, false);
    self->zoomAnchor_.reset();
  }), this);
  g_signal_connect(pinch, "end", G_CALLBACK(+[](GtkGesture* gesture, GdkEventSequence*, PreviewWebView* self) {
    if (!self->onPinch) return;
    self->zoomAnchor_ = gestureCentre(gesture);
    self->onPinch(gtk_gesture_zoom_get_scale_delta(GTK_GESTURE_ZOOM(gesture)), true);
    self->zoomAnchor_.reset();
  }), this);
  gtk_widget_add_controller(widget(), GTK_EVENT_CONTROLLER(pinch));
}

PreviewWebView::~PreviewWebView() {
  std::erase(sharingViews(), view_);
  pieces_.reset();
  alive_.reset();
  g_cancellable_cancel(cancellable_.get());
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  endPageRequests(view_);
  g_signal_handlers_disconnect_by_data(view_, this);
  GListModel* controllers = gtk_widget_observe_controllers(widget());
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    auto* controller = g_list_model_get_item(controllers, i);
    g_signal_handlers_disconnect_by_data(controller, this);
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  g_object_unref(view_);
}

void PreviewWebView::setZoom(double zoom) {
  const double old = webkit_web_view_get_zoom_level(view_);
  if (zoom == old) return;
  // The page reflows at the new size; the text at the top of the view (or under the
  // pointer) is noted before and brought back after. The scripts and the zoom reach the
  // page in the order they are sent.
  const bool keepPlace = pageLoaded_ && old > 0;
  if (keepPlace) {
    evaluate(zoomAnchor_ ? zoomPlaceScript(zoomAnchor_->x / old, zoomAnchor_->y / old) : zoomPlaceScript(-1, 0));
  }
  webkit_web_view_set_zoom_level(view_, zoom);
  if (keepPlace) evaluate(zoomRestoreScript(old / zoom));
}

std::optional<PreviewWebView::ZoomAnchor> PreviewWebView::gestureCentre(GtkGesture* gesture) {
  double x = 0;
  double y = 0;
  if (!gtk_gesture_get_bounding_box_center(gesture, &x, &y)) return std::nullopt;
  return ZoomAnchor{x, y};
}


void PreviewWebView::loadPage(const std::string& html, const std::optional<std::string>& baseURL) {
  if (baseURL) baseURL_ = baseURL;
  placeKept_.reset();
  startLoad(html);
}

void PreviewWebView::loadPageAt(const std::string& html, const std::optional<std::string>& baseURL, double scrollY) {
  pendingScrollY_ = scrollY;
  loadPage(html, baseURL);
}

void PreviewWebView::reloadKeepingScroll(std::string html, const std::optional<std::string>& baseURL) {
  if (baseURL) baseURL_ = baseURL;
  keepPlaceThen([this, html = std::move(html)](std::optional<double> place) {
    pendingScrollY_ = place;
    placeKept_ = place;
    startLoad(html);
  });
}

void PreviewWebView::loadPieces(const md::Markdown& document, const std::string& title, const std::string& baseURL,
                                bool keepPlace, std::optional<double> place) {
  baseURL_ = baseURL;
  auto load = [this, document, title](std::optional<double> place) {
    placeKept_ = place;
    // A place in a piece goes with the page, which scrolls there as it arrives; an offset
    // (the page shown was whole) is scrolled to once it has loaded.
    const bool inPiece = place && *place >= kPartPlaces;
    pendingScrollY_ = inPiece ? std::nullopt : place;
    GInputStream* page = pieces_->begin(document, title, inPiece ? place : std::nullopt);
    startStreamedLoad(page);
    g_object_unref(page);
  };
  if (keepPlace) {
    keepPlaceThen(std::move(load));
  } else {
    load(place);
  }
}

void PreviewWebView::keepPlaceThen(std::function<void(std::optional<double>)> load) {
  newestLoad_ = std::move(load);
  // The place being read will go with the newest page.
  if (readingScroll_) return;
  // A page is still loading and has not been scrolled yet: the place it goes to stands (the
  // page shown now is the new, unscrolled one).
  if (!pageLoaded_) {
    std::exchange(newestLoad_, {})(placeKept_);
    return;
  }
  // Read where the reader is now; load the new page once that is known.
  readingScroll_ = true;
  evaluate(kScrollPositionScript, [this](bool, const std::string&, std::optional<double> y) {
    readingScroll_ = false;
    if (newestLoad_) std::exchange(newestLoad_, {})(y);
  });
}

void PreviewWebView::warmUp() {
  if (pageLoaded_ || loadStarted_ != 0) return;  // a page is loading or shown already
  warmingUp_ = true;
  webkit_web_view_load_html(view_, "<!DOCTYPE html><html></html>", nullptr);
}

void PreviewWebView::beginLoad() {
  warmingUp_ = false;
  pageLoaded_ = false;
  lastLoadFailed_ = false;
  loadStarted_ = g_get_monotonic_time();
  // The pictures of the page shown until now are no longer wanted.
  const std::shared_ptr<PageRequests> requests = beginPageRequests(view_, readableFolders_);
  requests->onRefusedOutside = [this](const std::string& path) {
    if (onFileOutside) onFileOutside(path);
  };
  requests->remotePictures = remotePictures_;
  requests->onBlockedRemote = [this] {
    if (onRemotePictureBlocked) onRemotePictureBlocked();
  };
}

void PreviewWebView::forgetLoadedPictures(std::function<void()> then) {
  WebKitWebsiteDataManager* data = webkit_network_session_get_website_data_manager(webkit_web_view_get_network_session(view_));
  struct Pending {
    std::weak_ptr<bool> alive;
    std::function<void()> then;
  };
  webkit_website_data_manager_clear(data, WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr,
                                    +[](GObject* source, GAsyncResult* result, gpointer data) {
                                      std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                                      webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                                               nullptr);
                                      if (pending->alive.lock()) pending->then();
                                    },
                                    new Pending{alive_, std::move(then)});
}

std::set<std::string> PreviewWebView::blockedRemotePictures() const {
  const std::shared_ptr<PageRequests> requests = pageRequestsOf(view_);
  return requests ? requests->blockedRemote : std::set<std::string>();
}

void PreviewWebView::startLoad(const std::string& html) {
  pieces_->end();
  beginLoad();
  webkit_web_view_load_html(view_, html.c_str(), baseURL_ ? baseURL_->c_str() : nullptr);
}

void PreviewWebView::startStreamedLoad(GInputStream* page) {
  beginLoad();
  // The view asks our scheme for the document's own address, and gets the page as it is
  // written.
  offerPage(view_, *baseURL_, page);
  webkit_web_view_load_uri(view_, baseURL_->c_str());
}

void PreviewWebView::handlePiecesMessage(const std::string& message) {
  if (message == "painted") {
    if (firstTextMilliseconds_ >= 0) return;
    firstTextMilliseconds_ = millisecondsSinceProcessStart();
    if (onFirstText) onFirstText();
    return;
  }
  pieces_->handle(message);
}

void PreviewWebView::whenPageLoaded(std::function<void()> task) {
  if (pageLoaded_) {
    task();
  } else {
    loadWaiters_.push_back(std::move(task));
  }
}

void PreviewWebView::whenPageLoadedWithin(int milliseconds, std::function<void(std::size_t abandoned)> task) {
  if (pageLoaded_) {
    task(0);
    return;
  }
  // Whichever comes first: the end of loading, or the deadline, which fails the requests
  // still open so that the page ends at once without them.
  struct Wait {
    std::function<void(std::size_t)> task;
    std::size_t abandoned = 0;
    guint timer = 0;
  };
  auto wait = std::make_shared<Wait>();
  wait->task = std::move(task);
  struct Deadline {
    std::weak_ptr<Wait> wait;
    std::weak_ptr<bool> alive;
    PreviewWebView* view;
  };
  wait->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(milliseconds),
      [](gpointer data) {
        auto& deadline = *static_cast<Deadline*>(data);
        auto pending = deadline.wait.lock();
        if (!pending || deadline.alive.expired()) return G_SOURCE_REMOVE;
        pending->timer = 0;
        if (auto requests = pageRequestsOf(deadline.view->view_)) pending->abandoned += requests->abandon();
        return G_SOURCE_REMOVE;
      },
      new Deadline{wait, alive_, this}, [](gpointer data) { delete static_cast<Deadline*>(data); });
  loadWaiters_.push_back([wait] {
    if (wait->timer != 0) g_source_remove(wait->timer);
    wait->timer = 0;
    wait->task(wait->abandoned);
  });
}

void PreviewWebView::markLoaded() {
  pageLoaded_ = true;
  lastLoadMilliseconds_ = static_cast<double>(g_get_monotonic_time() - loadStarted_) / 1000.0;
  if (onPageShown) onPageShown();
  std::vector<std::function<void()>> waiters;
  waiters.swap(loadWaiters_);
  for (auto& task : waiters) task();
}

void PreviewWebView::evaluate(const std::string& script, ScriptResult done) {
  auto* evaluation = new Evaluation{std::move(done)};
  // In the reader's own world: names the page defines (an element named getElementById)
  // cannot stand in for what the script uses.
  webkit_web_view_evaluate_javascript(
      view_, script.c_str(), -1, kReaderScriptWorld, nullptr, cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer userData) {
        std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(userData));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error != nullptr) g_error_free(error);
        if (cancelled) return;  // the view is gone
        if (!evaluation->done) {
          if (value != nullptr) g_object_unref(value);
          return;
        }
        if (value == nullptr) {
          evaluation->done(false, {}, std::nullopt);
          return;
        }
        std::optional<double> number;
        if (jsc_value_is_number(value)) number = jsc_value_to_double(value);
        char* text = jsc_value_to_string(value);
        std::string string = text != nullptr ? text : "";
        g_free(text);
        g_object_unref(value);
        evaluation->done(true, string, number);
      },
      evaluation);
}

gboolean PreviewWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer userData) {
  auto* self = static_cast<PreviewWebView*>(userData);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  NavigationKind kind = kindOf(webkit_navigation_action_get_navigation_type(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A link that asks for a new window goes to one of the reader's; no view is ever made.
    webkit_policy_decision_ignore(decision);
    if (kind == NavigationKind::LinkActivated && uri != nullptr && self->onOpenLink) self->onOpenLink(uri, true);
    return TRUE;
  }
  NavigationAction request;
  if (uri != nullptr && *uri != '\0') request.url = uri;
  // WebKitGTK does not tell which frame a navigation targets; every one is judged as the
  // main frame's.
  request.targetsSubframe = false;
  request.kind = kind;
  NavigationDecision verdict = decideNavigation(request, self->baseURL_);
  // A link to a place in the same page: the reader goes there itself (in a page shown a piece
  // at a time the place's piece may be empty, and is filled first), once it has read where the
  // reader was, for Back; WebKit would have moved before that answer came.
  if (verdict.allow && kind == NavigationKind::LinkActivated && request.url && self->baseURL_ &&
      (self->pieces_->shown() || self->onAnchorJump) &&
      urlWithoutFragment(*request.url) == urlWithoutFragment(*self->baseURL_)) {
    const std::size_t hash = request.url->find('#');
    if (hash != std::string::npos && hash + 1 < request.url->size()) {
      webkit_policy_decision_ignore(decision);
      char* decoded = g_uri_unescape_string(request.url->c_str() + hash + 1, nullptr);
      const std::string id = decoded != nullptr ? decoded : request.url->substr(hash + 1);
      g_free(decoded);
      self->evaluate(kScrollPositionScript, [self, id](bool, const std::string&, std::optional<double> y) {
        if (self->onAnchorJump) self->onAnchorJump(y.value_or(0));
        self->pieces_->revealAnchor(id);
      });
      return TRUE;
    }
  }
  if (verdict.allow) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
    // The middle button or Ctrl asks for a new window.
    const bool newWindow = webkit_navigation_action_get_mouse_button(action) == GDK_BUTTON_MIDDLE ||
                           (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK) != 0;
    if (verdict.openLink && self->onOpenLink) self->onOpenLink(*request.url, newWindow);
  }
  return TRUE;
}

void PreviewWebView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer userData) {
  auto* self = static_cast<PreviewWebView*>(userData);
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (self->warmingUp_) {
    self->warmingUp_ = false;  // the empty page: nobody waits for it
    return;
  }
  if (self->skipNextFinish_) {
    self->skipNextFinish_ = false;
    return;
  }
  if (self->lastLoadFailed_) {
    // A failed load counts as finished; the scroll position waits for the next success.
    self->lastLoadFailed_ = false;
    self->markLoaded();
    return;
  }
  if (self->pendingScrollY_ && *self->pendingScrollY_ > 0) {
    self->evaluate(scrollToScript(*self->pendingScrollY_));
  }
  self->pendingScrollY_.reset();
  self->placeKept_.reset();
  self->markLoaded();
}

gboolean PreviewWebView::onLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError* error,
                                      gpointer userData) {
  auto* self = static_cast<PreviewWebView*>(userData);
  // A load replaced by the next one is not the end of loading: the next one is on its way.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    self->skipNextFinish_ = true;
    return TRUE;
  }
  self->lastLoadFailed_ = true;
  return TRUE;  // no error page: failures stay silent
}

GtkWidget* PreviewWebView::onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

namespace {

// The Markdown files of a dropped file list, in its order.
std::vector<std::string> markdownFilesOf(const GValue* value) {
  std::vector<std::string> paths;
  if (value == nullptr || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return paths;
  GSList* files = gdk_file_list_get_files(static_cast<GdkFileList*>(g_value_get_boxed(value)));
  for (GSList* item = files; item != nullptr; item = item->next) {
    char* path = g_file_get_path(G_FILE(item->data));
    if (path != nullptr && isMarkdownFile(path)) paths.emplace_back(path);
    g_free(path);
  }
  g_slist_free(files);
  return paths;
}

}  // namespace

GdkDragAction PreviewWebView::onDragMotion(GtkDropTarget* target, double, double, gpointer) {
  const GValue* value = gtk_drop_target_get_value(target);
  // Until the list has arrived nothing is known; after, only Markdown files are welcome.
  if (value == nullptr) return GDK_ACTION_COPY;
  return markdownFilesOf(value).empty() ? GdkDragAction(0) : GDK_ACTION_COPY;
}

gboolean PreviewWebView::onDrop(GtkDropTarget*, const GValue* value, double, double, gpointer userData) {
  auto* self = static_cast<PreviewWebView*>(userData);
  const std::vector<std::string> paths = markdownFilesOf(value);
  if (paths.empty()) return FALSE;
  if (self->onOpenFiles) self->onOpenFiles(paths);
  return TRUE;
}

}  // namespace wren

#pragma once
// The preview: a WebKit view with page scripts off, our wren-file scheme, the navigation
// policy, load tracking (whenPageLoaded) and the scroll position kept across reloads.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/GObjectPtr.h"
#include "app/window/PageRequests.h"
#include "app/window/PreviewContextMenu.h"
#include "markdown/Model.h"

namespace wren {

class PreviewPieces;

// How long printing and PDF wait for pictures still on their way before going on without.
inline constexpr int kPictureWaitMilliseconds = 5000;

class PreviewWebView {
 public:
  using ScriptResult = std::function<void(bool ok, const std::string& value, std::optional<double> number)>;

  // Views share one web content process, unless one is made for a job that loads a whole
  // long page (printing), whose process then ends with it.
  enum class Process { Shared, Own };
  explicit PreviewWebView(double zoom, Process process = Process::Shared);
  ~PreviewWebView();
  PreviewWebView(const PreviewWebView&) = delete;
  PreviewWebView& operator=(const PreviewWebView&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(view_); }
  WebKitWebView* view() const { return view_; }

  // Loads a page; relative references resolve against the base URL (about:blank without).
  void loadPage(const std::string& html, const std::optional<std::string>& baseURL);
  // Loads a page scrolled to this offset once it has loaded.
  void loadPageAt(const std::string& html, const std::optional<std::string>& baseURL, double scrollY);
  // Loads a page at the scroll offset of the page shown now; while an earlier reload is
  // still on its way, at the offset that reload keeps.
  void reloadKeepingScroll(std::string html, const std::optional<std::string>& baseURL);

  // Loads a document's page a piece at a time (app/core/PagePieces.h) under the base URL,
  // the document's own address. A reload keeps the place of the page shown.
  // Without keepPlace, the new page goes to `place` (kScrollPositionScript's number) if given.
  void loadPieces(const md::Markdown& document, const std::string& title, const std::string& baseURL, bool keepPlace,
                  std::optional<double> place = std::nullopt);
  PreviewPieces& pieces() { return *pieces_; }

  // Starts the web content process with an empty page, while the real page is still being
  // built; the first loadPage replaces it. Nothing waits for this page.
  void warmUp();

  // Runs the task now if the page has loaded, else once the current load ends.
  void whenPageLoaded(std::function<void()> task);
  // The same, but waits at most `milliseconds`: then what the page still loads (pictures
  // that have not arrived) is failed, and the task learns how many requests that was.
  void whenPageLoadedWithin(int milliseconds, std::function<void(std::size_t abandoned)> task);
  // The folders the page's local files may come from (real paths), for the pages loaded
  // from now on.
  void setReadableFolders(std::vector<std::string> folders) { readableFolders_ = std::move(folders); }
  // Whether the pages loaded from now on fetch their remote pictures.
  void setRemotePictures(RemotePictures remote) { remotePictures_ = remote; }
  // Empties the web view's memory of the pictures it has shown, which a page loaded again
  // would take from there without asking the schemes; then runs `then` (not after the view
  // is gone).
  void forgetLoadedPictures(std::function<void()> then);
  // A remote picture the page asked for and did not get, once per page and address.
  std::function<void()> onRemotePictureBlocked;
  // The addresses of the remote pictures the page shown did not get.
  std::set<std::string> blockedRemotePictures() const;
  // A file the page asked for that lies outside those folders, once per page and file.
  std::function<void(const std::string& path)> onFileOutside;
  bool pageLoaded() const { return pageLoaded_; }
  const std::optional<std::string>& baseURL() const { return baseURL_; }

  // Evaluates a script in the page; the result comes on the main thread, never after the
  // view is gone.
  void evaluate(const std::string& script, ScriptResult done = {});

  // Sets the page zoom, keeping the text at the top of the view where it is (or the text
  // under the pointer, during a Ctrl+wheel or pinch zoom).
  void setZoom(double zoom);
  // How long the last finished load took, from the call to the end of loading.
  double lastLoadMilliseconds() const { return lastLoadMilliseconds_; }
  // When the first page's first text was on screen, after the process started; less than 0
  // before.
  double firstTextMilliseconds() const { return firstTextMilliseconds_; }

  // A link that leaves the page; `newWindow` for a middle click, Ctrl+click or a link that
  // asks for a new window.
  std::function<void(const std::string& url, bool newWindow)> onOpenLink;
  // The Markdown files of a drop, in the order given; a drop without any is refused.
  std::function<void(const std::vector<std::string>& paths)> onOpenFiles;
  // A link to a place in the same page was clicked: the page's scroll place before the jump.
  std::function<void(double scrollY)> onAnchorJump;
  // Ctrl + mouse wheel: steps to zoom in (positive) or out.
  std::function<void(double steps)> onZoomSteps;
  // The page scrolled to another section: the id of its heading ("" above the first).
  std::function<void(const std::string& id)> onHeadingInView;
  // The reader stopped scrolling the page shown (kReadingPlaceMessage's text).
  std::function<void(const std::string& place)> onReadingPlace;
  // Each page loaded (before those waiting for it): the window fills in what it draws later.
  std::function<void()> onPageShown;
  // A touchpad pinch: the scale since it began, and whether it has ended.
  std::function<void(double scale, bool ended)> onPinch;
  // The web content process of the page ended (it crashed, or ran out of memory): the page
  // is gone and wants loading again.
  std::function<void()> onPageLost;
  // The address of the heading with this id, for "Copy Link to Heading"; none when the
  // document has no address of its own to give.
  std::function<std::optional<std::string>(const std::string& id)> headingLink;
  // What the last context menu offered to copy, by label, with the text each copies.
  const std::vector<std::pair<std::string, std::string>>& lastCopyItems() const { return lastCopyItems_; }
  // The page scrolled: the element at the top of the view, as kBlockAtTopMessage tells.
  std::function<void(long piece, std::size_t element, double fraction)> onBlockAtTop;
  // The first page's first text is on screen (firstTextMilliseconds).
  std::function<void()> onFirstText;

 private:
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static gboolean onDrop(GtkDropTarget*, const GValue*, double, double, gpointer);
  static GdkDragAction onDragMotion(GtkDropTarget*, double, double, gpointer);
  // A point of the view, in its own pixels.
  struct ZoomAnchor {
    double x = 0;
    double y = 0;
  };
  static std::optional<ZoomAnchor> gestureCentre(GtkGesture* gesture);
  void installZoomGestures();
  // What every load begins with: the state of the page before, and its requests, reset.
  void beginLoad();
  void startLoad(const std::string& html);
  void startStreamedLoad(GInputStream* page);
  // Reads the place of the page shown, then runs `load` with it; while an earlier reload
  // is still reading or loading, the place it keeps stands.
  void keepPlaceThen(std::function<void(std::optional<double> place)> load);
  void markLoaded();
  void handlePiecesMessage(const std::string& message);

  WebKitWebView* view_;  // owned by the widget tree once packed; we keep a reference
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // timers hold it weakly
  std::vector<std::string> readableFolders_;
  RemotePictures remotePictures_ = RemotePictures::Load;
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<WebKitUserContentManager> content_;  // the reader's own scripts and their messages
  std::optional<std::string> baseURL_;
  std::optional<double> pendingScrollY_;
  std::optional<double> placeKept_;  // where the page loading now goes
  bool readingScroll_ = false;       // the place of the page shown is being read
  std::function<void(std::optional<double>)> newestLoad_;  // what loads once the place is known
  std::unique_ptr<PreviewPieces> pieces_;
  double firstTextMilliseconds_ = -1;
  bool pageLoaded_ = false;
  bool lastLoadFailed_ = false;
  bool skipNextFinish_ = false;  // the finish of a load that a newer load replaced
  bool warmingUp_ = false;       // the empty page of warmUp is the current load
  std::vector<std::function<void()>> loadWaiters_;
  gint64 loadStarted_ = 0;
  double wheelSteps_ = 0;  // of a smooth scroll, not yet a whole step
  std::optional<ZoomAnchor> zoomAnchor_;  // while a wheel or pinch zoom is being applied
  std::optional<ZoomAnchor> pointer_;     // while the pointer is over the view
  double lastLoadMilliseconds_ = 0;
  std::optional<ContextTarget> contextTarget_;  // what the right click in progress is over
  std::vector<std::pair<std::string, std::string>> lastCopyItems_;
};

}  // namespace wren

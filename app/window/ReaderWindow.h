#pragma once
// The window of one document: the header bar (with the find bar below it when finding)
// above a split pane with the (initially hidden) Markdown source on the left and the
// preview on the right. Short notices show as toasts at the bottom.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>

#include "app/core/DocumentController.h"
#include "app/core/DocumentHistory.h"
#include "app/core/ReadingPlaces.h"
#include "app/window/ExportDialog.h"
#include "app/window/FilesPanel.h"
#include "app/window/FolderSearchPanel.h"
#include "app/window/LinkOpener.h"
#include "app/window/OutlinePanel.h"
#include "app/window/PdfFinishing.h"
#include "app/window/PageRenderJobs.h"
#include "app/window/PictureNotice.h"
#include "app/window/RemotePicturesBar.h"
#include "app/window/PreviewFind.h"
#include "app/window/PreviewWebView.h"
#include "app/window/ReaderHeaderBar.h"
#include "app/window/ReadingKeys.h"
#include "app/core/Settings.h"
#include "app/core/SourceSync.h"
#include "app/window/SourcePane.h"
#include "app/window/WholePage.h"

namespace wren {

class ReaderWindow;

// What every reader window shares with the application.
struct ReaderServices {
  DocumentController* controller = nullptr;
  Settings* settings = nullptr;
  // The main menu every window's menu button opens.
  GMenuModel* primaryMenu = nullptr;
  // Where links that leave the page go.
  SystemLauncher launcher = SystemLauncher::desktop();
  // The zoom of every window: limited, applied at once to all of them, and (when asked to)
  // remembered; a pinch remembers only its end.
  std::function<void(double zoom, bool remember)> setZoom;
  // The header bar items of every window; nothing restores the defaults.
  std::function<void(const std::optional<std::vector<std::string>>& items)> setHeaderBarItems;
  // The outline of every window that has one, and of windows opened later.
  std::function<void(bool shown)> setOutlineShown;
  // Light or dark, for every window, remembered.
  std::function<void(StylePreference style)> setStyle;
  // Remote pictures: the choice, remembered; and every window showing its pages again as
  // the setting and its allowed folders now say.
  std::function<void(RemotePicturesChoice choice)> setRemotePictures;
  std::function<void()> applyRemotePictures;
  // Makes the folder of the user's style sheet (and the sheet) and shows it in the file manager.
  std::function<void()> openStyleSheetFolder;
  // Folders outside a project whose files its documents may show and export, as the user
  // allowed them from the picture notice, by project folder; for this run of the reader.
  std::map<std::string, std::vector<std::string>> allowedFolders;
  // Where each document was left, kept between runs; none in a run that keeps nothing.
  ReadingPlaces* places = nullptr;
};

class ReaderWindow final : public DocumentView {
 public:
  ReaderWindow(GtkApplication* application, ReaderDocument& document, ReaderServices& services);
  ~ReaderWindow() override;

  // The reader window behind a GTK window, if it is one.
  static ReaderWindow* fromWindow(GtkWindow* window);

  void reload(bool initial) override;
  void present() override;
  void showReadProblem(const std::optional<std::string>& message) override;

  bool isMarkdownVisible() const;
  // The zoom every window has: the page and the source font follow it; Zoom In and Zoom
  // Out are enabled while it is inside the limits.
  void applyZoom(double zoom);
  // Zoom In and Zoom Out: the stored zoom times the factor, for every window.
  void zoomBy(double factor);
  void applyHeaderBarItems(const std::vector<std::string>& items);

  // Find (ReaderWindowFind.cpp): in the source pane when it has the focus, else in the page.
  void find();
  void findNext();
  void findPrevious();
  void useSelectionForFind();
  PreviewFind& previewFind() { return previewFind_; }

  // Documents shown in this window (ReaderWindowNavigation.cpp). showFile shows another file
  // here, at the anchor given, as a new step of the history; a file open in another window
  // brings that window forward instead. Back and Forward return to where each was scrolled.
  void showFile(const std::string& path, const std::string& anchor = "", std::function<void()> then = {});
  void goBack();
  void goForward();
  const DocumentHistory& history() const { return history_; }
  // Where the reader last stopped in the page shown, as the page told (none before a scroll).
  const std::optional<ReadingPlace>& readingPlace() const { return readingPlace_; }
  // The files panel: shown by default for a document in a repository with two Markdown
  // documents or more, else once asked for; the user's choice is remembered.
  bool isFilesPanelVisible() const;
  void toggleFilesPanel();
  void showFilesPanel(bool shown);
  FilesPanel& files() { return files_; }
  // Search in the folder: the side panel shows the search, its field focused. A match
  // chosen shows its document here with the find bar holding the text.
  void searchFolder();
  FolderSearchPanel& folderSearch() { return search_; }
  // When the window was first shown, after the process started (-1 before).
  double shownMilliseconds() const { return shownMs_.value_or(-1); }
  bool isFolderSearchVisible() const;

  // The outline (ReaderWindowOutline.cpp): shown only for documents with two headings or
  // more; its state and width are the user's, for every window.
  bool isOutlineVisible() const;
  void toggleOutline();
  // Shows or hides the outline (nothing shows it for a document without one).
  void showOutline(bool shown);
  // Scrolls the page (and the source, when shown) to the heading.
  void goTo(const OutlineEntry& heading);
  // Once the page has loaded, scrolls it to the element with this id (a link from another
  // document named it), opening the closed `details` around it.
  void goToAnchor(const std::string& id);
  // The Go to Heading popover; nothing for a document without an outline.
  GtkPopover* goToHeading();
  OutlinePanel& outline() { return outline_; }
  // Runs the task once the outline has drawn its first frame (at once when it is hidden or
  // has), and when that was, after the process started.
  void whenOutlineDrawn(std::function<void()> task);
  double outlineFirstFrameMilliseconds() const { return outlineFirstFrame_.value_or(-1); }
  // The source pane is shown and has the keyboard focus (its text or its find bar).
  bool sourceHasFocus() const;
  ReaderHeaderBar& header() { return header_; }
  // Whether the find bar below the header bar is open.
  bool isFindBarShown() const { return gtk_search_bar_get_search_mode(header_.findBar); }

  // A short notice at the bottom of the window, with a button when `action` is given
  // (a detailed "win." action); the last one's text, for tests.
  void showNotice(const std::string& text, const char* button = nullptr, const char* action = nullptr,
                  GVariant* target = nullptr);
  const std::string& lastNotice() const { return lastNotice_; }
  std::size_t noticesShown() const { return noticesShown_; }

  // Whether the notice that the file cannot be read is up.
  bool readProblemShown() const { return readProblem_.has_value() && gtk_info_bar_get_revealed(problemBar_); }
  // The notice above the page (the file cannot be read now, is empty, is not text), or "".
  std::string noticeText() const;
  void toggleMarkdown();
  void whenPageLoaded(std::function<void()> task) { preview_.whenPageLoaded(std::move(task)); }

  // Printing (ReaderWindowPrint.cpp): the print dialog, page setup, which this window keeps
  // while it is open, and the page printed into a PDF file once it has loaded.
  void print();
  void runPageSetup();
  void writePDF(const std::string& path, std::function<void(bool written)> done);
  // Exports (ReaderWindowExport.cpp). Each writes the whole file or leaves the destination
  // as it was; `done` is called only while the window exists.
  void writeWord(const std::string& path, std::function<void(bool written)> done);
  void writeRTF(const std::string& path, std::function<void(bool written)> done);
  // The folders the page and the exports may read local files from: the document's project
  // and what the user allowed for it.
  std::vector<std::string> readableFolders() const;
  PictureNotice& pictureNotice() { return pictureNotice_; }
  // Remote pictures (ReaderWindowRemotePictures.cpp): whether this document's page, print and
  // exports load them, as the setting, the allowed folders and "Load Pictures" say; the bar
  // that offers them under Ask. applyRemotePictures shows the page again when that changed.
  bool loadsRemotePictures() const;
  void applyRemotePictures();
  RemotePicturesBar& remotePicturesBar() { return remotePicturesBar_; }
  // The save dialog, then exportTo.
  void exportAs(const ExportFormat& format);
  // Writes the export; an alert on the window when it cannot.
  void exportTo(const ExportFormat& format, const std::string& path);

  GtkWindow* window() const { return window_; }
  ReaderDocument& document() const { return *document_; }
  PreviewWebView& preview() { return preview_; }
  SourcePane& source() { return source_; }
  GtkPaned* split() const { return split_; }
  // How long the last reload took to render the page, and the source pane to be filled.
  double lastRenderMilliseconds() const { return lastRenderMilliseconds_; }
  // Runs the task once the page shown has every diagram drawn (at once when it has).
  void whenPageDiagramsDrawn(std::function<void()> task);
  double lastSourceMilliseconds() const { return lastSourceMilliseconds_; }

 private:
  void buildLayout();
  void installActions();
  void openLink(const std::string& url, bool newWindow);
  void showTitle();
  void buildFilesPanel();
  void updateFilesPanel();
  void updateHistoryActions();
  // Reads the scroll offset of the page, then runs `then` with it (0 when unknown).
  void withScrollOffset(std::function<void(double)> then);
  // Shows `path` here; whether it is shown (another window's file or an unreadable one is not).
  // Without a place to scroll to, `restorePlace` goes to where the document was left.
  bool takeOver(const std::string& path, std::optional<double> scrollY, bool restorePlace = false);
  // The place remembered for each document (ReaderWindowPlace.cpp): followed as the reader
  // scrolls, kept when the window closes or shows another document, gone back to when the
  // document is shown again.
  void followReadingPlace();
  void rememberReadingPlace();
  void goToRememberedPlace();
  // Once the page that just began loading has loaded, the heading of the place remembered.
  void revealRememberedHeading();
  void step(bool back);
  void showMatch(const std::string& path, const std::string& query);
  // Runs `task` with a view holding the whole page, loaded: the preview's, or for a page
  // shown a piece at a time a whole one laid out unseen.
  void withPrintablePage(std::function<void(WebKitWebView* view)> task);
  void printLoadedPage(WebKitWebView* view);
  void copySelection();
  void selectAll();
  void findBarClosed();
  void rememberSize();
  void fillSourcePane();
  void updateNotice();
  GtkPageSetup* pageSetup();
  // What a PDF of this document is finished with.
  PdfFinishing pdfFinishing() const;
  void buildOutline();
  bool outlineAvailable() const;
  void updateOutline();
  RemotePictures remotePicturesOfPage() const {
    return loadsRemotePictures() ? RemotePictures::Load : RemotePictures::Never;
  }
  void setUpRemotePictures();
  // The exports once the document's diagrams are drawn.
  void writeWordNow(const std::string& path, std::function<void(bool written)> done);
  void writeRTFNow(const std::string& path, std::function<void(bool written)> done);
  // Draws the diagrams the page shown still waits for, filling each in as it is done.
  void drawDiagrams();
  void rememberOutlineWidth();
  void noteOutlineFirstFrame();
  // Reading keys (ReaderWindowReading.cpp): whether the command took the key.
  void installReadingKeys();
  void installHeadingLinks();
  bool runReadingCommand(ReadingCommand command);
  // Scrolls to the heading after (or before) the one at the top of the view.
  void goToNeighbourHeading(bool next);
  // The source and the page scrolled together (ReaderWindowSourceSync.cpp).
  bool scrollsTogether();
  void installSourceSync();
  // Both sides were just placed together: neither follows the other for a moment.
  void holdScrollFollowing();
  void removeSourceSync();
  const BlockPlaces& blockPlacesOfDocument();
  void pageScrolled(long piece, std::size_t element, double fraction);
  void sourceScrolled();
  void pageFollowSource();

  ReaderDocument* document_;  // changes as the window goes from document to document
  ReaderServices& services_;
  GtkWindow* window_;  // owned by GTK (the application's window list); destroyed by us
  PreviewWebView preview_;
  SourcePane source_;
  GtkPaned* split_ = nullptr;       // the source pane and the page
  GtkPaned* outerSplit_ = nullptr;  // the outline and the rest
  OutlinePanel outline_;
  GtkPaned* filesSplit_ = nullptr;  // the files panel and the rest
  GtkStack* side_ = nullptr;  // the files panel or the folder search
  FilesPanel files_;
  FolderSearchPanel search_;
  std::optional<double> pendingScroll_;  // where the next initial load scrolls to
  std::optional<ReadingPlace> readingPlace_;  // where the reader last stopped in the page shown
  bool restorePlace_ = true;  // the next initial load goes to the place remembered
  std::optional<ReadingPlace> headingToReveal_;  // its heading, once the page has loaded
  unsigned placeRequests_ = 0;  // a jump to an anchor cancels going to the place remembered
  std::optional<double> shownMs_;
  std::optional<double> outlineFirstFrame_;
  std::vector<std::function<void()>> outlineWaiters_;
  std::string headingInView_;
  BlockPlaces blockPlaces_;                  // of the document shown,
  const md::Block* blockPlacesOf_ = nullptr;  // whose blocks these are
  gint64 pageFollowsUntil_ = 0;    // the page was moved to follow the source: it does not lead till then
  gint64 sourceFollowsUntil_ = 0;  // the same for the source
  guint sourceSettle_ = 0;         // the wait for the source to stop before the page follows  // as the page last told ("" above the first heading)
  ReaderHeaderBar header_;
  PreviewFind previewFind_;  // after the header bar, whose find field it uses
  DocumentHistory history_;
  AdwToastOverlay* toasts_ = nullptr;
  std::string lastNotice_;
  std::size_t noticesShown_ = 0;
  GtkInfoBar* problemBar_ = nullptr;  // the notice above the page
  GtkLabel* problemLabel_ = nullptr;
  std::optional<std::string> readProblem_;  // why the file cannot be read at the moment
  PictureNotice pictureNotice_;
  RemotePicturesBar remotePicturesBar_;
  std::optional<std::string> remotePicturesAllowedFor_;  // "Load Pictures": this document, while shown here
  bool pageLoadsRemotePictures_ = true;  // what the page shown was loaded with
  std::optional<double> pinchStartZoom_;  // the zoom when the pinch under way began
  GObjectPtr<GtkPageSetup> pageSetup_;        // this document's page setup, once made
  GObjectPtr<GtkPrintSettings> printSettings_;  // what the print dialog last chose
  std::unique_ptr<WholePage> wholePage_;  // the last page laid out whole for printing
  double lastRenderMilliseconds_ = 0;
  std::uint64_t diagramPage_ = 0;  // the page whose diagrams are being drawn
  std::size_t diagramsWaiting_ = 0;  // drawings the page shown still waits for
  std::vector<std::function<void()>> diagramWaiters_;
  PageRenderJobs renderJobs_;  // after what its pages' hand-over uses, so it goes first
  double lastSourceMilliseconds_ = 0;
  bool sourceStale_ = true;  // the source pane does not show the current text yet
  // Work that outlives a call (a print run, an export, a dialog) holds this weakly and does
  // nothing once the window is gone.
  std::shared_ptr<ReaderWindow*> self_ = std::make_shared<ReaderWindow*>(this);
};

}  // namespace wren

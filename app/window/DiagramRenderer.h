#pragma once
// Draws ```mermaid diagrams in a hidden web view of their own, one at a time: the only
// place where a script runs on a document's behalf. That view runs the bundled Mermaid
// and nothing else; it has no network (every request refused), no local files, keeps no
// storage, and learns nothing of the document but each diagram's source, which it gets as
// a string argument, never as script text. Its process is shared by every window; one that
// takes too long is stopped, one that dies is started again for the next diagram.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "app/core/GObjectPtr.h"
#include "diagram/Diagram.h"

namespace wren {

// How long one diagram may take before it counts as too large to draw.
inline constexpr int kDiagramTimeLimitMilliseconds = 5000;

class DiagramRenderer {
 public:
  using Done = std::function<void(const Diagram&)>;

  // The one of the process, made on first use (on the main thread).
  static DiagramRenderer& shared();

  // Draws the source in the theme, unless the cache has it; `done` comes on the main thread
  // once the diagram is in the cache. Requests for a diagram on its way share its drawing.
  void draw(const std::string& source, DiagramTheme theme, Done done);

  // Whether the bundled Mermaid was found (else nothing can be drawn and every request
  // fails as too large).
  static bool available();

  // How long one diagram may take before it counts as too large (kDiagramTimeLimitMilliseconds
  // unless a test shortens it to see a diagram run out of time).
  void setTimeLimit(int milliseconds) { timeLimitMilliseconds_ = milliseconds; }
  int timeLimit() const { return timeLimitMilliseconds_; }

  // How many drawing processes were started, and the one running now stopped as a crash
  // would stop it: tests watch the next diagram start a new one.
  int processesStarted() const { return processesStarted_; }
  void stopProcess() {
    if (view_ != nullptr) webkit_web_view_terminate_web_process(view_);
  }

 private:
  struct Job {
    std::string source;
    DiagramTheme theme;
    std::vector<Done> done;
  };

  DiagramRenderer() = default;
  void startView();
  void dropView();
  void startNext();
  void callMermaid();
  void finish(Diagram diagram);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  static void onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);

  std::deque<Job> queue_;
  bool busy_ = false;   // the front job is being drawn
  bool ready_ = false;  // the view has loaded Mermaid
  bool broken_ = false;  // Mermaid would not start: nothing is drawn
  unsigned attempt_ = 0;  // the drawing under way; answers of earlier ones are ignored
  int processesStarted_ = 0;
  int timeLimitMilliseconds_ = kDiagramTimeLimitMilliseconds;
  GtkWindow* host_ = nullptr;  // never shown: lays the view out as in a window
  WebKitWebView* view_ = nullptr;
  GObjectPtr<GCancellable> cancellable_;
  SourceGuard timer_;
};

}  // namespace wren

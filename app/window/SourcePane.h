#pragma once
// The Markdown source beside the preview: a read-only, selectable text view showing the
// document's text coloured by the source highlighter.

#include <gtk/gtk.h>

#include <string>

#include "app/core/GObjectPtr.h"

namespace wren {

class SourcePane {
 public:
  SourcePane();
  ~SourcePane();
  SourcePane(const SourcePane&) = delete;
  SourcePane& operator=(const SourcePane&) = delete;

  // The scrolled window to pack into the split pane.
  GtkWidget* widget() const { return scroller_.get(); }
  GtkTextView* textView() const { return textView_; }

  // Replaces the whole content: the text, highlighted, in a monospaced font of 13 px × zoom.
  void show(const std::string& text, double zoom);

  bool hasFocus() const;

 private:
  void applyFont(double zoom);
  void applyHighlighting(const std::string& text);
  void updatePalette();

  GObjectPtr<GtkWidget> scroller_;
  GtkTextView* textView_;  // owned by scroller_
  GObjectPtr<GtkCssProvider> fontCss_;
  std::string text_;
  double zoom_ = 0;
  SignalGuard themeSignal_;
};

}  // namespace wren

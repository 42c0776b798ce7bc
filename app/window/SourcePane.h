#pragma once
// The Markdown source beside the preview: a read-only, selectable text view showing the
// document's text coloured by the source highlighter.

#include <gtk/gtk.h>

#include <string>

#include "app/core/GObjectPtr.h"
#include "app/window/SourceFindBar.h"

namespace wren {

class SourcePane {
 public:
  SourcePane();
  ~SourcePane();
  SourcePane(const SourcePane&) = delete;
  SourcePane& operator=(const SourcePane&) = delete;

  // The find bar above the scrolled text, to pack into the split pane.
  GtkWidget* widget() const { return column_.get(); }
  GtkTextView* textView() const { return textView_; }
  SourceFindBar& findBar() { return findBar_; }

  // Replaces the whole content: the text, highlighted, in a monospaced font of 13 px × zoom.
  void show(const std::string& text, double zoom);
  // The font size follows the zoom; the text, its colours and the selection stay.
  void setZoom(double zoom) { applyFont(zoom); }
  double zoom() const { return zoom_; }

  // The text view or the find bar has the keyboard focus.
  bool hasFocus() const;

  // Whether the text is too long to colour, which a line above it says.
  bool colouringOff() const { return gtk_widget_get_visible(colouringOff_); }

  // The colours the pane shows: its plain text, a highlighter role's tag ("link",
  // "secondary" …) and its background.
  GdkRGBA plainTextColour() const;
  GdkRGBA roleColour(const char* tag) const;
  GdkRGBA backgroundColour() const;

 private:
  void applyFont(double zoom);
  // False when the text was too long to colour.
  bool applyHighlighting(const std::string& text);
  void updatePalette();

  GObjectPtr<GtkWidget> column_;
  GtkWidget* colouringOff_;  // owned by column_
  GtkWidget* scroller_;      // owned by column_
  GtkTextView* textView_;  // owned by scroller_
  SourceFindBar findBar_;  // its widget is owned by column_
  GObjectPtr<GtkCssProvider> fontCss_;
  std::string text_;
  double zoom_ = 0;
  unsigned appearance_ = 0;  // the subscription to light and dark
};

}  // namespace wren

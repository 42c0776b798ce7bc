// The outline beside the page and Go to Heading: jumping to a heading in the page (and in
// the source when it is shown), the section in view selected as the page scrolls.

#include "app/window/PreviewPieces.h"
#include "app/core/ProcessClock.h"
#include "app/window/GoToHeading.h"
#include "app/window/ReaderWindow.h"

namespace wren {

namespace {

// A document with fewer headings has nothing to find its way through.
constexpr std::size_t kHeadingsForAnOutline = 2;
constexpr int kOutlineDefaultWidth = 240;

}  // namespace

void ReaderWindow::buildOutline() {
  outerSplit_ = GTK_PANED(gtk_paned_new(GTK_ORIENTATION_HORIZONTAL));
  gtk_paned_set_wide_handle(outerSplit_, FALSE);
  gtk_paned_set_start_child(outerSplit_, outline_.widget());
  gtk_paned_set_end_child(outerSplit_, GTK_WIDGET(split_));
  gtk_paned_set_resize_start_child(outerSplit_, FALSE);
  gtk_paned_set_shrink_start_child(outerSplit_, FALSE);
  gtk_paned_set_resize_end_child(outerSplit_, TRUE);
  gtk_paned_set_shrink_end_child(outerSplit_, FALSE);
  gtk_widget_set_size_request(outline_.widget(), 160, -1);
  gtk_paned_set_position(outerSplit_, services_.settings->outlineWidth().value_or(kOutlineDefaultWidth));
  gtk_widget_set_visible(outline_.widget(), FALSE);
  gtk_widget_set_vexpand(GTK_WIDGET(outerSplit_), TRUE);

  outline_.onJump = [this](const OutlineEntry& heading) { goTo(heading); };
  preview_.onHeadingInView = [this](const std::string& id) {
    headingInView_ = id;
    outline_.selectAnchor(id);
  };
}

bool ReaderWindow::outlineAvailable() const { return outline_.entries().size() >= kHeadingsForAnOutline; }

bool ReaderWindow::isOutlineVisible() const { return gtk_widget_get_visible(outline_.widget()); }

void ReaderWindow::updateOutline() {
  outline_.setEntries(outlineOf(document_->markdown()));
  const bool available = outlineAvailable();
  GAction* toggle = g_action_map_lookup_action(G_ACTION_MAP(window_), "toggle-outline");
  GAction* go = g_action_map_lookup_action(G_ACTION_MAP(window_), "go-to-heading");
  if (toggle != nullptr) g_simple_action_set_enabled(G_SIMPLE_ACTION(toggle), available);
  if (go != nullptr) g_simple_action_set_enabled(G_SIMPLE_ACTION(go), available);
  showOutline(available && services_.settings->outlineShown());
}

void ReaderWindow::showOutline(bool shown) {
  if (shown == isOutlineVisible()) return;
  if (!shown) rememberOutlineWidth();
  gtk_widget_set_visible(outline_.widget(), shown);
  if (shown && !outlineFirstFrame_) noteOutlineFirstFrame();
  if (shown) gtk_paned_set_position(outerSplit_, services_.settings->outlineWidth().value_or(kOutlineDefaultWidth));
  GAction* toggle = g_action_map_lookup_action(G_ACTION_MAP(window_), "toggle-outline");
  if (toggle != nullptr) g_simple_action_set_state(G_SIMPLE_ACTION(toggle), g_variant_new_boolean(shown));
}

void ReaderWindow::noteOutlineFirstFrame() {
  // The list draws once the window lays it out: the first paint after it is shown.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(outline_.list());
  if (clock == nullptr) {
    // Not on screen yet: when it is.
    g_signal_connect_swapped(outline_.list(), "map", G_CALLBACK(+[](ReaderWindow* self) {
      g_signal_handlers_disconnect_by_data(self->outline_.list(), self);
      self->noteOutlineFirstFrame();
    }), this);
    return;
  }
  struct Wait {
    ReaderWindow* window;
    std::weak_ptr<ReaderWindow*> alive;
    gulong handler = 0;
  };
  auto* wait = new Wait{this, self_};
  wait->handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* frames, Wait* w) {
    g_signal_handler_disconnect(frames, w->handler);
    std::unique_ptr<Wait> done(w);
    auto alive = done->alive.lock();
    if (!alive || !*alive) return;
    ReaderWindow& self = *done->window;
    self.outlineFirstFrame_ = millisecondsSinceProcessStart();
    auto waiters = std::exchange(self.outlineWaiters_, {});
    for (auto& task : waiters) task();
  }), wait);
  gtk_widget_queue_draw(outline_.list());
}

void ReaderWindow::whenOutlineDrawn(std::function<void()> task) {
  if (!isOutlineVisible() || outlineFirstFrame_) {
    task();
    return;
  }
  outlineWaiters_.push_back(std::move(task));
}

void ReaderWindow::toggleOutline() {
  if (!outlineAvailable()) return;
  const bool shown = !isOutlineVisible();
  showOutline(shown);
  services_.settings->setOutlineShown(shown);
}

void ReaderWindow::rememberOutlineWidth() {
  if (isOutlineVisible()) services_.settings->setOutlineWidth(gtk_paned_get_position(outerSplit_));
}

void ReaderWindow::goTo(const OutlineEntry& heading) {
  // Both sides are placed here: neither follows the other for a moment.
  holdScrollFollowing();
  // In a page shown a piece at a time, the heading's piece is filled first.
  preview_.pieces().revealAnchor(heading.anchor);
  if (isMarkdownVisible() && heading.line) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(source_.textView());
    GtkTextIter line;
    gtk_text_buffer_get_iter_at_line(buffer, &line, *heading.line);
    // A mark, not the iterator: the view scrolls once the lines' heights are known.
    GtkTextMark* mark = gtk_text_buffer_get_mark(buffer, "wren-outline-target");
    if (mark == nullptr) mark = gtk_text_buffer_create_mark(buffer, "wren-outline-target", &line, TRUE);
    else gtk_text_buffer_move_mark(buffer, mark, &line);
    gtk_text_view_scroll_to_mark(source_.textView(), mark, 0, TRUE, 0, 0);
  }
}

GtkPopover* ReaderWindow::goToHeading() {
  if (!outlineAvailable()) return nullptr;
  return showGoToHeading(GTK_WIDGET(header_.title), outline_.entries(), [weak = std::weak_ptr<ReaderWindow*>(self_)](
                                                       const OutlineEntry& heading) {
    if (auto window = weak.lock(); window && *window) (*window)->goTo(heading);
  });
}

}  // namespace wren

/*
 * Builds the picture in two waits on the main loop: first for WebKit's snapshot of the page, then
 * for the window's next paint. One heap-allocated Capture carries the state through both
 * callbacks, and whichever function ends the work takes it back, reports the result and frees it.
 * Without a page the first wait is skipped.
 */
#include "app/window/WindowPicture.h"

#include <memory>
#include <optional>

#include "app/core/GObjectPtr.h"

namespace wren {

namespace {

// Owned by the pending callback, not by a caller. It holds the widgets by reference, as the work
// outlasts the call that began it.
struct Capture {
  GObjectPtr<GtkWidget> window;
  GObjectPtr<WebKitWebView> page;
  GObjectPtr<GtkWidget> popover;
  std::string path;
  std::function<void(bool)> done;
  // Empty when there is no page or its snapshot failed; the picture is then made without it.
  GObjectPtr<GdkTexture> pageTexture;
  gulong handler = 0;
};

// White stands in when the theme does not define the colour.
GdkRGBA windowBackground(GtkWidget* widget) {
  GdkRGBA colour{1, 1, 1, 1};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_lookup_color(gtk_widget_get_style_context(widget), "theme_bg_color", &colour);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return colour;
}

// Where the popover's surface shows, in the window's coordinates: its place beside the
// window's surface, less the margins (shadows) each surface has around its widget.
std::optional<graphene_point_t> popoverOrigin(GtkWidget* window, GtkWidget* popover) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(popover));
  // A popover that is closed by the time of the paint has no place to be drawn, so it is left out
  // and the picture is still saved.
  if (surface == nullptr || !GDK_IS_POPUP(surface) || !gtk_widget_get_mapped(popover)) return std::nullopt;
  double popoverX = 0;
  double popoverY = 0;
  double windowX = 0;
  double windowY = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(popover), &popoverX, &popoverY);
  gtk_native_get_surface_transform(GTK_NATIVE(window), &windowX, &windowY);
  // For example, a popup at x 100 with a margin of 12, in a window with a margin of 20, is drawn
  // at 100 + 12 - 20 = 92.
  return graphene_point_t{static_cast<float>(gdk_popup_get_position_x(GDK_POPUP(surface)) + popoverX - windowX),
                          static_cast<float>(gdk_popup_get_position_y(GDK_POPUP(surface)) + popoverY - windowY)};
}

// After a paint the window's render node is complete; compose and save.
void afterPaint(GdkFrameClock* clock, Capture* capture) {
  GtkWidget* widget = capture->window.get();
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  const graphene_rect_t all = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  const GdkRGBA background = windowBackground(widget);
  // Later layers cover earlier ones, so the order is background, window, page, popover.
  gtk_snapshot_append_color(snapshot, &background, &all);
  gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
  g_object_unref(paintable);
  graphene_rect_t pageArea;
  if (capture->pageTexture &&
      gtk_widget_compute_bounds(GTK_WIDGET(capture->page.get()), widget, &pageArea)) {
    gtk_snapshot_append_texture(snapshot, capture->pageTexture.get(), &pageArea);
  }
  if (capture->popover) {
    if (const auto origin = popoverOrigin(widget, capture->popover.get())) {
      GdkPaintable* menu = gtk_widget_paintable_new(capture->popover.get());
      // The shift to the popover's origin is undone by the restore below.
      gtk_snapshot_save(snapshot);
      gtk_snapshot_translate(snapshot, &*origin);
      gdk_paintable_snapshot(menu, GDK_SNAPSHOT(snapshot), gtk_widget_get_width(capture->popover.get()),
                             gtk_widget_get_height(capture->popover.get()));
      gtk_snapshot_restore(snapshot);
      g_object_unref(menu);
    }
  }
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  // The handler stays connected and the capture alive, so the next paint tries again.
  if (node == nullptr) return;  // nothing drawn yet: the next frame
  // Disconnected before the capture is freed below, or a later paint would use freed memory and
  // report twice.
  g_signal_handler_disconnect(clock, capture->handler);
  // The window's own renderer draws the node, cropped to the widget's area.
  GdkTexture* texture = gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(widget)), node, &all);
  gsk_render_node_unref(node);
  const bool written = texture != nullptr && gdk_texture_save_to_png(texture, capture->path.c_str());
  if (texture != nullptr) g_object_unref(texture);
  // Frees the capture and its references after the callback has returned.
  std::unique_ptr<Capture> finished(capture);
  finished->done(written);
}

void captureAfterPaint(Capture* capture) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(capture->window.get());
  // A widget that is not realized has no frame clock, so no paint would ever come; failure is
  // reported at once.
  if (clock == nullptr) {
    std::unique_ptr<Capture> unmapped(capture);
    unmapped->done(false);
    return;
  }
  capture->handler = g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), capture);
  // An idle window may not paint by itself, so a frame is asked for once the handler is in place.
  gtk_widget_queue_draw(capture->window.get());
}

}  // namespace

// The callback runs once, and can run before this returns if there is neither a page nor a frame
// clock. True means the PNG was saved, even if the page or popover had to be left out.
void saveWindowPicture(GtkWindow* window, WebKitWebView* page, const std::string& path,
                       std::function<void(bool written)> done, GtkPopover* popover) {
  auto* capture = new Capture{GObjectPtr<GtkWidget>::ref(GTK_WIDGET(window)), GObjectPtr<WebKitWebView>::ref(page),
                              GObjectPtr<GtkWidget>::ref(GTK_WIDGET(popover)), path, std::move(done)};
  if (page == nullptr) {
    captureAfterPaint(capture);
    return;
  }
  // The paint is awaited only after this answers, so the page's texture is settled before the
  // layers are put together.
  webkit_web_view_get_snapshot(page, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                               [](GObject* source, GAsyncResult* result, gpointer data) {
                                 auto* c = static_cast<Capture*>(data);
                                 GdkTexture* texture =
                                     webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                                 if (texture != nullptr) c->pageTexture = GObjectPtr<GdkTexture>::adopt(texture);
                                 captureAfterPaint(c);
                               },
                               capture);
}

}  // namespace wren

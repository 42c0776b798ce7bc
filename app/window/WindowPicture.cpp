#include "app/window/WindowPicture.h"

#include <memory>

#include "app/core/GObjectPtr.h"

namespace wren {

namespace {

struct Capture {
  GObjectPtr<GtkWidget> window;
  GObjectPtr<WebKitWebView> page;
  std::string path;
  std::function<void(bool)> done;
  GObjectPtr<GdkTexture> pageTexture;
  gulong handler = 0;
};

GdkRGBA windowBackground(GtkWidget* widget) {
  GdkRGBA colour{1, 1, 1, 1};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_lookup_color(gtk_widget_get_style_context(widget), "theme_bg_color", &colour);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return colour;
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
  gtk_snapshot_append_color(snapshot, &background, &all);
  gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
  g_object_unref(paintable);
  graphene_rect_t pageArea;
  if (capture->pageTexture &&
      gtk_widget_compute_bounds(GTK_WIDGET(capture->page.get()), widget, &pageArea)) {
    gtk_snapshot_append_texture(snapshot, capture->pageTexture.get(), &pageArea);
  }
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (node == nullptr) return;  // nothing drawn yet: the next frame
  g_signal_handler_disconnect(clock, capture->handler);
  GdkTexture* texture = gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(widget)), node, &all);
  gsk_render_node_unref(node);
  const bool written = texture != nullptr && gdk_texture_save_to_png(texture, capture->path.c_str());
  if (texture != nullptr) g_object_unref(texture);
  std::unique_ptr<Capture> finished(capture);
  finished->done(written);
}

void captureAfterPaint(Capture* capture) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(capture->window.get());
  if (clock == nullptr) {
    std::unique_ptr<Capture> unmapped(capture);
    unmapped->done(false);
    return;
  }
  capture->handler = g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), capture);
  gtk_widget_queue_draw(capture->window.get());
}

}  // namespace

void saveWindowPicture(GtkWindow* window, WebKitWebView* page, const std::string& path,
                       std::function<void(bool written)> done) {
  auto* capture = new Capture{GObjectPtr<GtkWidget>::ref(GTK_WIDGET(window)), GObjectPtr<WebKitWebView>::ref(page),
                              path, std::move(done)};
  if (page == nullptr) {
    captureAfterPaint(capture);
    return;
  }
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

// Renders the scalable application icon into a PNG of one size, for the icon theme's
// fixed-size folders. Run at build time.
//
//   render_icon ICON.svg SIZE OUT.png

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_icon ICON.svg SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  GError* error = nullptr;
  GdkPixbuf* icon = gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error);
  if (icon == nullptr || !gdk_pixbuf_save(icon, argv[3], "png", &error, nullptr)) {
    std::fprintf(stderr, "render_icon: %s\n", error != nullptr ? error->message : "cannot render");
    return 1;
  }
  g_object_unref(icon);
  return 0;
}

/* The yardstick of the start-to-page-loaded comparison: the least a GTK program can do to
   show an HTML page, a window holding one WebKitWebView with its default settings, given
   the page's text as the reader gives its own. It prints, as the reader does, when the page
   finished loading, counted from the process's start by the kernel's clock, and quits.

     bare_webkit_load PAGE.html [BASE_URI] [WIDTH HEIGHT] */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <webkit/webkit.h>

/* Milliseconds since this process started: the start time in /proc/self/stat against the
   system's uptime, as app/core/ProcessClock.cpp measures the reader. */
static double millisecondsSinceProcessStart(void) {
  char stat[4096] = {0};
  FILE* file = fopen("/proc/self/stat", "r");
  if (file == NULL) return -1;
  const size_t n = fread(stat, 1, sizeof stat - 1, file);
  fclose(file);
  stat[n] = '\0';
  const char* field = strrchr(stat, ')');
  if (field == NULL) return -1;
  field += 2;
  unsigned long long startTicks = 0;
  for (int k = 3; k <= 22 && *field != '\0'; ++k) {
    if (k == 22) startTicks = strtoull(field, NULL, 10);
    field = strchr(field, ' ');
    if (field == NULL) return -1;
    ++field;
  }
  double uptime = 0;
  file = fopen("/proc/uptime", "r");
  if (file == NULL || fscanf(file, "%lf", &uptime) != 1) return -1;
  fclose(file);
  return (uptime - (double)startTicks / (double)sysconf(_SC_CLK_TCK)) * 1000.0;
}

static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer loop) {
  (void)view;
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("bare: pageLoaded %.1f ms after process start\n", millisecondsSinceProcessStart());
  fflush(stdout);
  g_main_loop_quit(loop);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bare_webkit_load PAGE.html [BASE_URI] [WIDTH HEIGHT]\n");
    return 2;
  }
  gtk_init();
  gchar* page = NULL;
  if (!g_file_get_contents(argv[1], &page, NULL, NULL)) return 1;
  const char* base = argc > 2 ? argv[2] : NULL;
  const int width = argc > 4 ? atoi(argv[3]) : 880;
  const int height = argc > 4 ? atoi(argv[4]) : 780;

  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  GtkWidget* view = webkit_web_view_new();
  gtk_window_set_child(GTK_WINDOW(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), loop);
  gtk_window_present(GTK_WINDOW(window));
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, base);
  g_main_loop_run(loop);
  g_free(page);
  gtk_window_destroy(GTK_WINDOW(window));
  g_main_loop_unref(loop);
  return 0;
}

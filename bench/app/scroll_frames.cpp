// Frame times while a long document is scrolled from top to bottom, as a reader dragging
// the scroll bar does: the reader opens the document, and once its first screen is shown
// the page moves, frame after frame, in even steps from the top to the end. The time
// between the page's frames (requestAnimationFrame, in the reader's own script world) is
// recorded and summed up: the median, the 95th percentile, the longest and how many were
// over 50 ms. Pieces of the page are filled and emptied as they would be for the reader.
//
//     xvfb-run -a -s "-screen 0 1440x900x24" build/release/bench/app/scroll_frames FILE [STEPS]
//
// bench/app/scroll-frames.sh makes the documents and runs it. With WREN_SCREENSHOT_DIR set,
// pictures of the page at its top, middle and end are saved there (page-top.png, ...).

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/Application.h"
#include "app/window/ReaderWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the main loop until `done` or `milliseconds` pass.
template <typename Done>
bool runUntil(Done done, int milliseconds) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
    if (!g_main_context_pending(nullptr)) g_usleep(1000);
  }
  return true;
}

std::string evaluate(wren::ReaderWindow& window, const std::string& script) {
  struct Answer {
    bool done = false;
    std::string text;
  };
  auto answer = std::make_shared<Answer>();
  window.preview().evaluate(script, [answer](bool ok, const std::string& value, std::optional<double>) {
    answer->text = ok ? value : "";
    answer->done = true;
  });
  runUntil([&] { return answer->done; }, 30000);
  return answer->text;
}

// Moves the page to step/steps of its height on each frame and keeps the time between
// frames; the page's height grows as pieces are measured, so each step aims at the height
// of the moment.
std::string scrollScript(int steps) {
  return "(() => { const b = window.wrenScrollBench = {times: [], done: false};"
         " let step = 0, last = 0;"
         " const frame = (now) => {"
         "  if (last) b.times.push(now - last);"
         "  last = now;"
         "  const end = document.documentElement.scrollHeight - innerHeight;"
         "  if (step > " + std::to_string(steps) + ") { b.done = true; b.atEnd = scrollY >= end - 2; return; }"
         "  scrollTo(0, end * step / " + std::to_string(steps) + "); ++step;"
         "  requestAnimationFrame(frame);"
         " };"
         " requestAnimationFrame(frame); return 'started'; })()";
}

// Saves what the page shows when WREN_SCREENSHOT_DIR names a folder.
void maybeSavePicture(wren::ReaderWindow& window, const char* name) {
  const char* folder = g_getenv("WREN_SCREENSHOT_DIR");
  if (folder == nullptr) return;
  runUntil([] { return false; }, 1000);  // pieces near the view are filled
  struct Shot {
    std::string path;
    bool done = false;
  } shot{std::string(folder) + "/" + name};
  webkit_web_view_get_snapshot(window.preview().view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, [](GObject* view, GAsyncResult* result, gpointer data) {
                                 auto* shot = static_cast<Shot*>(data);
                                 GdkTexture* texture =
                                     webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
                                 if (texture != nullptr) {
                                   gdk_texture_save_to_png(texture, shot->path.c_str());
                                   g_object_unref(texture);
                                 }
                                 shot->done = true;
                               }, &shot);
  runUntil([&] { return shot.done; }, 10000);
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()));
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [STEPS]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int steps = argc > 2 ? std::max(10, std::atoi(argv[2])) : 600;
  wren::ReaderApplication app{{"wrenfold-markdown"}};
  g_application_register(G_APPLICATION(app.gtk()), nullptr, nullptr);
  app.openFiles({path});
  wren::ReaderDocument* opened = app.controller().find(path);
  if (opened == nullptr) {
    std::fprintf(stderr, "could not open %s\n", path.c_str());
    return 1;
  }
  wren::ReaderWindow& window = *wren::ReaderApplication::readerWindowOf(*opened);
  gtk_window_present(window.window());
  if (!runUntil([&] { return window.preview().firstTextMilliseconds() >= 0; }, 300000)) {
    std::fprintf(stderr, "the first text never showed\n");
    return 1;
  }
  runUntil([] { return false; }, 1000);  // the first screen settles
  maybeSavePicture(window, "page-top.png");
  evaluate(window, scrollScript(steps));
  const bool done = runUntil([&] { return evaluate(window, "String(window.wrenScrollBench.done)") == "true"; },
                             30 * 60 * 1000);
  const std::string times = evaluate(window, "window.wrenScrollBench.times.join(' ')");
  const bool atEnd = evaluate(window, "String(window.wrenScrollBench.atEnd)") == "true";
  maybeSavePicture(window, "page-end.png");
  if (g_getenv("WREN_SCREENSHOT_DIR") != nullptr) {
    evaluate(window, "scrollTo(0, (document.documentElement.scrollHeight - innerHeight) / 2)");
    maybeSavePicture(window, "page-middle.png");
  }
  std::vector<double> frames;
  for (const char* at = times.c_str(); *at != '\0';) {
    char* end = nullptr;
    const double value = std::strtod(at, &end);
    if (end == at) break;
    frames.push_back(value);
    at = end;
  }
  const long over50 = std::count_if(frames.begin(), frames.end(), [](double t) { return t > 50; });
  std::printf("frames %zu  median %.1f ms  p95 %.1f ms  longest %.1f ms  over 50 ms: %ld  reached the end: %s%s\n",
              frames.size(), percentile(frames, 0.5), percentile(frames, 0.95), percentile(frames, 1.0), over50,
              atEnd ? "yes" : "no", done ? "" : "  (gave up waiting)");
  app.controller().closeAll();
  runUntil([] { return false; }, 200);
  return done && atEnd ? 0 : 1;
}

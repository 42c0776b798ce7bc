#pragma once
// A reader application under Xvfb with a sample document beside two pictures, and the
// waits the GUI tests share: for a page to load and for a script's result.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../TestSupport.h"
#include "app/window/Application.h"
#include "tests/OutsidePrograms.h"

namespace wren {

using test::runFor;
using test::runUntil;
using test::ScratchFolder;

inline std::string resourceFolder() {
  const char* folder = g_getenv("WREN_RESOURCE_DIR");
  return folder != nullptr ? folder : "";
}

// A long document with a picture beside it, so that the page can scroll.
inline std::string sampleText(const std::string& firstLine) {
  std::string text = "# Sample Heading\n\n" + firstLine + "\n\n![A picture](picture.png)\n\n"
                     "![Spaced](sub%20dir/caf%C3%A9%20pic.png)\n\n";
  for (int i = 1; i <= 120; ++i) {
    text += "Paragraph " + std::to_string(i) + " of the sample, long enough to need scrolling.\n\n";
  }
  return text;
}

class ReaderFixture : public testing::Test {
 protected:
  ReaderFixture() {
    ScratchFolder::write(document, sampleText("The first version."));
    copy(resourceFolder() + "/welcome-picture.png", folder.file("picture.png"));
    g_mkdir_with_parents(folder.file("sub dir").c_str(), 0755);
    copy(resourceFolder() + "/welcome-picture.png", folder.file("sub dir/caf\xC3\xA9 pic.png"));
    g_application_register(G_APPLICATION(app.gtk()), nullptr, nullptr);
  }
  ~ReaderFixture() override {
    app.controller().closeAll();
    runFor(50);
  }

  static void copy(const std::string& from, const std::string& to) {
    char* bytes = nullptr;
    gsize length = 0;
    ASSERT_TRUE(g_file_get_contents(from.c_str(), &bytes, &length, nullptr)) << from;
    ScratchFolder::write(to, std::string(bytes, length));
    g_free(bytes);
  }

  ReaderWindow* open(const std::string& path) {
    app.openFiles({path});
    ReaderDocument* opened = app.controller().find(path);
    if (opened == nullptr) return nullptr;
    ReaderWindow* window = ReaderApplication::readerWindowOf(*opened);
    bool loaded = false;
    window->whenPageLoaded([&] { loaded = true; });
    EXPECT_TRUE(runUntil([&] { return loaded; }, 20000)) << "page of " << path << " never loaded";
    return window;
  }

  // Activates the application as the desktop does with no file: the welcome document's
  // window, once its page has loaded, shown (nullptr if it never comes).
  ReaderWindow* activateOnWelcome() {
    g_application_activate(G_APPLICATION(app.gtk()));
    if (app.controller().documents().empty()) return nullptr;
    ReaderWindow* window = ReaderApplication::readerWindowOf(*app.controller().documents().front());
    bool loaded = false;
    window->whenPageLoaded([&] { loaded = true; });
    EXPECT_TRUE(runUntil([&] { return loaded; }, 20000)) << "the welcome page never loaded";
    gtk_window_present(window->window());
    return window;
  }

  // Evaluates a script and waits for its result as text (for helpers outside the tests too).
 public:
  static std::string evaluate(ReaderWindow& window, const std::string& script) {
    // Shared with the completion, which may come after the wait has given up.
    struct Answer {
      bool done = false;
      std::string result = "(no result)";
    };
    auto answer = std::make_shared<Answer>();
    window.preview().evaluate(script, [answer](bool ok, const std::string& value, std::optional<double>) {
      answer->result = ok ? value : "(error)";
      answer->done = true;
    });
    runUntil([&] { return answer->done; }, 10000);
    return answer->result;
  }

  static bool waitForScript(ReaderWindow& window, const std::string& script, const std::string& expected) {
    return runUntil([&] { return evaluate(window, script) == expected; }, 10000);
  }

 protected:

  ScratchFolder folder;
  std::string document = folder.file("Sample.md");
  ReaderApplication app{{"wrenfold-markdown"}};
};

// Clicks the button of a message dialog that gives `response`, as the user would: the
// dialog answers and closes.
inline bool clickResponse(AdwMessageDialog* dialog, const char* response) {
  const std::string label = adw_message_dialog_get_response_label(dialog, response);
  std::vector<GtkWidget*> pending = {GTK_WIDGET(dialog)};
  while (!pending.empty()) {
    GtkWidget* widget = pending.back();
    pending.pop_back();
    if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) != nullptr &&
        label == gtk_button_get_label(GTK_BUTTON(widget))) {
      g_signal_emit_by_name(widget, "clicked");
      return true;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
      pending.push_back(child);
    }
  }
  return false;
}

// The X window of a GTK window, for xdotool.
inline unsigned long xid(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (GDK_IS_X11_SURFACE(surface)) return gdk_x11_surface_get_xid(surface);
#endif
  return 0;
}

// Shows the window for real input: its X window, or 0 when xdotool cannot reach it.
inline unsigned long presentForInput(ReaderWindow& window) {
  gtk_window_present(window.window());
  runFor(400);
  const testing::AssertionResult installed = testing_support::programInstalled("xdotool", "xdotool");
  EXPECT_TRUE(installed);
  return installed ? xid(window.window()) : 0;
}

inline bool xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

// Runs xdotool while the main loop goes on, for input the program must answer as it comes
// (a drag).
inline void xdotoolMeanwhile(const std::string& arguments) {
  g_spawn_command_line_async(("xdotool " + arguments).c_str(), nullptr);
}

// Saves a picture of the whole window once a frame has been painted (the widget's render
// node is only complete right after painting).
inline bool saveWindowPicture(GtkWindow* window, const std::string& path) {
  struct Capture {
    GtkWidget* widget;
    std::string path;
    bool done = false;
    bool saved = false;
    gulong handler = 0;
  } capture{GTK_WIDGET(window), path};
  GdkFrameClock* clock = gtk_widget_get_frame_clock(capture.widget);
  capture.handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* clock, Capture* c) {
    int width = gtk_widget_get_width(c->widget);
    int height = gtk_widget_get_height(c->widget);
    GdkPaintable* paintable = gtk_widget_paintable_new(c->widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    g_object_unref(paintable);
    if (node == nullptr) return;  // try again after the next frame
    g_signal_handler_disconnect(clock, c->handler);
    graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture =
        gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(c->widget)), node, &viewport);
    gsk_render_node_unref(node);
    c->saved = texture != nullptr && gdk_texture_save_to_png(texture, c->path.c_str());
    if (texture != nullptr) g_object_unref(texture);
    c->done = true;
  }), &capture);
  gtk_widget_queue_draw(capture.widget);
  runUntil([&] { return capture.done; }, 5000);
  if (!capture.done) g_signal_handler_disconnect(clock, capture.handler);
  return capture.saved;
}

// Saves a picture of the window when WREN_SCREENSHOT_DIR names a folder.
inline void maybeSaveWindowPicture(GtkWindow* window, const std::string& name) {
  if (const char* folder = g_getenv("WREN_SCREENSHOT_DIR")) {
    runFor(300);
    EXPECT_TRUE(saveWindowPicture(window, std::string(folder) + "/" + name)) << name;
  }
}

}  // namespace wren

// The place each document was left at, under Xvfb: kept when its window closes and gone back
// to by the next run of the reader (the same state folder), at the same heading even when
// text was added above it; nothing kept for the program's own documents.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ReaderFixture.h"
#include "app/core/ReadingPlaces.h"

namespace wren {
namespace {

// Sections of a heading and paragraphs; `before` paragraphs ahead of the first.
std::string sectionsText(int before) {
  std::string text = "# Notes\n\n";
  for (int i = 1; i <= before; ++i) text += "An added paragraph " + std::to_string(i) + ", long enough to take room.\n\n";
  for (int section = 1; section <= 8; ++section) {
    text += "## Part " + std::to_string(section) + "\n\n";
    for (int i = 1; i <= 25; ++i) {
      text += "Paragraph " + std::to_string(i) + " of part " + std::to_string(section) + ", long enough to scroll.\n\n";
    }
  }
  return text;
}

// A run of the reader of its own, as a restart makes one.
class ReadingPlaceGUI : public testing::Test {
 protected:
  ~ReadingPlaceGUI() override {
    quit();
    g_unlink(ReadingPlaces::defaultPath().c_str());
  }

  ReaderWindow* start(const std::string& path) {
    app = std::make_unique<ReaderApplication>(std::vector<std::string>{"wrenfold-markdown"});
    g_application_register(G_APPLICATION(app->gtk()), nullptr, nullptr);
    app->openFiles({path});
    ReaderDocument* opened = app->controller().find(path);
    if (opened == nullptr) return nullptr;
    ReaderWindow* window = ReaderApplication::readerWindowOf(*opened);
    bool loaded = false;
    window->whenPageLoaded([&] { loaded = true; });
    EXPECT_TRUE(runUntil([&] { return loaded; }, 20000));
    gtk_window_present(window->window());
    return window;
  }
  // The window closed as the user closes it, then the run ended.
  void quit() {
    if (!app) return;
    for (int left = 100; left > 0 && !app->controller().documents().empty(); --left) {
      ReaderWindow* window = ReaderApplication::readerWindowOf(*app->controller().documents().front());
      if (window == nullptr) break;
      gtk_window_close(window->window());
    }
    runFor(50);
    app.reset();
  }

  // How far the heading's top is above the top of the view, or "missing".
  static std::string headingAbove(ReaderWindow& window, const std::string& id) {
    return ReaderFixture::evaluate(window, "(() => { const h = document.getElementById('" + id +
                                               "'); return h ? String(Math.round(-h.getBoundingClientRect().top))"
                                               " : 'missing'; })()");
  }

  ScratchFolder folder;
  std::string notes = folder.file("notes.md");
  std::unique_ptr<ReaderApplication> app;
};

TEST_F(ReadingPlaceGUI, TheNextRunGoesBackToTheSameHeadingEvenWithTextAddedAbove) {
  ScratchFolder::write(notes, sectionsText(0));
  ReaderWindow* window = start(notes);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(headingAbove(*window, "part-5").front(), '-');  // below the view: a fresh start is at the top
  ReaderFixture::evaluate(*window, "document.getElementById('part-5').scrollIntoView(); window.scrollBy(0, 60); 'ok'");
  ASSERT_TRUE(runUntil([&] {
    return window->readingPlace() && window->readingPlace()->heading == "part-5";
  }, 10000));
  EXPECT_NEAR(window->readingPlace()->offset, 60, 1);
  quit();
  EXPECT_TRUE(ReadingPlaces(ReadingPlaces::defaultPath()).find(notes));

  // The next run: at the same place.
  window = start(notes);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ReaderFixture::waitForScript(*window, "String(Math.abs(" + std::string("document.getElementById('part-5')") +
                                                        ".getBoundingClientRect().top + 60) <= 2)", "true"))
      << headingAbove(*window, "part-5");
  quit();

  // Text added above: the heading's place, not the old offset.
  ScratchFolder::write(notes, sectionsText(40));
  window = start(notes);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ReaderFixture::waitForScript(*window, "String(Math.abs(" + std::string("document.getElementById('part-5')") +
                                                        ".getBoundingClientRect().top + 60) <= 2)", "true"))
      << headingAbove(*window, "part-5");
}

TEST_F(ReadingPlaceGUI, AboveTheFirstHeadingTheOffsetIsKept) {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "Paragraph " + std::to_string(i) + " with no heading at all.\n\n";
  ScratchFolder::write(notes, text);
  ReaderWindow* window = start(notes);
  ASSERT_NE(window, nullptr);
  ReaderFixture::evaluate(*window, "window.scrollTo(0, 700); 'ok'");
  ASSERT_TRUE(runUntil([&] { return window->readingPlace().has_value(); }, 10000));
  EXPECT_EQ(window->readingPlace()->heading, "");
  quit();
  window = start(notes);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ReaderFixture::waitForScript(*window, "String(window.scrollY)", "700"));
}

TEST_F(ReadingPlaceGUI, TheProgramsOwnDocumentsAreNotKept) {
  app = std::make_unique<ReaderApplication>(std::vector<std::string>{"wrenfold-markdown"});
  g_application_register(G_APPLICATION(app->gtk()), nullptr, nullptr);
  g_application_activate(G_APPLICATION(app->gtk()));
  ASSERT_FALSE(app->controller().documents().empty());
  ReaderWindow* window = ReaderApplication::readerWindowOf(*app->controller().documents().front());
  bool loaded = false;
  window->whenPageLoaded([&] { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }, 20000));
  gtk_window_present(window->window());
  const std::string welcome = window->document().path();
  ReaderFixture::evaluate(*window, "window.scrollTo(0, 300); 'ok'");
  runFor(600);
  quit();
  EXPECT_FALSE(ReadingPlaces(ReadingPlaces::defaultPath()).find(welcome));
}

}  // namespace
}  // namespace wren

// Remote pictures under each choice of the setting, against a local server that counts
// every connection: Load fetches them (page and Word export); Ask fetches nothing, shows the
// alt text and a bar that counts pictures and sites, and loads them for this document or
// always for its folder; Never fetches nothing from the page, print or any export, and says
// nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "CountingServer.h"
#include "ReaderFixture.h"

namespace wren {
namespace {

using test::CountingServer;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RemotePicturesTest : public ReaderFixture {
 protected:
  RemotePicturesTest() {
    g_setenv("WREN_TEST_LOOPBACK_PORT", std::to_string(server.port()).c_str(), TRUE);
    // Three pictures from two sites: this server under its address and under its name.
    ScratchFolder::write(document, "# Remote\n\n![first](" + server.url("/a.png") + ")\n\n![second](" +
                                       server.url("/b.png") + ")\n\n<img alt=\"third\" src=\"http://localhost:" +
                                       std::to_string(server.port()) + "/c.png\">\n\nText after.\n");
  }
  ~RemotePicturesTest() override {
    app.setRemotePictures(RemotePicturesChoice::Load);
    g_unsetenv("WREN_TEST_LOOPBACK_PORT");
  }

  // Writes the Word, Rich Text and PDF exports of the window's document; whether all were.
  bool exportAll(ReaderWindow& window) {
    int written = 0;
    window.writeWord(folder.file("out.docx"), [&](bool ok) { written += ok ? 1 : 100; });
    window.writeRTF(folder.file("out.rtf"), [&](bool ok) { written += ok ? 1 : 100; });
    window.writePDF(folder.file("out.pdf"), [&](bool ok) { written += ok ? 1 : 100; });
    runUntil([&] { return written >= 3; }, 60000);
    return written == 3;
  }

  static std::string widths(ReaderWindow& window) {
    return evaluate(window, "Array.from(document.images).map(i => i.naturalWidth).join(',')");
  }
  static void click(GtkButton* button) { g_signal_emit_by_name(button, "clicked"); }

  CountingServer server{readAll(resourceFolder() + "/welcome-picture.png")};
};

TEST_F(RemotePicturesTest, LoadFetchesThePicturesForThePageAndTheWordExport) {
  app.setRemotePictures(RemotePicturesChoice::Load);
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(waitForScript(*window, "String(document.images[1].naturalWidth)", "480"));
  EXPECT_EQ(server.requests("/a.png"), 1);
  EXPECT_FALSE(window->remotePicturesBar().shown());
  const int before = server.requests();
  ASSERT_TRUE(exportAll(*window));
  // The Word export downloads them again (the counting server is reachable from exports).
  EXPECT_GT(server.requests(), before);
}

TEST_F(RemotePicturesTest, AskFetchesNothingAndOffersThemForThisDocument) {
  app.setRemotePictures(RemotePicturesChoice::Ask);
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(runUntil([&] { return window->remotePicturesBar().shown(); }, 10000));
  EXPECT_TRUE(runUntil([&] { return window->remotePicturesBar().text() == "3 pictures from 2 sites were not loaded"; },
                       5000))
      << window->remotePicturesBar().text();
  // Their alt text stands in for them.
  EXPECT_TRUE(waitForScript(*window, "String(document.querySelectorAll('.missing-picture').length)", "3"));
  const std::string shown = evaluate(*window, "document.body.innerText");
  for (const char* alt : {"first", "second", "third"}) EXPECT_NE(shown.find(alt), std::string::npos) << shown;
  runFor(1500);  // the page painted with the stand-ins, for the picture
  maybeSaveWindowPicture(window->window(), "remote-pictures-bar.png");
  // Neither the page nor print nor any export asks the server anything.
  ASSERT_TRUE(exportAll(*window));
  EXPECT_EQ(server.connections(), 0);

  // Load Pictures: this document, now, where it was.
  click(window->remotePicturesBar().loadButton());
  EXPECT_TRUE(waitForScript(*window, "String(document.images[1].naturalWidth)", "480"));
  EXPECT_FALSE(window->remotePicturesBar().shown());
  EXPECT_EQ(server.requests("/a.png"), 1);
  // Not remembered: the folder is not allowed, and a new window asks again.
  EXPECT_TRUE(app.settings().remotePictureFolders().empty());
  EXPECT_FALSE(Settings(Settings::defaultPath()).loadsRemotePictures(document));
}

TEST_F(RemotePicturesTest, AlwaysForThisFolderIsKeptAndReachesFoldersBelowOnly) {
  app.setRemotePictures(RemotePicturesChoice::Ask);
  g_mkdir_with_parents(folder.file("below").c_str(), 0755);
  ScratchFolder::write(folder.file("below/Other.md"), "# Below\n\n![below](" + server.url("/below.png") + ")\n");
  ScratchFolder beside;
  ScratchFolder::write(beside.file("Beside.md"), "# Beside\n\n![beside](" + server.url("/beside.png") + ")\n");

  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(runUntil([&] { return window->remotePicturesBar().shown(); }, 10000));
  click(window->remotePicturesBar().alwaysButton());
  EXPECT_TRUE(waitForScript(*window, "String(document.images[0].naturalWidth)", "480"));
  // Kept in the settings file.
  EXPECT_TRUE(Settings(Settings::defaultPath()).loadsRemotePictures(document));

  ReaderWindow* below = open(folder.file("below/Other.md"));
  ASSERT_NE(below, nullptr);
  EXPECT_TRUE(waitForScript(*below, "String(document.images[0].naturalWidth)", "480"));
  EXPECT_FALSE(below->remotePicturesBar().shown());

  ReaderWindow* other = open(beside.file("Beside.md"));
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(runUntil([&] { return other->remotePicturesBar().shown(); }, 10000));
  EXPECT_EQ(other->remotePicturesBar().text(), "1 picture from 1 site was not loaded");
  EXPECT_EQ(server.requests("/beside.png"), 0);
}

TEST_F(RemotePicturesTest, NeverFetchesNothingSaysNothingAndAppliesAtOnce) {
  app.setRemotePictures(RemotePicturesChoice::Load);
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(waitForScript(*window, "String(document.images[1].naturalWidth)", "480"));
  const int before = server.requests();

  // Chosen while the window is open: its page is shown again without them.
  app.setRemotePictures(RemotePicturesChoice::Never);
  EXPECT_TRUE(waitForScript(*window, "String(document.querySelectorAll('.missing-picture').length)", "3"));
  EXPECT_EQ(widths(*window), "0,0,0");
  runFor(500);
  EXPECT_FALSE(window->remotePicturesBar().shown());
  ASSERT_TRUE(exportAll(*window));
  EXPECT_EQ(server.requests(), before);

  // And back to Load: they come again, without reopening.
  app.setRemotePictures(RemotePicturesChoice::Load);
  EXPECT_TRUE(waitForScript(*window, "String(document.images[1].naturalWidth)", "480"));
}

// The radio button of the Preferences row titled `title`.
GtkCheckButton* choiceRow(GtkWidget* root, const char* title) {
  if (ADW_IS_ACTION_ROW(root) && g_strcmp0(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(root)), title) == 0) {
    GtkWidget* radio = adw_action_row_get_activatable_widget(ADW_ACTION_ROW(root));
    return radio != nullptr && GTK_IS_CHECK_BUTTON(radio) ? GTK_CHECK_BUTTON(radio) : nullptr;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
    if (GtkCheckButton* found = choiceRow(child, title)) return found;
  }
  return nullptr;
}

TEST_F(RemotePicturesTest, PreferencesChangeEveryWindowAndTheSettingsFile) {
  app.setRemotePictures(RemotePicturesChoice::Load);
  ScratchFolder::write(folder.file("Second.md"), "# Second\n\n![second](" + server.url("/second.png") + ")\n");
  ReaderWindow* first = open(document);
  ReaderWindow* second = open(folder.file("Second.md"));
  ASSERT_TRUE(first != nullptr && second != nullptr);
  EXPECT_TRUE(waitForScript(*second, "String(document.images[0].naturalWidth)", "480"));

  app.showPreferences();
  GtkWindow* preferences = app.preferences().window();
  ASSERT_NE(preferences, nullptr);
  GtkCheckButton* load = choiceRow(GTK_WIDGET(preferences), "Load Remote Pictures");
  GtkCheckButton* ask = choiceRow(GTK_WIDGET(preferences), "Ask for Each Document");
  ASSERT_TRUE(load != nullptr && ask != nullptr && choiceRow(GTK_WIDGET(preferences), "Never Load Remote Pictures"));
  EXPECT_TRUE(gtk_check_button_get_active(load));
  gtk_check_button_set_active(ask, TRUE);
  EXPECT_EQ(Settings(Settings::defaultPath()).remotePictures(), RemotePicturesChoice::Ask);
  // Both windows show their pages again without the pictures, and the bar.
  for (ReaderWindow* window : {first, second}) {
    EXPECT_TRUE(runUntil([&] { return window->remotePicturesBar().shown(); }, 10000));
  }
  EXPECT_EQ(evaluate(*second, "String(document.images[0].naturalWidth)"), "0");
  // The group in view for the picture.
  gtk_window_set_default_size(preferences, 640, 860);
  gtk_widget_grab_focus(GTK_WIDGET(ask));
  maybeSaveWindowPicture(preferences, "preferences.png");
  gtk_window_close(preferences);
}

}  // namespace
}  // namespace wren

// Light and dark under Xvfb, each state in a process of its own (WREN_APPEARANCE_CASE):
// "portal": a settings portal on a private session bus says prefer-dark at start, then
//           light, then dark again while the window is open;
// "theme":  GTK_THEME=Adwaita:dark alone;
// "none":   no portal at all: the reader as it has always been, light.
// The user's style from Preferences outweighs the desktop's in each.
// In each, the source pane's plain text reads against its background (contrast 4.5:1 at
// least) and the page's prefers-color-scheme agrees with the pane.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "FakeSettingsPortal.h"
#include "ReaderFixture.h"
#include "app/window/Appearance.h"

namespace wren {
namespace {

std::string testCase() {
  const char* value = std::getenv("WREN_APPEARANCE_CASE");
  return value != nullptr ? value : "";
}

// The portal must answer before the program first asks, which is when its first window is made.
test::FakeSettingsPortal* portal = nullptr;

class PortalEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (testCase() == "portal") portal = new test::FakeSettingsPortal(1);
  }
  void TearDown() override { delete std::exchange(portal, nullptr); }
};
[[maybe_unused]] testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new PortalEnvironment);

double luminance(const GdkRGBA& colour) {
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.red) + 0.7152 * channel(colour.green) + 0.0722 * channel(colour.blue);
}

double contrast(const GdkRGBA& a, const GdkRGBA& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

using AppearanceGUI = ReaderFixture;

class Appearances : public ReaderFixture {
 protected:
  ReaderWindow* openWithSource() {
    ReaderWindow* window = open(document);
    if (window != nullptr) {
      gtk_window_present(window->window());
      window->toggleMarkdown();
    }
    return window;
  }

  // The pane and the page agree on `dark`, within a second, and the pane's text reads.
  void expectAppearance(ReaderWindow& window, bool dark, const char* picture) {
    EXPECT_TRUE(runUntil([&] { return Appearance::instance().isDark() == dark; }, 1000));
    EXPECT_TRUE(runUntil([&] { return (luminance(window.source().backgroundColour()) < 0.2) == dark; }, 1000))
        << luminance(window.source().backgroundColour());
    const std::string query = "String(window.matchMedia('(prefers-color-scheme: dark)').matches)";
    EXPECT_TRUE(runUntil([&] { return evaluate(window, query) == (dark ? "true" : "false"); }, 1000)) << picture;
    const GdkRGBA background = window.source().backgroundColour();
    EXPECT_GE(contrast(window.source().plainTextColour(), background), 4.5) << picture;
    for (const char* role : {"secondary", "indigo", "orange", "link", "teal", "pink"}) {
      EXPECT_GE(contrast(window.source().roleColour(role), background), 4.5) << picture << " " << role;
    }
    maybeSaveWindowPicture(window.window(), picture);
  }
};

TEST_F(Appearances, FollowTheDesktopsChoiceLive) {
  if (testCase() != "portal") GTEST_SKIP() << "run with WREN_APPEARANCE_CASE=portal on a private session bus";
  ASSERT_TRUE(portal != nullptr && portal->owned()) << "the fake portal could not take its name";
  ReaderWindow* window = openWithSource();
  ASSERT_NE(window, nullptr);
  expectAppearance(*window, true, "appearance-portal-dark.png");
  portal->setScheme(2);
  expectAppearance(*window, false, "appearance-portal-light.png");
  portal->setScheme(1);
  expectAppearance(*window, true, "appearance-portal-dark-again.png");
  // The user's style in Preferences outweighs the desktop's, until it follows it again.
  Appearance::instance().setPreference(StylePreference::Light);
  expectAppearance(*window, false, "appearance-preference-light.png");
  portal->setScheme(1);
  expectAppearance(*window, false, "appearance-preference-light-still.png");
  Appearance::instance().setPreference(StylePreference::FollowSystem);
  expectAppearance(*window, true, "appearance-following-again.png");
}

TEST_F(Appearances, ADarkThemeAloneMakesTheReaderDark) {
  if (testCase() != "theme") GTEST_SKIP() << "run with WREN_APPEARANCE_CASE=theme and GTK_THEME=Adwaita:dark";
  ReaderWindow* window = openWithSource();
  ASSERT_NE(window, nullptr);
  expectAppearance(*window, true, "appearance-theme-dark.png");
}

TEST_F(Appearances, WithoutAPortalTheReaderStaysLight) {
  if (testCase() != "none") GTEST_SKIP() << "run with WREN_APPEARANCE_CASE=none";
  ReaderWindow* window = openWithSource();
  ASSERT_NE(window, nullptr);
  expectAppearance(*window, false, "appearance-none-light.png");
  // Dark from Preferences, without any desktop saying so.
  Appearance::instance().setPreference(StylePreference::Dark);
  expectAppearance(*window, true, "appearance-preference-dark.png");
  EXPECT_TRUE(adw_style_manager_get_dark(adw_style_manager_get_default()));
  Appearance::instance().setPreference(StylePreference::FollowSystem);
  expectAppearance(*window, false, "appearance-none-light-again.png");
}

}  // namespace
}  // namespace wren

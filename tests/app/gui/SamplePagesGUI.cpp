// The samples of tests/samples in a real window: what GitHub's additions become on the
// page, and, with WREN_SCREENSHOT_DIR set, a picture of each sample in light and dark.

#include <gtest/gtest.h>

#include <string>

#include "ReaderFixture.h"
#include "app/window/Appearance.h"

namespace wren {
namespace {

const std::string kSamples = std::string(WREN_SOURCE_DIR) + "/tests/samples/";

class SamplePages : public ReaderFixture {
 protected:
  static std::string count(ReaderWindow& window, const std::string& selector) {
    return evaluate(window, "String(document.querySelectorAll('" + selector + "').length)");
  }
};

TEST_F(SamplePages, GitHubExtrasShowOnThePage) {
  ReaderWindow* window = open(kSamples + "github-extras.md");
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  ASSERT_TRUE(waitForScript(*window, "String(document.readyState)", "complete"));
  EXPECT_EQ(count(*window, ".front-matter > table > thead th"), "5");
  EXPECT_EQ(count(*window, ".markdown-alert"), "5");
  EXPECT_EQ(count(*window, ".markdown-alert-title svg"), "5");
  EXPECT_EQ(count(*window, "blockquote"), "1");  // [!INFO] is no alert
  // Code in a known language is highlighted by the syntax module; an unknown one is not.
  EXPECT_NE(count(*window, "code.language-python span.hl-keyword"), "0");
  EXPECT_NE(count(*window, "code.language-cpp span[class^=hl-]"), "0");
  EXPECT_EQ(count(*window, "code.language-unknown-language span"), "0");
  EXPECT_NE(evaluate(*window, "document.body.textContent").find("\xF0\x9F\x8E\x89"), std::string::npos);  // :tada:
}

// Pages with code to highlight are built off the main thread; changes that follow each
// other quickly still end on the latest text.
TEST_F(SamplePages, PagesBuiltAsideShowTheLatestText) {
  ScratchFolder::write(document, "# One\n\n```python\nprint(1)\n```\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitForScript(*window, "String(document.querySelectorAll('span.hl-function, span[class^=hl-]').length > 0)", "true"));
  for (const char* version : {"Two", "Three", "Four"}) {
    ScratchFolder::overwrite(document, std::string("# ") + version + "\n\n```python\nprint(2)\n```\n");
    runFor(30);
  }
  EXPECT_TRUE(waitForScript(*window, "document.querySelector('h1').textContent", "Four"));
}

TEST_F(SamplePages, Pictures) {
  const char* folder = g_getenv("WREN_SCREENSHOT_DIR");
  if (folder == nullptr) GTEST_SKIP() << "set WREN_SCREENSHOT_DIR to save pictures";
  const char* only = g_getenv("WREN_SAMPLE");
  for (const char* name : {"github-extras", "math"}) {
    if (only != nullptr && std::string(only) != name) continue;
    const std::string path = kSamples + name + ".md";
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) continue;
    ReaderWindow* window = open(path);
    ASSERT_NE(window, nullptr);
    gtk_window_present(window->window());
    gtk_window_set_default_size(window->window(), 1100, 880);
    ASSERT_TRUE(waitForScript(*window, "String(document.readyState)", "complete"));
    runFor(800);
    maybeSaveWindowPicture(window->window(), std::string(name) + "-light.png");
    Appearance::instance().force(true);
    runFor(800);
    maybeSaveWindowPicture(window->window(), std::string(name) + "-dark.png");
    evaluate(*window, "window.scrollTo(0, document.body.scrollHeight), ''");
    runFor(500);
    maybeSaveWindowPicture(window->window(), std::string(name) + "-dark-end.png");
    Appearance::instance().force(false);
    runFor(800);
    maybeSaveWindowPicture(window->window(), std::string(name) + "-light-end.png");
    Appearance::instance().force(std::nullopt);
    runFor(300);
    gtk_window_destroy(window->window());
    runFor(300);
  }
}

}  // namespace
}  // namespace wren

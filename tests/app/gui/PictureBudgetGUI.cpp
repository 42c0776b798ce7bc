// Local pictures whose headers declare more pixels than the budget: the page shows a small
// placeholder that says why, and the web process never decodes them. Each row a picture
// of a few kilobytes that would make gigabytes of bitmap.

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "../../HostileInputs.h"
#include "ReaderFixture.h"
#include "app/window/PicturePlaceholder.h"

namespace wren {
namespace {

using PictureBudgetGUI = ReaderFixture;

// A field of /proc/PID/status, as text without the blanks around it.
std::string statusField(const std::string& pid, const std::string& name) {
  std::ifstream status("/proc/" + pid + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) != 0) continue;
    const std::size_t start = line.find_first_not_of(" \t", name.size() + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

// The highest peak resident memory of the web processes this program started, in MB.
long webProcessPeakMegabytes() {
  std::map<std::string, std::string> parents;
  std::map<std::string, std::string> names;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const std::string pid = entry->d_name;
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      parents[pid] = statusField(pid, "PPid");
      names[pid] = statusField(pid, "Name");
    }
    closedir(proc);
  }
  const std::string self = std::to_string(getpid());
  long peak = 0;
  for (const auto& [pid, name] : names) {
    if (name.find("WebKitWebProces") == std::string::npos) continue;
    bool ours = false;
    for (std::string up = parents[pid]; !up.empty() && up != "0" && !ours; up = parents[up]) ours = up == self;
    if (ours) peak = std::max(peak, std::atol(statusField(pid, "VmHWM").c_str()) / 1024);
  }
  return peak;
}

TEST_F(PictureBudgetGUI, PicturesAboveTheBudgetShowAPlaceholderInstead) {
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"big.png", test::bilevelPNG(20000, 20000)},       {"big.gif", test::gifDeclaring(30000, 30000)},
      {"big.jpg", test::jpegDeclaring(30000, 30000)},    {"big.bmp", test::bmpDeclaring(30000, 30000)},
      {"big.webp", test::webpDeclaring(16384, 16384)},
  };
  std::string text = "# Pictures\n\n";
  for (const auto& c : cases) {
    ScratchFolder::write(folder.file(c.file), c.bytes);
    text += std::string("![") + c.file + "](" + c.file + ")\n\n";
  }
  ScratchFolder::write(document, text + "![fine](picture.png)\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const int fine = static_cast<int>(std::size(cases));
  ASSERT_TRUE(waitForScript(*window, "String(document.images[" + std::to_string(fine) + "].naturalWidth)", "480"));
  for (int i = 0; i < fine; ++i) {
    const std::string image = "document.images[" + std::to_string(i) + "]";
    EXPECT_TRUE(waitForScript(*window, "String(" + image + ".complete)", "true")) << cases[i].file;
    EXPECT_EQ(evaluate(*window, image + ".naturalWidth + ' x ' + " + image + ".naturalHeight"), "480 x 88")
        << cases[i].file;
  }
  maybeSaveWindowPicture(window->window(), "picture-placeholders.png");
  // A believed header shows within seconds: the web process passes a gigabyte in ten
  // (some 250 MB is its own).
  runFor(10000);
  const long peak = webProcessPeakMegabytes();
  EXPECT_GT(peak, 0) << "no web process found";
  EXPECT_LT(peak, 640) << "the web process grew to " << peak << " MB";
}

TEST(PicturePlaceholder, SaysWhyAndOnlyForPicturesAboveTheBudget) {
  const std::optional<std::string> placeholder = oversizedPicturePlaceholder(test::gifDeclaring(30000, 20000));
  ASSERT_TRUE(placeholder);
  EXPECT_NE(placeholder->find("Picture too large to show"), std::string::npos);
  EXPECT_NE(placeholder->find("30000 \xC3\x97 20000 pixels; the limit is 64 million pixels"), std::string::npos);
  EXPECT_FALSE(oversizedPicturePlaceholder(test::gifDeclaring(8000, 8000)));
  EXPECT_FALSE(oversizedPicturePlaceholder("just text"));
  // WebKit decodes neither XPM nor XBM, so their headers are not believed.
  EXPECT_FALSE(oversizedPicturePlaceholder(test::xpmDeclaring(30000, 30000)));
}

}  // namespace
}  // namespace wren

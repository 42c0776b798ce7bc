// Pages built off the main thread: only the latest one asked for reaches the window, and
// none reaches a window that has closed. Needs the main loop only, not a display.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../TestSupport.h"
#include "app/window/PageRenderJobs.h"

namespace wren {
namespace {

using test::runFor;
using test::runUntil;

// Large enough that building its page takes a while, with code to highlight.
md::Markdown largeDocument() {
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += "## Section " + std::to_string(i) + "\n\nSome *text*.\n\n```c\nint x = " + std::to_string(i) + ";\n```\n\n";
  }
  return md::Markdown::parse(text);
}

struct Handed {
  std::vector<std::string> titles;
  PageRenderJobs::Done recorder(std::string title) {
    return [this, title = std::move(title)](std::string page, double) {
      EXPECT_NE(page.find("<title>" + title + "</title>"), std::string::npos);
      titles.push_back(title);
    };
  }
};

TEST(PageRenderJobs, OnlyTheLatestPageIsHandedOver) {
  Handed handed;
  PageRenderJobs jobs;
  jobs.start(largeDocument(), "First", handed.recorder("First"));
  jobs.start(md::Markdown::parse("# Second\n"), "Second", handed.recorder("Second"));
  jobs.start(md::Markdown::parse("# Third\n"), "Third", handed.recorder("Third"));
  ASSERT_TRUE(runUntil([&] { return !handed.titles.empty(); }, 20000));
  runFor(300);
  EXPECT_EQ(handed.titles, std::vector<std::string>{"Third"});

  // Later pages use the same thread and still arrive.
  jobs.start(md::Markdown::parse("# Fourth\n"), "Fourth", handed.recorder("Fourth"));
  ASSERT_TRUE(runUntil([&] { return handed.titles.size() == 2; }, 20000));
  EXPECT_EQ(handed.titles.back(), "Fourth");
}

TEST(PageRenderJobs, APageBuiltOnTheMainThreadReplacesOneAskedFor) {
  Handed handed;
  PageRenderJobs jobs;
  jobs.start(largeDocument(), "Dropped", handed.recorder("Dropped"));
  jobs.supersede();
  runFor(1000);
  EXPECT_TRUE(handed.titles.empty());
}

// A closing window waits for its page under way and is handed nothing afterwards, while
// another window's page still arrives.
TEST(PageRenderJobs, AClosedWindowIsHandedNothing) {
  Handed handed;
  PageRenderJobs other;
  {
    auto closing = std::make_unique<PageRenderJobs>();
    closing->start(largeDocument(), "Closed", handed.recorder("Closed"));
    other.start(md::Markdown::parse("# Open\n"), "Open", handed.recorder("Open"));
    // Without the main loop running, nothing can be handed over before the window closes;
    // by now the large page is likely under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(runUntil([&] { return !handed.titles.empty(); }, 20000));
  runFor(300);
  EXPECT_EQ(handed.titles, std::vector<std::string>{"Open"});
}

}  // namespace
}  // namespace wren

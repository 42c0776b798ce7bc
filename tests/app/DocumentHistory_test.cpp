// Back and Forward through the documents of a window, with where each was scrolled to.

#include "app/core/DocumentHistory.h"

#include <gtest/gtest.h>

namespace wren {
namespace {

TEST(DocumentHistory, BackAndForwardReturnToWhereEachDocumentWasScrolled) {
  DocumentHistory history("/p/a.md");
  EXPECT_FALSE(history.canGoBack());
  history.visit("/p/b.md", 340);
  history.visit("/p/c.md", 25);
  // Each step's argument is the scroll position of the document being left. 700 is stored in
  // c.md's entry, and b.md comes back with the 25 that visit stored when it was left for c.md.
  EXPECT_EQ(history.back(700), (HistoryEntry{"/p/b.md", 25}));
  EXPECT_EQ(history.back(10), (HistoryEntry{"/p/a.md", 340}));
  EXPECT_EQ(history.back(0), std::nullopt);
  EXPECT_EQ(history.forward(55), (HistoryEntry{"/p/b.md", 10}));
  EXPECT_EQ(history.forward(12), (HistoryEntry{"/p/c.md", 700}));
  EXPECT_EQ(history.forward(0), std::nullopt);
  EXPECT_EQ(history.entries()[0], (HistoryEntry{"/p/a.md", 55}));
}

TEST(DocumentHistory, VisitingAfterGoingBackDropsWhatWasAhead) {
  DocumentHistory history("/p/a.md");
  history.visit("/p/b.md", 0);
  history.visit("/p/c.md", 0);
  history.back(0);
  history.back(0);
  history.visit("/p/d.md", 90);
  EXPECT_FALSE(history.canGoForward());
  // a.md was current when d.md was visited, so the 90 lands in its entry; b.md and c.md lay ahead
  // of it and are gone.
  EXPECT_EQ(history.entries(), (std::vector<HistoryEntry>{{"/p/a.md", 90}, {"/p/d.md", 0}}));
}

TEST(DocumentHistory, AStepWhoseDocumentCannotBeShownIsUndone) {
  DocumentHistory history("/p/a.md");
  history.visit("/p/gone.md", 0);
  history.visit("/p/c.md", 0);
  history.back(30);
  // true marks the step as one back, so undoing it returns to c.md with the 30 just stored.
  history.undoStep(true);
  EXPECT_EQ(history.current(), (HistoryEntry{"/p/c.md", 30}));
  history.back(0);
  history.back(0);
  history.forward(0);
  // The step undone is a forward one from a.md, hence false.
  history.undoStep(false);
  EXPECT_EQ(history.current().path, "/p/a.md");
  history.replaceCurrent("/p/other.md");
  EXPECT_EQ(history.current().path, "/p/other.md");
}

}  // namespace
}  // namespace wren

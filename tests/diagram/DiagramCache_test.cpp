// The cache of drawn diagrams: keys, the folder that outlives the process and its bound, and
// the fences of a page written from what it holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "diagram/DiagramCache.h"
#include "diagram/DiagramFences.h"

namespace wren {
namespace {

// Fills label and size as well as the SVG, so a round trip through a file has something to lose;
// 120.5 would show a width cut to a whole number.
Diagram drawn(std::string svg) {
  Diagram d;
  d.outcome = Diagram::Outcome::drawn;
  d.svg = std::move(svg);
  d.label = "Flowchart";
  d.width = 120.5;
  d.height = 40;
  return d;
}

class CacheFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("wren-diagram-cache-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a stopped run with the same process id may have left. The folder is not made
    // here, so the cache has to create it.
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // A missing folder counts as no files, because directory_iterator throws on a path that does not
  // exist.
  std::size_t files() const {
    std::size_t n = 0;
    if (std::filesystem::exists(folder_))
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++n;
    return n;
  }
  std::filesystem::path folder_;
};

TEST(DiagramHash, StableAndDistinct) {
  EXPECT_EQ(diagramHash("flowchart LR\nA-->B\n"), diagramHash("flowchart LR\nA-->B\n"));
  EXPECT_EQ(diagramHash("").size(), 32u);
  EXPECT_NE(diagramHash("a"), diagramHash("b"));
  // NUL bytes count too: one and two of them must differ, which a hash that stopped at the first
  // NUL would miss.
  EXPECT_NE(diagramHash(std::string(1, '\0')), diagramHash(std::string(2, '\0')));
  EXPECT_EQ(diagramHash("graph TD"), diagramHash("graph TD")) << "the same in every run: keys of the folder";
}

TEST(DiagramFile, ReadsBackWhatItWroteAndRefusesTheRest) {
  Diagram error;
  error.outcome = Diagram::Outcome::syntaxError;
  error.message = "Parse error on line 2";
  // The picture has a line that is only a number, which a reader splitting at line breaks could
  // take for the next field.
  for (const Diagram& d : {drawn("<svg>\n2\n</svg>"), error}) {
    const std::optional<Diagram> back = parseDiagram(serializeDiagram(d));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->outcome, d.outcome);
    EXPECT_EQ(back->svg, d.svg);
    EXPECT_EQ(back->message, d.message);
    EXPECT_EQ(back->label, d.label);
    EXPECT_DOUBLE_EQ(back->width, d.width);
  }
  const std::string good = serializeDiagram(drawn("<svg/>"));
  // Nothing at all, no header, a record cut in half, a length of 999999 with a few bytes behind
  // it, and a drawn record whose first length is 0: each must give nullopt, not a partly filled
  // diagram.
  for (const std::string& bad : {std::string(), std::string("garbage"), good.substr(0, good.size() / 2),
                                 std::string("wren-diagram 1\ndrawn\n999999\n<svg/>\n"),
                                 std::string("wren-diagram 1\ndrawn\n0\n\n0\n\n0 0\n")}) {
    EXPECT_FALSE(parseDiagram(bad).has_value()) << bad;
  }
}

// The first cache ends with the inner block, so what the second one finds can only come from the
// folder. Three stores leave two files: one per theme of the same source, and none for the diagram
// without a picture.
TEST_F(CacheFolder, KeptForTheNextStartByThemeAndSource) {
  {
    DiagramCache cache;
    cache.setFolder(folder_.string(), 1 << 20);
    cache.store("graph TD\nA-->B", DiagramTheme::light, drawn("<svg>light</svg>"));
    cache.store("graph TD\nA-->B", DiagramTheme::dark, drawn("<svg>dark</svg>"));
    cache.store("graph TD\nslow", DiagramTheme::light, Diagram{});  // too large: memory only
    EXPECT_TRUE(cache.find("graph TD\nslow", DiagramTheme::light).has_value());
  }
  EXPECT_EQ(files(), 2u);
  DiagramCache next;
  next.setFolder(folder_.string(), 1 << 20);
  EXPECT_EQ(next.find("graph TD\nA-->B", DiagramTheme::light)->svg, "<svg>light</svg>");
  EXPECT_EQ(next.find("graph TD\nA-->B", DiagramTheme::dark)->svg, "<svg>dark</svg>");
  EXPECT_FALSE(next.find("graph TD\nA-->C", DiagramTheme::light).has_value());
  EXPECT_FALSE(next.find("graph TD\nslow", DiagramTheme::light).has_value());
}

// Six pictures of just over 3000 bytes make more than 18000 against a bound of 10000, so at most
// three can stay. At least two must, which rules out emptying the folder to get under the bound.
TEST_F(CacheFolder, BoundedOldestDropped) {
  DiagramCache cache;
  const std::string big(3000, 'x');
  cache.setFolder(folder_.string(), 10000);
  for (int i = 0; i < 6; ++i) {
    cache.store("diagram " + std::to_string(i), DiagramTheme::light, drawn("<svg>" + big + "</svg>"));
  }
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) total += entry.file_size();
  EXPECT_LE(total, 10000u);
  EXPECT_GE(files(), 2u);
  // A fresh cache has to read the file; the one that stored it could answer from memory.
  DiagramCache next;
  next.setFolder(folder_.string(), 10000);
  EXPECT_TRUE(next.find("diagram 5", DiagramTheme::light).has_value()) << "the newest stays";
}

TEST_F(CacheFolder, BrokenFilesAreNotDiagrams) {
  DiagramCache cache;
  cache.setFolder(folder_.string(), 1 << 20);
  cache.store("graph TD", DiagramTheme::light, drawn("<svg/>"));
  // Opening the stream empties the file, and the temporary closes it at the end of the statement,
  // so the text is on disk before the next cache looks. The file name still fits the key; only the
  // content is wrong.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::ofstream(entry.path()) << "half a fi";
  DiagramCache next;
  next.setFolder(folder_.string(), 1 << 20);
  EXPECT_FALSE(next.find("graph TD", DiagramTheme::light).has_value());
}

// A folder where a file stands (as root may write anywhere else) keeps nothing; one that
// can be made does, and the probe leaves nothing behind.
TEST_F(CacheFolder, SaysWhetherTheFolderKeepsFiles) {
  DiagramCache cache;
  EXPECT_FALSE(cache.canKeepFiles()) << "no folder";
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "file") << "not a folder";
  cache.setFolder((folder_ / "file" / "diagrams").string(), 1 << 20);
  EXPECT_FALSE(cache.canKeepFiles());
  cache.setFolder((folder_ / "made" / "diagrams").string(), 1 << 20);
  EXPECT_TRUE(cache.canKeepFiles());
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "made" / "diagrams"));
}

TEST(DiagramFences, PlaceholderUntilBothThemesAreDrawn) {
  DiagramCache cache;
  // The same writer answers differently after the stores below, so it looks in the cache on each
  // call and the cache has to outlive it.
  const auto writer = diagramFenceWriter(cache);
  EXPECT_FALSE(writer("python", "x = 1").has_value());
  const std::string source = "graph TD\nA-->B\n";
  const std::string pending = writer("mermaid", source).value();
  EXPECT_NE(pending.find("diagram-pending"), std::string::npos);
  EXPECT_NE(pending.find("data-diagram=\"" + diagramKey(source) + "\""), std::string::npos);
  EXPECT_NE(pending.find("A--&gt;B"), std::string::npos) << "the source stays readable meanwhile";
  EXPECT_FALSE(finishedDiagramFigure(cache, source).has_value());
  cache.store(source, DiagramTheme::light, drawn("<svg>L</svg>"));
  // One theme is not enough: the finished figure carries both pictures, so it is held back until
  // the dark one is there.
  EXPECT_FALSE(finishedDiagramFigure(cache, source).has_value());
  cache.store(source, DiagramTheme::dark, drawn("<svg>D</svg>"));
  const std::string done = writer("mermaid", source).value();
  EXPECT_EQ(done.find("diagram-pending"), std::string::npos);
  EXPECT_NE(done.find("<svg>L</svg>"), std::string::npos);
  EXPECT_NE(done.find("<svg>D</svg>"), std::string::npos);
  EXPECT_EQ(finishedDiagramFigure(cache, source), done);
}

TEST(DiagramFences, FailuresShowAtOnce) {
  DiagramCache cache;
  Diagram error;
  error.outcome = Diagram::Outcome::syntaxError;
  error.message = "Parse error on line 2";
  // Only the light theme is stored; the error is shown without waiting for the dark one.
  cache.store("graph TD\nA -->", DiagramTheme::light, error);
  const std::string failed = diagramFenceWriter(cache)("mermaid", "graph TD\nA -->").value();
  EXPECT_NE(failed.find("Parse error on line 2"), std::string::npos);
  EXPECT_EQ(failed.find("diagram-pending"), std::string::npos);
  // 60009 bytes with nothing stored for them: the length alone decides.
  const std::string huge = "graph TD\n" + std::string(60000, 'A');
  const std::string large = diagramFenceWriter(cache)("mermaid", huge).value();
  EXPECT_NE(large.find("Diagram too large to draw"), std::string::npos);
}

}  // namespace
}  // namespace wren

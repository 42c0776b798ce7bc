// Several threads highlighting at once (each with its own definitions in the module) get
// what one thread gets.

#include <string>
#include <thread>
#include <vector>

#include "tests/syntax/SyntaxTestSupport.h"

namespace wren {
namespace {

// Highlights the same blocks of code on one thread and then on four at once, and expects equal
// tokens. blocks() builds the input, highlightAll() runs it in order, and the single-threaded
// result is the reference, checked for itself before the threads start.
class CodeHighlightingThreads : public test::WithSyntaxModule {};

struct Block {
  const char* language;
  std::string code;
};

// The letters outside ASCII take more than one byte in UTF-8, so a mix-up of byte and character
// offsets would show.
std::vector<Block> blocks() {
  std::string python;
  std::string cpp;
  std::string yaml;
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    python += "def f" + n + "(x):\n    \"\"\"Dök " + n + ".\"\"\"\n    return x * " + n + "  # ✓\n";
    cpp += "int f" + n + "(int x) { /* ü */ return x << " + n + "; }\n";
    yaml += "key" + n + ": \"välue\" # c\n";
  }
  return {{"python", python}, {"c++", cpp}, {"yml", yaml}, {"bash", "for f in *; do echo \"$f\"; done\n"},
          {"json", "{\"a\": [1, 2.5, null]}\n"}, {"rs", "fn main() { let x = 5; }\n"}, {"text", "plain\n"}};
}

using Results = std::vector<std::optional<std::vector<CodeToken>>>;

Results highlightAll(const std::vector<Block>& all) {
  Results results;
  for (const Block& block : all) results.push_back(highlightCode(block.language, block.code));
  return results;
}

TEST_F(CodeHighlightingThreads, FourThreadsAtOnceMatchOne) {
  const std::vector<Block> all = blocks();
  const Results expected = highlightAll(all);
  for (std::size_t i = 0; i < all.size(); ++i) {
    // "text" is the one language here that must give no result.
    ASSERT_EQ(expected[i].has_value(), std::string_view(all[i].language) != "text") << all[i].language;
    if (expected[i]) test::expectWellFormed(*expected[i], all[i].code);
  }

  constexpr int kThreads = 4;
  constexpr int kRounds = 5;
  // Sized before the threads start, so each one appends only to its own element and no lock is
  // needed.
  std::vector<std::vector<Results>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads run.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) seen[t].push_back(highlightAll(all));
    });
  }
  // All threads must end before seen is read.
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    for (int round = 0; round < kRounds; ++round) {
      EXPECT_EQ(seen[t][round], expected) << "thread " << t << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace wren

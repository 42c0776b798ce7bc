/*
 * Runs a table of command lines through the functions that recognise scripted runs. A self-test
 * needs both its folder and its marker, in either order and each with a value. A complete
 * self-test makes snapshotsFolder return nothing, while an incomplete one leaves the screenshot
 * folder in force.
 */
#include "app/core/ScriptedRuns.h"

#include <gtest/gtest.h>

namespace wren {
namespace {

TEST(ScriptedRuns, WhichRunTheArgumentsAskFor) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> selfTestFolder;
    std::optional<std::string> snapshots;
  };
  const std::string p = "wrenfold-markdown";
  const Case cases[] = {
      {{p}, std::nullopt, std::nullopt},
      {{p, "--ui-self-test", "/t", "--smoke-marker", "/t/report"}, "/t", std::nullopt},
      {{p, "--smoke-marker", "/t/report", "--ui-self-test", "/t"}, "/t", std::nullopt},
      {{p, "--ui-self-test", "/t"}, std::nullopt, std::nullopt},           // no marker
      {{p, "--ui-self-test", "/t", "--smoke-marker"}, std::nullopt, std::nullopt},  // marker without value
      {{p, "--smoke-marker", "/t/report", "--ui-self-test"}, std::nullopt, std::nullopt},
      {{p, "--snapshots", "/shots", "Doc.md"}, std::nullopt, "/shots"},
      {{p, "Doc.md", "--snapshots"}, std::nullopt, std::nullopt},          // no folder
      // Both asked for: only the self-test runs.
      {{p, "--snapshots", "/shots", "--ui-self-test", "/t", "--smoke-marker", "/r"}, "/t", std::nullopt},
      // A self-test that cannot be made leaves the screenshot run.
      {{p, "--snapshots", "/shots", "--ui-self-test", "/t"}, std::nullopt, "/shots"},
  };
  for (const Case& c : cases) {
    const auto selfTest = uiSelfTestArguments(c.args);
    // Reducing the result to its folder lets one comparison check both whether there is a
    // self-test and where it runs.
    EXPECT_EQ(selfTest ? std::optional(selfTest->folder) : std::nullopt, c.selfTestFolder) << c.args.size();
    if (selfTest) {
      EXPECT_FALSE(selfTest->marker.empty());
    }
    EXPECT_EQ(snapshotsFolder(c.args), c.snapshots) << c.args.size();
  }
  EXPECT_FALSE(asksForScriptedRun({p, "Doc.md"}));
  // The bare option already counts as asking, although it names no folder to put pictures in.
  EXPECT_TRUE(asksForScriptedRun({p, "--snapshots"}));
}

}  // namespace
}  // namespace wren

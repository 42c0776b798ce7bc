// Flattening applies the runs in order; a run replaces only the attributes it sets.

#include "highlight/SourceHighlighter.h"

#include <gtest/gtest.h>

#include <vector>

namespace wren {
namespace {

using enum ColorRole;

// Ranges are written as location and length, not as begin and end: {3, 5} covers units 3 to 7.
// Attributes given as {} in expected are the default ones, for units that no run touches.
struct FlattenCase {
  const char* name;
  std::size_t length;
  std::vector<AttributeRun> runs;
  std::vector<StyledSpan> expected;
};

class Flatten : public testing::TestWithParam<FlattenCase> {};

// The result is filled by hand, so flatten is tested apart from the highlighting rules. Its length
// bounds the spans: with length 2, the run {1, 5} is cut to {1, 1} and the run {7, 3} gives no
// span.
TEST_P(Flatten, GivesFinalAttributesAsMergedSpans) {
  const FlattenCase& c = GetParam();
  HighlightResult result;
  result.length = c.length;
  result.highlighted = true;
  result.runs = c.runs;
  EXPECT_EQ(SourceHighlighter::flatten(result), c.expected);
}

// In the overlap case, unit 3 is covered by the first three runs: indigo bold, then italic, then
// pink, which ends as pink italic. Units 6 and 7 lie past the first run's end, so they keep the
// pink but fall back to the base font. The name of each case becomes part of the test's name, so
// it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Runs, Flatten,
    testing::Values(
        FlattenCase{"NoRunsOneBaseSpan", 4, {}, {{{0, 4}, {}}}},
        FlattenCase{"OverlapsReplaceOnlyTheAttributesTheySet",
                    10,
                    {{{0, 6}, {.color = systemIndigoColor, .font = FontVariant::bold}},
                     {{2, 2}, {.font = FontVariant::italic}},
                     {{3, 5}, {.color = systemPinkColor}},
                     {{9, 1}, {.strikethroughStyle = 1}}},
                    {{{0, 2}, {systemIndigoColor, FontVariant::bold, false}},
                     {{2, 1}, {systemIndigoColor, FontVariant::italic, false}},
                     {{3, 1}, {systemPinkColor, FontVariant::italic, false}},
                     {{4, 2}, {systemPinkColor, FontVariant::bold, false}},
                     {{6, 2}, {systemPinkColor, FontVariant::base, false}},
                     {{8, 1}, {}},
                     {{9, 1}, {labelColor, FontVariant::base, true}}}},
        FlattenCase{"LaterRunWinsWhereBothSetTheSameAttribute",
                    3,
                    {{{0, 3}, {.color = linkColor, .font = FontVariant::bold}},
                     {{0, 3}, {.color = secondaryLabelColor, .font = FontVariant::base}}},
                    {{{0, 3}, {secondaryLabelColor, FontVariant::base, false}}}},
        FlattenCase{"AdjacentEqualSpansMerge",
                    5,
                    {{{0, 2}, {.font = FontVariant::bold}}, {{2, 2}, {.font = FontVariant::bold}}},
                    {{{0, 4}, {labelColor, FontVariant::bold, false}}, {{4, 1}, {}}}},
        FlattenCase{"RunsPastTheEndAreCut",
                    2,
                    {{{1, 5}, {.color = linkColor}}, {{7, 3}, {.color = systemTealColor}}},
                    {{{0, 1}, {}}, {{1, 1}, {linkColor, FontVariant::base, false}}}}),
    [](const testing::TestParamInfo<FlattenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wren

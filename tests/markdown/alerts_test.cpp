/*
 * Checks how one line is recognised as an alert marker and that each alert kind has a title, an
 * icon and a colour. Case, outer spaces and a trailing carriage return do not matter, but the
 * brackets must hold exactly a known word and nothing may follow them.
 */
#include "markdown/Alerts.h"

#include <gtest/gtest.h>

namespace wren::md {
namespace {

TEST(Alerts, MarkerLines) {
  struct Case {
    const char* line;
    std::optional<AlertKind> kind;
  } cases[] = {
      {"[!NOTE]", AlertKind::Note},        {"[!note]", AlertKind::Note},       {"  [!Tip]  ", AlertKind::Tip},
      {"[!IMPORTANT]\r", AlertKind::Important}, {"[!WARNING]", AlertKind::Warning}, {"[!caution]", AlertKind::Caution},
      {"[!INFO]", std::nullopt},           {"[!NOTE] text", std::nullopt},     {"[NOTE]", std::nullopt},
      {"[!NOTE", std::nullopt},            {"[! NOTE]", std::nullopt},         {"", std::nullopt},
      {"[!]", std::nullopt},               {"[!NOTES]", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(alertKindOfLine(c.line), c.kind) << '"' << c.line << '"';
}

TEST(Alerts, EachKindHasTitleIconAndColour) {
  for (auto kind : {AlertKind::Note, AlertKind::Tip, AlertKind::Important, AlertKind::Warning, AlertKind::Caution}) {
    EXPECT_FALSE(alertTitle(kind).empty());
    EXPECT_TRUE(alertIconSVG(kind).starts_with("<svg")) << alertName(kind);
    EXPECT_TRUE(alertIconSVG(kind).ends_with("</svg>")) << alertName(kind);
    // Six characters leave no room for a leading # before the colour digits.
    EXPECT_EQ(alertColorHex(kind).size(), 6u);
  }
}

}  // namespace
}  // namespace wren::md

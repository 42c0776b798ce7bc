#include "markdown/EmojiShortcodes.h"

#include <gtest/gtest.h>

namespace wren::md {
namespace {

TEST(EmojiShortcodes, KnownNamesAndAliases) {
  struct Case {
    const char* name;
    const char* emoji;
  } cases[] = {
      {"tada", "\U0001F389"},  {"+1", "\U0001F44D"},      {"thumbsup", "\U0001F44D"},
      {"-1", "\U0001F44E"},    {"100", "\U0001F4AF"},     {"smile", "\U0001F604"},
      {"zzz", "\U0001F4A4"},   {"grinning", "\U0001F600"}, {"heart", "\u2764\uFE0F"},
  };
  for (const auto& c : cases) EXPECT_EQ(emojiForShortcode(c.name), c.emoji) << c.name;
}

TEST(EmojiShortcodes, UnknownNamesHaveNone) {
  for (const char* name : {"", "not_an_emoji", "Tada", "tada ", "30", "tad", "tadaa", ":tada:"})
    EXPECT_TRUE(emojiForShortcode(name).empty()) << name;
}

}  // namespace
}  // namespace wren::md

/*
 * Checks the shortcode table by direct lookup, then the splitter that cuts running text into plain
 * pieces and emoji.
 */
#include "markdown/EmojiShortcodes.h"

#include <gtest/gtest.h>

#include <string>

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

// Names match whole and by exact case, without their colons; a prefix such as "tad" finds nothing.
TEST(EmojiShortcodes, UnknownNamesHaveNone) {
  for (const char* name : {"", "not_an_emoji", "Tada", "tada ", "30", "tad", "tadaa", ":tada:"})
    EXPECT_TRUE(emojiForShortcode(name).empty()) << name;
}

// Brackets show which callback got each piece. Plain pieces are joined, so their number is not
// tested.
std::string marked(std::string_view text) {
  std::string out;
  splitShortcodes(
      text, [&](std::string_view plain) { out += plain; },
      [&](std::string_view emoji) { out += "[" + std::string(emoji) + "]"; });
  return out;
}

// A colon that closes an unknown name can still open the next: in "10:30:tada:" the name "30"
// fails, and its second colon then starts ":tada:".
TEST(EmojiShortcodes, SplitsTextAtKnownNamesOnly) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Shipped :tada: today", "Shipped [\U0001F389] today"},
      {":+1::-1:", "[\U0001F44D][\U0001F44E]"},
      {"at 10:30:00 sharp", "at 10:30:00 sharp"},
      {"10:30:tada:", "10:30[\U0001F389]"},
      {":not_an_emoji: and :tada", ":not_an_emoji: and :tada"},
      {"::::", "::::"},
      {"a:b c:d", "a:b c:d"},
      {"", ""},
      {":Tada:", ":Tada:"},
      {":tada: :", "[\U0001F389] :"},
  };
  for (const auto& c : cases) EXPECT_EQ(marked(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace wren::md

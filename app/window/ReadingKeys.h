#pragma once
// Keys for reading without the mouse while the page has the keyboard focus: one table, from
// which both the page's key handler and the Keyboard Shortcuts window are made. They are
// plain letters, so they act only on the page, never in a field or in the source text.

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <span>

namespace wren {

enum class ReadingCommand {
  LineDown,
  LineUp,
  ScreenDown,
  ScreenUp,
  Start,
  End,
  PreviousHeading,
  NextHeading,
  Find,
  NextMatch,
  PreviousMatch,
  ToggleOutline,
};

struct ReadingKey {
  ReadingCommand command;
  const char* title;                // as the Keyboard Shortcuts window says it
  std::array<const char*, 2> keys;  // GTK accelerators; the second may be nullptr
};

std::span<const ReadingKey> readingKeyTable();

// The command of a key press, if the table has one: only the modifiers a key names count
// (Shift for Shift+Space); with Control, Alt or Super held, none.
const ReadingKey* readingKeyFor(guint keyval, GdkModifierType state);

// Hands the page's key presses that the table names to `run`, before the page sees them;
// a key `run` declines (returns false) goes on to the page.
void installReadingKeys(GtkWidget* page, std::function<bool(ReadingCommand)> run);

}  // namespace wren

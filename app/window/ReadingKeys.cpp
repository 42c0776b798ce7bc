/*
 * Turns key presses on the page into reading commands. A table pairs each command with one or two
 * accelerators; readingKeyFor looks a press up in it, and installReadingKeys puts a key controller
 * on a widget that hands the command found to a callback. The callback's answer decides whether
 * the press stops there or goes on to the page.
 */
#include "app/window/ReadingKeys.h"

#include <memory>

namespace wren {

namespace {

// Searched from the top, the first match winning; nullptr fills the place of a missing second key.
constexpr ReadingKey kReadingKeys[] = {
    {ReadingCommand::LineDown, "Scroll down a line", {"j", "Down"}},
    {ReadingCommand::LineUp, "Scroll up a line", {"k", "Up"}},
    {ReadingCommand::ScreenDown, "Scroll down a screen", {"space", nullptr}},
    {ReadingCommand::ScreenUp, "Scroll up a screen", {"<Shift>space", nullptr}},
    {ReadingCommand::Start, "Go to the start", {"g", "Home"}},
    {ReadingCommand::End, "Go to the end", {"<Shift>g", "End"}},
    {ReadingCommand::PreviousHeading, "Go to the previous heading", {"bracketleft", nullptr}},
    {ReadingCommand::NextHeading, "Go to the next heading", {"bracketright", nullptr}},
    {ReadingCommand::Find, "Find", {"slash", nullptr}},
    {ReadingCommand::NextMatch, "Next match", {"n", nullptr}},
    {ReadingCommand::PreviousMatch, "Previous match", {"<Shift>n", nullptr}},
    {ReadingCommand::ToggleOutline, "Show or hide the outline", {"o", nullptr}},
};

// Lock keys are left out, so Caps Lock or Num Lock does not stop a match.
constexpr GdkModifierType kCounted =
    static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK);

// The counted modifiers must be equal, not merely included: Shift with G fits "<Shift>g" and not
// "g", and Control with J fits nothing in the table.
bool matches(const char* accelerator, guint keyval, GdkModifierType state) {
  guint key = 0;
  GdkModifierType modifiers{};
  if (accelerator == nullptr || !gtk_accelerator_parse(accelerator, &key, &modifiers)) return false;
  // "G" comes as the capital with Shift held; the table names the lower-case key.
  return gdk_keyval_to_lower(keyval) == gdk_keyval_to_lower(key) && (state & kCounted) == modifiers;
}

}  // namespace

std::span<const ReadingKey> readingKeyTable() { return kReadingKeys; }

const ReadingKey* readingKeyFor(guint keyval, GdkModifierType state) {
  for (const ReadingKey& entry : kReadingKeys) {
    for (const char* accelerator : entry.keys) {
      if (matches(accelerator, keyval, state)) return &entry;
    }
  }
  return nullptr;
}

void installReadingKeys(GtkWidget* page, std::function<bool(ReadingCommand)> run) {
  GtkEventController* keys = gtk_event_controller_key_new();
  // Before the page: WebKit would scroll by its own steps for some of these keys.
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  auto* handler = new std::function<bool(ReadingCommand)>(std::move(run));
  // The controller owns the callback and deletes it when it is itself destroyed; the page takes
  // the controller over below.
  g_object_set_data_full(G_OBJECT(keys), "wren-reading-run", handler, +[](gpointer data) {
    delete static_cast<std::function<bool(ReadingCommand)>*>(data);
  });
  g_signal_connect(keys, "key-pressed", G_CALLBACK(+[](GtkEventControllerKey* self, guint keyval, guint,
                                                       GdkModifierType state, gpointer) -> gboolean {
    const ReadingKey* entry = readingKeyFor(keyval, state);
    if (entry == nullptr) return FALSE;
    auto* handler = static_cast<std::function<bool(ReadingCommand)>*>(g_object_get_data(G_OBJECT(self), "wren-reading-run"));
    // False lets the key travel on to the page, as when the callback declines a next match with
    // nothing to find.
    return (*handler)(entry->command);
  }), nullptr);
  gtk_widget_add_controller(page, keys);
}

}  // namespace wren

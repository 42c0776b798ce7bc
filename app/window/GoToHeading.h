#pragma once
// Go to Heading: a popover with a search field; the headings that match what is typed (as
// a substring, or their letters in order) are listed best first, and Enter goes to the
// first, or to the one chosen with the arrow keys.

#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "app/core/Outline.h"

namespace wren {

// Shows the popover pointing at `anchor`; `jump` gets the heading chosen.
GtkPopover* showGoToHeading(GtkWidget* anchor, std::vector<OutlineEntry> headings,
                            std::function<void(const OutlineEntry&)> jump);

}  // namespace wren

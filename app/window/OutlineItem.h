#pragma once
// The object each outline row shows: the number of a heading in the panel's list, and the
// headings nested under it.

#include <gio/gio.h>

G_BEGIN_DECLS

#define WREN_TYPE_OUTLINE_ITEM (wren_outline_item_get_type())
G_DECLARE_FINAL_TYPE(WrenOutlineItem, wren_outline_item, WREN, OUTLINE_ITEM, GObject)

WrenOutlineItem* wren_outline_item_new(guint index);
guint wren_outline_item_index(WrenOutlineItem* item);
// The nested headings' items; the item keeps the store.
GListStore* wren_outline_item_children(WrenOutlineItem* item);

G_END_DECLS

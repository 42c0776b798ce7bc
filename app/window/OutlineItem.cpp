/*
 * A small GObject that pairs a heading's number with a list store for the headings below it, so
 * that GTK list models can hold it.
 */
#include "app/window/OutlineItem.h"

struct _WrenOutlineItem {
  GObject parent_instance;
  guint index;
  GListStore* children;
};

G_DEFINE_TYPE(WrenOutlineItem, wren_outline_item, G_TYPE_OBJECT)

static void wren_outline_item_dispose(GObject* object) {
  // Clears the pointer as well, as dispose may run more than once.
  g_clear_object(&WREN_OUTLINE_ITEM(object)->children);
  G_OBJECT_CLASS(wren_outline_item_parent_class)->dispose(object);
}

static void wren_outline_item_class_init(WrenOutlineItemClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = wren_outline_item_dispose;
}

// Every item gets a store, so a heading without children has an empty one, not null.
static void wren_outline_item_init(WrenOutlineItem* item) { item->children = g_list_store_new(WREN_TYPE_OUTLINE_ITEM); }

WrenOutlineItem* wren_outline_item_new(guint index) {
  auto* item = static_cast<WrenOutlineItem*>(g_object_new(WREN_TYPE_OUTLINE_ITEM, nullptr));
  item->index = index;
  return item;
}

guint wren_outline_item_index(WrenOutlineItem* item) { return item->index; }

GListStore* wren_outline_item_children(WrenOutlineItem* item) { return item->children; }

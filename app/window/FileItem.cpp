/*
 * Implements a GObject that carries one file or folder entry for a list model. The constructor
 * copies both strings and gives a folder an empty store, which other code fills later. The getters
 * hand back the item's own pointers, so callers must hold a reference to the item while they use
 * them.
 */
#include "app/window/FileItem.h"

struct _WrenFileItem {
  GObject parent_instance;
  char* name;
  char* path;
  gboolean isFolder;
  gboolean listed;
  GListStore* children;
};

G_DEFINE_TYPE(WrenFileItem, wren_file_item, G_TYPE_OBJECT)

static void wren_file_item_dispose(GObject* object) {
  // Dispose can run more than once, so the pointer is cleared along with the reference.
  g_clear_object(&WREN_FILE_ITEM(object)->children);
  G_OBJECT_CLASS(wren_file_item_parent_class)->dispose(object);
}

static void wren_file_item_finalize(GObject* object) {
  WrenFileItem* item = WREN_FILE_ITEM(object);
  g_free(item->name);
  g_free(item->path);
  G_OBJECT_CLASS(wren_file_item_parent_class)->finalize(object);
}

static void wren_file_item_class_init(WrenFileItemClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = wren_file_item_dispose;
  G_OBJECT_CLASS(klass)->finalize = wren_file_item_finalize;
}

// GObject zero-fills a new instance, so `children` starts null and `listed` starts FALSE.
static void wren_file_item_init(WrenFileItem*) {}

WrenFileItem* wren_file_item_new(const char* name, const char* path, gboolean is_folder) {
  auto* item = static_cast<WrenFileItem*>(g_object_new(WREN_TYPE_FILE_ITEM, nullptr));
  item->name = g_strdup(name);
  item->path = g_strdup(path);
  item->isFolder = is_folder;
  // The store exists before anything is read, which lets a row be expandable while still empty.
  if (is_folder) item->children = g_list_store_new(WREN_TYPE_FILE_ITEM);
  return item;
}

const char* wren_file_item_name(WrenFileItem* item) { return item->name; }
const char* wren_file_item_path(WrenFileItem* item) { return item->path; }
gboolean wren_file_item_is_folder(WrenFileItem* item) { return item->isFolder; }
GListStore* wren_file_item_children(WrenFileItem* item) { return item->children; }
gboolean wren_file_item_listed(WrenFileItem* item) { return item->listed; }
void wren_file_item_set_listed(WrenFileItem* item, gboolean listed) { item->listed = listed; }

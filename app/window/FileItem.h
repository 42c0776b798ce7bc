#pragma once
// The object each row of the files panel shows: a document or folder of the project, and
// for a folder the store its rows are listed into once it is opened.

#include <gio/gio.h>

G_BEGIN_DECLS

#define WREN_TYPE_FILE_ITEM (wren_file_item_get_type())
G_DECLARE_FINAL_TYPE(WrenFileItem, wren_file_item, WREN, FILE_ITEM, GObject)

WrenFileItem* wren_file_item_new(const char* name, const char* path, gboolean is_folder);
const char* wren_file_item_name(WrenFileItem* item);
const char* wren_file_item_path(WrenFileItem* item);
gboolean wren_file_item_is_folder(WrenFileItem* item);
// A folder's rows; the item keeps the store (nothing for a document).
GListStore* wren_file_item_children(WrenFileItem* item);
// Whether the folder's listing has been asked for.
gboolean wren_file_item_listed(WrenFileItem* item);
void wren_file_item_set_listed(WrenFileItem* item, gboolean listed);

G_END_DECLS

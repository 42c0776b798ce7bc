#pragma once
// The GTK side of the document layer: reader windows, the recent list, error messages.

#include <gtk/gtk.h>

#include "app/core/DocumentController.h"
#include "app/window/ReaderWindow.h"
#include "app/window/RecentDocuments.h"

namespace wren {

class GtkDocumentHost final : public DocumentHost {
 public:
  GtkDocumentHost(GtkApplication* application, RecentDocuments& recent, ReaderServices& services)
      : application_(application), recent_(recent), services_(services) {}

  std::unique_ptr<DocumentView> makeView(ReaderDocument& document) override;
  void noteRecent(const std::string& path) override;
  void reportOpenFailure(const std::string& path, const std::string& reason) override;

 private:
  GtkApplication* application_;
  RecentDocuments& recent_;
  ReaderServices& services_;
};

}  // namespace wren

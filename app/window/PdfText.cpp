/*
 * Collects the page count and joined text of a PDF through four functions looked up in
 * poppler-glib at run time. The first call loads the library and keeps the outcome, good or bad,
 * for later ones. Each read then opens the document by its URI and walks the pages in order,
 * releasing each page before the next.
 */
#include "app/window/PdfText.h"

#include <glib-object.h>
#include <gmodule.h>

namespace wren {

namespace {

// The few poppler-glib calls needed, looked up once.
struct Poppler {
  using NewFromFile = GObject* (*)(const char* uri, const char* password, GError** error);
  using PageCount = int (*)(GObject* document);
  using Page = GObject* (*)(GObject* document, int index);
  using Text = char* (*)(GObject* page);
  NewFromFile newFromFile = nullptr;
  PageCount pageCount = nullptr;
  Page page = nullptr;
  Text text = nullptr;

  static const Poppler* load() {
    // A static local is initialised once, so a missing library is not looked for again.
    static const Poppler* loaded = [] () -> const Poppler* {
      GModule* module = g_module_open("libpoppler-glib.so.8", G_MODULE_BIND_LAZY);
      if (module == nullptr) return nullptr;
      auto* poppler = new Poppler;
      // One missing symbol gives null, so a table handed out has all four pointers set.
      const bool found =
          g_module_symbol(module, "poppler_document_new_from_file", reinterpret_cast<gpointer*>(&poppler->newFromFile)) &&
          g_module_symbol(module, "poppler_document_get_n_pages", reinterpret_cast<gpointer*>(&poppler->pageCount)) &&
          g_module_symbol(module, "poppler_document_get_page", reinterpret_cast<gpointer*>(&poppler->page)) &&
          g_module_symbol(module, "poppler_page_get_text", reinterpret_cast<gpointer*>(&poppler->text));
      return found ? poppler : nullptr;  // the module stays loaded for the rest of the run
    }();
    return loaded;
  }
};

}  // namespace

std::optional<PdfText> readPdfText(const std::string& path) {
  const Poppler* poppler = Poppler::load();
  if (poppler == nullptr) return std::nullopt;
  // The conversion fails for a relative path, which therefore reads as nothing.
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return std::nullopt;
  GObject* document = poppler->newFromFile(uri, nullptr, nullptr);
  g_free(uri);
  if (document == nullptr) return std::nullopt;
  PdfText read;
  read.pages = poppler->pageCount(document);
  for (int i = 0; i < read.pages; ++i) {
    GObject* page = poppler->page(document, i);
    // A page that cannot be opened adds no text but still counts in `pages`.
    if (page == nullptr) continue;
    char* text = poppler->text(page);
    if (text != nullptr) read.text += text;
    g_free(text);
    g_object_unref(page);
  }
  g_object_unref(document);
  return read;
}

}  // namespace wren

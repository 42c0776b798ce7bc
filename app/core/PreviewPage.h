#pragma once
// How the preview, PDF and the command line render a document's page: highlighted code,
// and the page's style sheet with the colours of that code, light and dark.

#include <string>

#include "diagram/DiagramCache.h"
#include "markdown/HTMLRenderer.h"

namespace wren {

std::string previewCSS();

// The reader's pages' style sheet: previewCSS() and after it the user's own sheet
// (app/core/UserStyleSheet.h).
std::string readerPageCSS();

// The user's sheet every page built from now on carries (any thread); kept here, free of
// GLib, as the headless program builds pages too.
void setCurrentUserStyleSheet(std::string css);
std::string currentUserStyleSheet();

// With `drawDiagrams`, ```mermaid fences become their drawn pictures, or placeholders the
// window fills in as they are drawn; without, they stay code.
md::HTMLRenderer previewRenderer(md::HTMLRenderer::ImageSource imageSource = {}, bool drawDiagrams = false);

// The same with fences written by `fences` (as the command line's pages write diagrams).
md::HTMLRenderer previewRendererWith(md::HTMLRenderer::FenceWriter fences);

// The cache of drawn diagrams, kept in the user's cache folder (wrenfold-markdown/diagrams).
DiagramCache& pageDiagramCache();

// Keeps the page cache's diagrams under `cacheHome` (as if it were the user's cache folder)
// in this process and in the modules it loads next: where the user's folder cannot be written.
void movePageDiagramCache(const std::string& cacheHome);

// Whether building the page may take long enough to be felt: a large text, or code to
// highlight (the first of a language loads its definition). Such pages are built off the
// main thread.
bool pageMayTakeLong(const md::Markdown& document, std::size_t textBytes);

}  // namespace wren

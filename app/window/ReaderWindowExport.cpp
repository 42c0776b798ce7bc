// Exporting the document: the save dialog, then PDF, Word or Rich Text, with a notice that
// offers to open the file, or the alert when it cannot be written.

#include "app/core/AtomicFile.h"
#include "app/core/BackgroundWork.h"
#include "app/core/ExportNaming.h"
#include "app/core/LocalFileRules.h"
#include "app/core/RemotePictures.h"
#include "app/window/DiagramExports.h"
#include "app/window/ReaderWindow.h"
#include "app/window/RecentDocuments.h"
#include "export/RtfExport.h"
#include "export/Url.h"
#include "export/WordExport.h"
#include "markdown/Slugs.h"

namespace wren {

namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void ReaderWindow::writeWord(const std::string& path, std::function<void(bool)> done) {
  // Diagrams are pictures in the export: those not drawn yet are drawn first.
  whenDiagramsDrawn(document_->markdown(), [weak = std::weak_ptr<ReaderWindow*>(self_), path, done = std::move(done)]() mutable {
    if (auto window = weak.lock(); window && *window) (*window)->writeWordNow(path, std::move(done));
  });
}

void ReaderWindow::writeWordNow(const std::string& path, std::function<void(bool)> done) {
  WordExport::Options options;
  options.fencePicture = diagramPictures();
  options.baseURL = url::fileURLForDirectory(folderOf(document_->path()));
  GtkPageSetup* setup = pageSetup();
  options.paperSize = {gtk_page_setup_get_paper_width(setup, GTK_UNIT_POINTS),
                       gtk_page_setup_get_paper_height(setup, GTK_UNIT_POINTS)};
  options.title = md::documentTitle(document_->markdown()).value_or(exportBaseName(document_->path()));
  options.mayEmbedFile = [folders = readableFolders()](const std::string& file) { return mayReadFile(file, folders); };
  // Remote pictures are downloaded on the way, when the page may load them: the window
  // stays usable meanwhile. The
  // worker parses the text again rather than sharing the model, which a change on disk may
  // replace while it runs.
  WordExport::FetchSettings fetch;
  fetch.loopbackPortForTests = loopbackPortForTests();
  if (!loadsRemotePictures()) fetch.maxSources = 0;
  runInBackground([text = document_->sharedText(), options = std::move(options), fetch, path,
                   weak = std::weak_ptr<ReaderWindow*>(self_), done = std::move(done)]() mutable {
    const Bytes docx = WordExport::makeDocx(md::Markdown::parse(*text), options, fetch);
    std::string error;
    const bool written = writeFileAtomically(path, docx, error, kNonBlockingOutput);
    runOnMainLoop([weak = std::move(weak), done = std::move(done), written] {
      if (auto window = weak.lock(); window && *window) done(written);
    });
  });
}

void ReaderWindow::writeRTF(const std::string& path, std::function<void(bool)> done) {
  whenDiagramsDrawn(document_->markdown(), [weak = std::weak_ptr<ReaderWindow*>(self_), path, done = std::move(done)]() mutable {
    if (auto window = weak.lock(); window && *window) (*window)->writeRTFNow(path, std::move(done));
  });
}

void ReaderWindow::writeRTFNow(const std::string& path, std::function<void(bool)> done) {
  // Off the main thread, as the Word export: decoding large pictures takes seconds.
  runInBackground([text = document_->sharedText(), title = document_->displayName(), folder = folderOf(document_->path()),
                   folders = readableFolders(), path, weak = std::weak_ptr<ReaderWindow*>(self_),
                   done = std::move(done)]() mutable {
    const std::string rtf = RtfExport::makeRtf(md::Markdown::parse(*text), title, folder,
                                               [&folders](const std::string& file) { return mayReadFile(file, folders); },
                                               diagramPictures());
    std::string error;
    const bool written = writeFileAtomically(path, rtf, error, kNonBlockingOutput);
    runOnMainLoop([weak = std::move(weak), done = std::move(done), written] {
      if (auto window = weak.lock(); window && *window) done(written);
    });
  });
}

void ReaderWindow::exportAs(const ExportFormat& format) {
  // The PDF's page numbers: on or off, remembered for the next PDF and print.
  std::optional<ExportCheckbox> pageNumbers;
  if (format.kind == ExportFormat::Pdf && services_.settings != nullptr) {
    pageNumbers = ExportCheckbox{kPageNumbersLabel, services_.settings->pageNumbersInPrint(),
                                 [settings = services_.settings](bool on) { settings->setPageNumbersInPrint(on); }};
  }
  chooseExportPath(window_, format, exportBaseName(document_->path()),
                   exportDirectory(document_->path(), document_->isResourceDocument()),
                   [weak = std::weak_ptr<ReaderWindow*>(self_), &format](const std::string& path) {
                     if (auto window = weak.lock(); window && *window) (*window)->exportTo(format, path);
                   },
                   std::move(pageNumbers));
}

void ReaderWindow::exportTo(const ExportFormat& format, const std::string& path) {
  // A notice that offers to open the file, or the alert that it could not be written.
  auto report = [weak = std::weak_ptr<ReaderWindow*>(self_), &format, path](bool written) {
    // Open Recent is for documents read, not for the exports the save dialog listed there.
    forgetRecentFile(path);
    auto window = weak.lock();
    if (!window || !*window) return;
    if (!written) {
      showExportFailure((*window)->window_, format);
      return;
    }
    char* name = g_path_get_basename(path.c_str());
    (*window)->showNotice(std::string("Exported \u201C") + name + "\u201D", "Open", "win.open-export",
                          g_variant_new_string(path.c_str()));
    g_free(name);
  };
  switch (format.kind) {
    case ExportFormat::Pdf: writePDF(path, report); break;
    case ExportFormat::Word: writeWord(path, report); break;
    case ExportFormat::RichText: writeRTF(path, report); break;
  }
}

}  // namespace wren

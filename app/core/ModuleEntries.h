#pragma once
// The entry points of the program's loadable modules. The program loads a module only for
// the work that needs its libraries (the window: GTK and WebKit; the exports: HTTP, XML,
// pictures, compression), so that headless runs start without them. Only C types cross:
// each side keeps its own C++ runtime and its own objects.

extern "C" {

// window.so: runs the reader application with the program's arguments; the exit status.
using WrenWindowMain = int (*)(int argc, char** argv);
inline constexpr const char* kWindowMainSymbol = "wren_window_main";

// How the writers treat the document's remote pictures: as the user's settings say for its
// folder, or as --remote-pictures chose.
enum WrenRemotePictures { kWrenRemoteAsSettings = 0, kWrenRemoteLoad = 1, kWrenRemoteNever = 2 };

// The writers of --to docx|rtf|pdf: they write the document `input` ("-" for standard
// input) to `output` and return the exit status: 0, or 1 (cannot write) or 2 (cannot read)
// with a message on standard error. `remotePictures` is a WrenRemotePictures.
using WrenDocumentWriter = int (*)(const char* input, const char* output, int remotePictures);
// export.so: the Word document and the Rich Text file, written atomically.
inline constexpr const char* kExportDocxSymbol = "wren_export_docx";
inline constexpr const char* kExportRtfSymbol = "wren_export_rtf";
// window.so: the page printed into a PDF, as the window's PDF export does, with page numbers
// unless `pageNumbers` is 0; 2 also when no display can be opened.
using WrenPdfWriter = int (*)(const char* input, const char* output, int pageNumbers, int remotePictures);
inline constexpr const char* kWindowPdfSymbol = "wren_window_pdf";

// window.so: draws the ```mermaid diagrams of a Markdown text into the diagram cache, where
// the exports find them. 0 once every one is drawn or has failed, 1 when no display can be
// opened.
using WrenDiagramDrawer = int (*)(const char* text, unsigned long length);
inline constexpr const char* kWindowDrawDiagramsSymbol = "wren_window_draw_diagrams";

// export.so: the Word export's self-check, printing its failures on standard output; the
// number of failures.
using WrenExportSelfCheck = int (*)();
inline constexpr const char* kExportSelfCheckSymbol = "wren_export_self_check";

}

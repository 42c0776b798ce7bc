#pragma once
// The entry points of the program's loadable modules. The program loads a module only for
// the work that needs its libraries (the window: GTK and WebKit; the exports: HTTP, XML,
// pictures, compression), so that headless runs start without them. Only C types cross:
// each side keeps its own C++ runtime and its own objects.

extern "C" {

// window.so: runs the reader application with the program's arguments; the exit status.
using WrenWindowMain = int (*)(int argc, char** argv);
inline constexpr const char* kWindowMainSymbol = "wren_window_main";

// export.so: writes the Word document of `input` ("-" for standard input) to `output`
// atomically; 0, or 1 (cannot write) or 2 (cannot read) with a message on standard error.
using WrenExportDocx = int (*)(const char* input, const char* output);
inline constexpr const char* kExportDocxSymbol = "wren_export_docx";

// export.so: the Word export's self-check, printing its failures on standard output; the
// number of failures.
using WrenExportSelfCheck = int (*)();
inline constexpr const char* kExportSelfCheckSymbol = "wren_export_self_check";

}

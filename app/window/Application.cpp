#include "app/window/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <unistd.h>

#include "app/core/BackgroundWork.h"
#include "app/core/FileReading.h"
#include "app/core/ProcessClock.h"
#include "app/core/ReaderArguments.h"
#include "app/core/ScriptedRuns.h"
#include "app/core/SessionBus.h"
#include "app/window/Appearance.h"
#include "app/window/ResourceFolder.h"
#include "app/window/Shortcuts.h"

namespace wren {

namespace {

// The name shown by the desktop and used to mark our entries in the recent-files list;
// GLib allows setting it once per process.
void nameApplicationOnce() {
  static bool named = false;
  if (!named) {
    g_set_application_name(kApplicationName);
    // GTK records the program name with every recently used file it lists.
    if (g_get_prgname() == nullptr) g_set_prgname("wrenfold-markdown");
  }
  named = true;
}

// One reader for the user: a second start hands its files to the first over the session
// bus and returns. A scripted run is a program of its own, and without a bus there is no
// one to hand to (and GLib would try to start a bus).
GApplicationFlags applicationFlags(const std::vector<std::string>& args) {
  const bool alone = asksForScriptedRun(args) || !sessionBusAddress();
  return GApplicationFlags(G_APPLICATION_HANDLES_OPEN | (alone ? G_APPLICATION_NON_UNIQUE : 0));
}

}  // namespace

ReaderApplication::ReaderApplication(std::vector<std::string> args)
    : args_((nameApplicationOnce(), std::move(args))),
      application_(GObjectPtr<GtkApplication>::adopt(
          GTK_APPLICATION(adw_application_new(kApplicationId, applicationFlags(args_))))),
      settings_(Settings::defaultPath()),
      recent_(kApplicationName, findResourceFolder()),
      host_(application_.get(), recent_, services_) {
  // The document controller comes first, before any window or menu.
  controller_ = std::make_unique<DocumentController>(host_, findResourceFolder(), args_);
  services_.controller = controller_.get();
  services_.settings = &settings_;
  services_.places = &places_;
  // What Preferences and the windows change applies to every window at once.
  services_.setZoom = [this](double zoom, bool remember) {
    const double applied = remember ? settings_.setZoom(zoom) : std::clamp(zoom, Settings::kMinZoom, Settings::kMaxZoom);
    forEachReaderWindow([applied](ReaderWindow& window) { window.applyZoom(applied); });
    preferences_.zoomChanged(applied);
  };
  services_.setHeaderBarItems = [this](const std::optional<std::vector<std::string>>& items) {
    settings_.setToolbarItems(items);
    const std::vector<std::string> shown = items.value_or(defaultHeaderBarItems());
    forEachReaderWindow([&](ReaderWindow& window) { window.applyHeaderBarItems(shown); });
  };
  services_.setOutlineShown = [this](bool shown) {
    settings_.setOutlineShown(shown);
    forEachReaderWindow([shown](ReaderWindow& window) { window.showOutline(shown); });
  };
  services_.applyRemotePictures = [this] {
    forEachReaderWindow([](ReaderWindow& window) { window.applyRemotePictures(); });
  };
  services_.setRemotePictures = [this](RemotePicturesChoice choice) {
    settings_.setRemotePictures(choice);
    services_.applyRemotePictures();
  };
  services_.openStyleSheetFolder = [this] { openStyleSheetFolder(); };
  services_.setStyle = [this](StylePreference style) {
    settings_.setStyle(style);
    Appearance::instance().setPreference(style);
  };

  g_signal_connect_swapped(application_.get(), "startup",
                           G_CALLBACK(+[](ReaderApplication* self) { self->startup(); }), this);
  g_signal_connect_swapped(application_.get(), "activate",
                           G_CALLBACK(+[](ReaderApplication* self) { self->activate(); }), this);
  g_signal_connect(application_.get(), "open",
                   G_CALLBACK(+[](GApplication*, GFile** files, int count, const char*, gpointer self) {
                     std::vector<std::string> paths;
                     for (int i = 0; i < count; ++i) {
                       char* path = g_file_get_path(files[i]);
                       if (path != nullptr) paths.emplace_back(path);
                       g_free(path);
                     }
                     auto* app = static_cast<ReaderApplication*>(self);
                     // The first files a primary instance opens are its own command line's.
                     const std::size_t opened = app->openFiles(paths);
                     if (std::exchange(app->ownFilesPending_, false) && opened == 0) app->openedNothing_ = true;
                   }),
                   this);
  g_signal_connect_swapped(application_.get(), "shutdown", G_CALLBACK(+[](ReaderApplication* self) {
    self->controller_->closeAll();
    self->about_.reset();
    if (GtkWindow* preferences = self->preferences_.window()) gtk_window_destroy(preferences);
    // An export still writing its file finishes before the program ends.
    waitForBackgroundWork();
  }), this);
}

ReaderApplication::~ReaderApplication() {
  controller_->closeAll();
  about_.reset();
  g_signal_handlers_disconnect_by_data(application_.get(), this);
}

void ReaderApplication::startup() {
  primary_ = true;  // a second start hands its files over without starting up
  // Light or dark is known before the first window.
  Appearance::instance().setPreference(settings_.style());
  if (auto resources = controller_->resourceFolder()) {
    gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                   resources->c_str());
  }
  gtk_window_set_default_icon_name(kApplicationId);
  menu_ = buildPrimaryMenu(recent_.section());
  services_.primaryMenu = G_MENU_MODEL(menu_.model.get());
  watchUserStyleSheet();
  installAccelerators(application_.get());
  installActions();
  // Once launching is over: the files of the command line are open by then. Until the run
  // ends the program stays, even while it shows no window.
  if (asksForScriptedRun(args_)) g_application_hold(G_APPLICATION(application_.get()));
  g_idle_add_once([](gpointer self) { static_cast<ReaderApplication*>(self)->startScriptedRun(); }, this);
}

void ReaderApplication::startScriptedRun() {
  if (auto selfTest = uiSelfTestArguments(args_)) {
    uiSelfTest_ = std::make_unique<UISelfTest>(*this, std::move(*selfTest));
    uiSelfTest_->start();
  } else if (auto folder = snapshotsFolder(args_)) {
    screenshots_ = std::make_unique<ScreenshotRun>(*this, std::move(*folder));
    screenshots_->start();
  }
}

void ReaderApplication::quit() {
  controller_->closeAll();
  g_application_quit(G_APPLICATION(application_.get()));
}

bool ReaderApplication::wantsUITest() const {
  return std::find(args_.begin(), args_.end(), "--ui-self-test") != args_.end();
}

void ReaderApplication::activate() {
  if (ReaderWindow* window = activeReaderWindow()) {
    window->present();
    return;
  }
  // Nothing to show: the welcome document takes the place of an empty window.
  if (controller_->documents().empty() && !wantsUITest()) showWelcome();
}

std::size_t ReaderApplication::openFiles(const std::vector<std::string>& paths) {
  std::size_t opened = 0;
  for (const std::string& path : paths) {
    ReaderDocument* document = controller_->open(path, OpenOrigin::User);
    if (document != nullptr) ++opened;
    reportStartup(document);
  }
  return opened;
}

void ReaderApplication::showWelcome() { reportStartup(controller_->openWelcome()); }

void ReaderApplication::reportStartup(ReaderDocument* document) {
  // WREN_REPORT_STARTUP=1 prints how long the first page took; "quit" also ends the run.
  const char* report = g_getenv("WREN_REPORT_STARTUP");
  if (report == nullptr || *report == '\0' || startupReported_ || document == nullptr) return;
  ReaderWindow* reader = readerWindowOf(*document);
  if (reader == nullptr) return;
  startupReported_ = true;
  bool quit = std::string(report) == "quit";
  // The first text on screen comes before the page has loaded, long before for a long page.
  const auto printFirstText = [](double milliseconds) {
    std::printf("startup: firstText %.1f ms after process start\n", milliseconds);
    std::fflush(stdout);
  };
  if (reader->preview().firstTextMilliseconds() >= 0) {
    printFirstText(reader->preview().firstTextMilliseconds());
  } else {
    reader->preview().onFirstText = [reader, printFirstText] {
      printFirstText(reader->preview().firstTextMilliseconds());
    };
  }
  reader->whenPageLoaded([this, reader, quit] {
    std::printf("startup: pageLoaded %.1f ms after process start (read and parse %.1f ms, render %.1f ms, "
                "source pane %.1f ms, load %.1f ms)\n",
                millisecondsSinceProcessStart(), reader->document().readMilliseconds(),
                reader->lastRenderMilliseconds(), reader->lastSourceMilliseconds(),
                reader->preview().lastLoadMilliseconds());
    std::fflush(stdout);
    // With the outline shown, the report waits for its first frame too; with
    // WREN_REPORT_DIAGRAMS set, for the page's diagrams to be drawn.
    reader->whenOutlineDrawn([this, reader, quit] {
      if (reader->isOutlineVisible()) {
        std::printf("startup: outline first frame %.1f ms after process start (%zu headings)\n",
                    reader->outlineFirstFrameMilliseconds(), reader->outline().entries().size());
        std::fflush(stdout);
      }
      // Then, with the files panel shown, its first level (listed, then drawn); then, with
      // WREN_REPORT_DIAGRAMS set, the page's diagrams.
      const auto diagramsThenQuit = [this, reader, quit] {
        if (std::getenv("WREN_REPORT_DIAGRAMS") == nullptr) {
          if (quit) g_application_quit(G_APPLICATION(application_.get()));
          return;
        }
        reader->whenPageDiagramsDrawn([this, quit] {
          std::printf("startup: diagrams drawn %.1f ms after process start\n", millisecondsSinceProcessStart());
          std::fflush(stdout);
          if (quit) g_application_quit(G_APPLICATION(application_.get()));
        });
      };
      if (!reader->isFilesPanelVisible()) {
        diagramsThenQuit();
        return;
      }
      reader->files().whenFirstLevelDrawn([reader, diagramsThenQuit] {
        std::printf("startup: files panel first level drawn %.1f ms after process start (listed at %.1f ms, "
                    "%zu rows; window shown at %.1f ms)\n",
                    reader->files().firstLevelDrawnMilliseconds(), reader->files().firstLevelMilliseconds(),
                    reader->files().shownRows().size(), reader->shownMilliseconds());
        std::fflush(stdout);
        diagramsThenQuit();
      });
    });
  });
}

void ReaderApplication::showAbout() {
  if (!about_) about_ = std::make_unique<AboutWindow>();
  about_->show(gtk_application_get_active_window(application_.get()));
}

void ReaderApplication::showPreferences() {
  preferences_.show(gtk_application_get_active_window(application_.get()));
}

GtkWindow* ReaderApplication::showShortcuts() {
  return showShortcutsWindow(gtk_application_get_active_window(application_.get()));
}

void ReaderApplication::forEachReaderWindow(const std::function<void(ReaderWindow&)>& visit) {
  for (const auto& document : controller_->documents()) {
    if (ReaderWindow* window = readerWindowOf(*document)) visit(*window);
  }
}

ReaderWindow* ReaderApplication::activeReaderWindow() const {
  return ReaderWindow::fromWindow(gtk_application_get_active_window(application_.get()));
}

ReaderWindow* ReaderApplication::readerWindowOf(const ReaderDocument& document) {
  return dynamic_cast<ReaderWindow*>(document.view());
}

int ReaderApplication::run() {
  // GApplication sees the program and the files; our own switches stay out of it. It would
  // take a name that starts with "-" for an option of its own, and a "--" for a file, so
  // such a name goes as "./-name".
  std::string problem;
  std::vector<std::string> kept = {args_.empty() ? std::string("wrenfold-markdown") : args_.front()};
  for (const std::string& file : readerFiles(args_, problem).value_or(std::vector<std::string>{})) {
    kept.push_back(file.starts_with('-') ? "./" + file : file);
  }
  std::vector<char*> argv;
  for (std::string& arg : kept) argv.push_back(arg.data());
  argv.push_back(nullptr);

  ownFilesPending_ = kept.size() > 1;
  const int status = g_application_run(G_APPLICATION(application_.get()), static_cast<int>(kept.size()), argv.data());
  if (status != 0 || kept.size() == 1) return status;
  // A start none of whose files could be opened fails, as a command does. The reader that
  // was already running opened them and said why; here only their kind can be looked at.
  if (!primary_) {
    const bool any = std::any_of(kept.begin() + 1, kept.end(), [](const std::string& path) {
      return canReadFile(path, ReaderDocument::kSizeLimit);
    });
    return any ? 0 : 2;
  }
  return openedNothing_ ? 2 : 0;
}

int runReaderApplication(const std::vector<std::string>& args) {
  ReaderApplication application(args);
  return application.run();
}

}  // namespace wren

/*
 * Runs the application through a scripted session and writes a pass or fail report. start() arms a
 * time limit and launches run(), a coroutine that opens a sample document, inspects menu, toolbar,
 * preview, source pane, exports, reload, About box and welcome page, and waits between steps while
 * the main loop goes on. Results gather through record(); finish() writes them to the marker file
 * and quits. The steps share one sample document and its files, so later checks build on the state
 * earlier ones leave.
 */
#include "app/window/UISelfTest.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/core/AtomicFile.h"
#include "app/core/DocumentRules.h"
#include "app/core/Version.h"
#include "app/window/AboutWindow.h"
#include "app/window/Application.h"
#include "app/window/PdfText.h"
#include "export/RtfReader.h"
#include "export/XmlCheck.h"
#include "export/ZipReader.h"

namespace wren {

namespace {

// The checks in run() look for phrases of this text, such as "Sample Heading" and "The note text",
// so the two change together. The null entry stands for the paragraph that is put together at run
// time.
std::string sampleText() {
  const std::string website = std::string("https://") + kWebsiteHost + "/";
  const char* const lines[] = {
      "# Sample Heading",
      "",
      nullptr,  // the paragraph, with the maker's address
      "",
      "![A red square](pixel.png)",
      "",
      "| Name | Value |",
      "|------|------:|",
      "| one  | 1     |",
      "",
      "- [x] checked task",
      "- [ ] open task",
      "",
      "```python",
      "print(\"hello\")",
      "```",
      "",
      "Footnote here.[^a]",
      "",
      "[^a]: The note text.",
  };
  std::string text;
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    if (i > 0) text += '\n';
    text += lines[i] != nullptr ? lines[i] : "A paragraph with **bold**, *italic*, `code` and a [link](" + website + ").";
  }
  return text;
}

// 40 by 30 pixels of the theme's red, with an alpha channel.
std::string redPicture() {
  // The width of 40 is what run() later expects the page to report for the image.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 40, 30);
  gdk_pixbuf_fill(pixbuf, 0xe01b24ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  std::string png;
  if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) png.assign(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return png;
}

// A file that cannot be opened reads as an empty string, which then fails the content checks.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool contains(const std::string& text, std::initializer_list<const char*> parts) {
  return std::all_of(parts.begin(), parts.end(), [&](const char* part) { return text.find(part) != std::string::npos; });
}

// The titles of a menu's items, sections flattened, submenus not entered.
void collectTitles(GMenuModel* menu, std::vector<std::string>& titles) {
  for (int i = 0; i < g_menu_model_get_n_items(menu); ++i) {
    // The link comes with a reference of its own, given back after the recursion.
    if (GMenuModel* section = g_menu_model_get_item_link(menu, i, G_MENU_LINK_SECTION)) {
      collectTitles(section, titles);
      g_object_unref(section);
      continue;
    }
    char* title = nullptr;
    // The label is a copy to free; an item without one leaves title null and adds nothing.
    if (g_menu_model_get_item_attribute(menu, i, G_MENU_ATTRIBUTE_LABEL, "s", &title)) titles.emplace_back(title);
    g_free(title);
  }
}

// The File commands: the titles of the main menu's file section.
std::vector<std::string> fileMenuTitles(GMenuModel* fileSection) {
  std::vector<std::string> titles;
  collectTitles(fileSection, titles);
  return titles;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

// What a script in the page answers, as text ("" when it fails).
answer<std::string> evaluateIn(ReaderWindow* window, std::string script) {
  // Without a window the answer comes at once and empty, so a check fails instead of waiting.
  return answer<std::string>([window, script = std::move(script)](std::function<void(std::string)> done) {
    if (window == nullptr) return done("");
    window->preview().evaluate(script, [done](bool ok, const std::string& value, std::optional<double>) {
      done(ok ? value : "");
    });
  });
}

// Scripts run in the page. Named here: GCC 12 cannot keep a string literal across a
// co_await in the same expression.
constexpr const char* kPageText = "document.body.innerText";
// Zero while there is no image or it has not loaded; as text, since evaluateIn() hands back
// strings.
constexpr const char* kPictureWidth = "String(document.images.length ? document.images[0].naturalWidth : 0)";
constexpr const char* kHeadingAnchors = "String(document.querySelectorAll('h1#sample-heading').length)";

}  // namespace

UISelfTest::UISelfTest(ReaderApplication& app, UISelfTestArguments arguments)
    : app_(app), arguments_(std::move(arguments)) {
  // A test of the time limit sets this to the step where run() should hang.
  if (const char* stall = g_getenv("WREN_UI_SELF_TEST_STALL")) stallAt_ = std::atoi(stall);
}

void UISelfTest::start() {
  guint limit = kLimitMs;
  if (const char* shorter = g_getenv("WREN_UI_SELF_TEST_LIMIT_MS")) limit = static_cast<guint>(std::atoi(shorter));
  // The timer is armed before the task starts, so a wait in run() that never ends still leads to a
  // report.
  limit_.set(g_timeout_add(limit, [](gpointer self) {
    auto* test = static_cast<UISelfTest*>(self);
    // Returning G_SOURCE_REMOVE ends the source, so limit_ lets go of it first and finish() does
    // not remove it a second time.
    test->limit_.forget();
    test->record(false, "finished within two minutes");
    test->finish();
    return G_SOURCE_REMOVE;
  }, this));
  // Kept in a member, as the coroutine can outlive this call.
  task_ = run();
  task_.start([this] { finish(); });
}

void UISelfTest::record(bool passed, const std::string& name) {
  lines_.push_back(std::string(passed ? "ok  " : "FAIL") + " " + name);
  if (!passed) ++failures_;
}

void UISelfTest::finish() {
  // The time limit and the end of the task both lead here; the first one writes the report and the
  // other does nothing.
  if (finished_) return;
  finished_ = true;
  limit_.reset();
  // The first line carries the verdict: two failures give "FAILED (2)", followed by one line per
  // check.
  std::string report = failures_ == 0 ? "OK\n" : "FAILED (" + std::to_string(failures_) + ")\n";
  for (const std::string& line : lines_) report += line + "\n";
  std::string error;
  writeFileAtomically(arguments_.marker, report, error);  // the harness notices a missing report
  app_.quit();
}

// Looked up by path on each call and null when the document is not open, so callers test it.
ReaderWindow* UISelfTest::sampleWindow() const {
  ReaderDocument* document = app_.controller().find(file("Sample.md"));
  return document != nullptr ? ReaderApplication::readerWindowOf(*document) : nullptr;
}

// A failed check is recorded and the run goes on, so the steps below guard against a null window
// rather than stop. Reaching the end calls finish() through the handler given in start().
MainLoopTask UISelfTest::run() {
  const std::vector<std::string> titles = fileMenuTitles(G_MENU_MODEL(app_.menu().fileSection.get()));
  record(std::none_of(titles.begin(), titles.end(),
                      [](const std::string& t) { return t.starts_with("New") || t.starts_with("Save"); }),
         "File menu has no New or Save");
  const auto hasTitle = [&](const char* title) { return std::find(titles.begin(), titles.end(), title) != titles.end(); };
  record(hasTitle("Export as PDF\u2026") && hasTitle("Export as Word Document\u2026") && hasTitle("Print\u2026"),
         "File menu has Print, PDF and Word export");

  const std::string picture = redPicture();
  std::string error;
  // Both files are in place before the document opens, since the page refers to the picture by its
  // relative name.
  writeFileAtomically(file("Sample.md"), sampleText(), error);
  writeFileAtomically(file("pixel.png"), picture, error);

  // For the test of the time limit: this check never ends.
  if (stallsAt(4)) co_await waitUntil([] { return false; }, G_MAXUINT);
  app_.openFiles({file("Sample.md")});
  // Checked without a wait: openFiles() has to register the document before it returns.
  record(sampleWindow() != nullptr, "sample document opens");
  const bool loaded =
      co_await waitUntil([this] { return sampleWindow() != nullptr && sampleWindow()->preview().pageLoaded(); }, 10000);
  record(loaded, "preview finished loading");
  ReaderWindow* window = sampleWindow();
  record(window != nullptr && !window->isMarkdownVisible(), "Markdown pane is closed by default");

  std::vector<std::string> labels;
  if (window != nullptr) {
    for (const auto& [identifier, label] : shownHeaderBarLabels(window->header())) labels.push_back(label);
  }
  const auto hasLabel = [&](const char* label) { return std::find(labels.begin(), labels.end(), label) != labels.end(); };
  record(hasLabel("View Markdown") && hasLabel("Print") && hasLabel("PDF") && hasLabel("Word"),
         "toolbar: View Markdown, Print, PDF, Word (" + joined(labels, ", ") + ")");
  record(!hasLabel("New") && !hasLabel("Open") && !hasLabel("Save"), "toolbar has no New, Open or Save");

  const std::string text = co_await evaluateIn(window, kPageText);
  record(contains(text, {"Sample Heading", "checked task", "The note text"}), "preview shows the rendered document");
  std::string width;
  // A loaded page may still be decoding its image, so the width is asked for up to 50 times, 100
  // ms apart, about five seconds plus the scripts' own time.
  for (int i = 0; i < 50 && width != "40"; ++i) {
    width = co_await evaluateIn(window, kPictureWidth);
    if (width != "40") co_await pause(100);
  }
  record(width == "40", "picture beside the file shows in the preview");
  const std::string anchors = co_await evaluateIn(window, kHeadingAnchors);
  record(anchors == "1", "headings get anchors");

  if (window != nullptr) window->toggleMarkdown();
  co_await pause(100);
  // Uses window without a test, so it is called only behind the null check in the condition below.
  const auto sourceText = [&] {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(window->source().textView());
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    char* shown = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string result = shown;
    g_free(shown);
    return result;
  };
  record(window != nullptr && window->isMarkdownVisible() && contains(sourceText(), {"# Sample Heading"}),
         "View Markdown shows the source");
  std::string markdownLabel;
  if (window != nullptr) {
    for (const auto& [identifier, label] : shownHeaderBarLabels(window->header())) {
      if (identifier.ends_with("ViewMarkdown")) markdownLabel = label;
    }
  }
  record(markdownLabel == "Hide Markdown", "button reads Hide Markdown while the source is open");
  if (window != nullptr) window->toggleMarkdown();
  record(window != nullptr && !window->isMarkdownVisible(), "Hide Markdown closes the source");

  if (stallsAt(15)) co_await waitUntil([] { return false; }, G_MAXUINT);
  // With a null window the && skips the export and its wait, and the check fails.
  const bool pdfWritten = window != nullptr && co_await answer<bool>([&](std::function<void(bool)> done) {
    window->writePDF(file("Sample.pdf"), done);
  });
  const std::optional<PdfText> pdf = pdfWritten ? readPdfText(file("Sample.pdf")) : std::nullopt;
  record(pdf && pdf->pages >= 1 && contains(pdf->text, {"Sample Heading", "The note text"}),
         "PDF export (" + std::to_string(pdf ? pdf->pages : 0) + " page(s))");

  // Looked up afresh, in case the document's window changed during the export.
  window = sampleWindow();
  const bool wordWritten = window != nullptr && co_await answer<bool>([&](std::function<void(bool)> done) {
    window->writeWord(file("Sample.docx"), done);
  });
  // After a failed export this stays empty, and the lookups below turn up nothing instead of
  // needing their own tests.
  const std::string docx = wordWritten ? readFile(file("Sample.docx")) : std::string();
  const auto entries = readZipEntries(docx);
  const std::string documentXml = entries && entries->count("word/document.xml") ? entries->at("word/document.xml") : "";
  record(wordWritten && contains(documentText(documentXml).value_or(""), {"Sample Heading", "checked task"}),
         "Word export (" + std::to_string(docx.size()) + " bytes)");
  // The bytes are compared with the PNG made at the start, so the export has to embed the picture
  // unchanged.
  record(contains(documentXml, {"<w:drawing>"}) && entries && entries->count("word/media/image1.png") &&
             entries->at("word/media/image1.png") == picture,
         "Word export embeds the picture");

  window = sampleWindow();
  const bool rtfWritten = window != nullptr && co_await answer<bool>([&](std::function<void(bool)> done) {
    window->writeRTF(file("Sample.rtf"), done);
  });
  record(rtfWritten && contains(RtfReader::plainText(readFile(file("Sample.rtf"))).text, {"Sample Heading"}),
         "Rich Text export");

  writeFileAtomically(file("Sample.md"), sampleText() + "\n\nChanged on disk.\n", error);
  bool reloaded = false;
  // The monotonic clock counts microseconds, so this allows 5 seconds; a change of the system time
  // does not affect it.
  for (gint64 deadline = g_get_monotonic_time() + 5'000'000; !reloaded && g_get_monotonic_time() < deadline;) {
    const std::string shown = co_await evaluateIn(sampleWindow(), kPageText);
    reloaded = contains(shown, {"Changed on disk"});
    if (!reloaded) co_await pause(100);
  }
  record(reloaded, "preview reloads when the file changes");

  app_.showAbout();
  co_await pause(100);
  const std::vector<std::string> about = app_.aboutWindow()->contents();
  const auto inAbout = [&](const std::string& text) { return std::find(about.begin(), about.end(), text) != about.end(); };
  // The size test makes an extra line in the box a failure too.
  record(inAbout(kApplicationName) && inAbout(std::string("Version ") + kVersionText) && inAbout(kLegalNotice) &&
             about.size() == 3,
         "About box: name, version, copyright only (" + joined(about, " | ") + ")");
  gtk_window_close(app_.aboutWindow()->window());

  app_.showWelcome();
  const bool welcomeOpen = co_await waitUntil([this] {
    const auto& documents = app_.controller().documents();
    return std::any_of(documents.begin(), documents.end(), [](const auto& d) { return d->isResourceDocument(); });
  }, 5000);
  record(welcomeOpen, "welcome page opens");

  bool ownFilesListed = false;
  GList* recent = gtk_recent_manager_get_items(gtk_recent_manager_get_default());
  // Entries that are not local files convert to null and are passed over; g_free() accepts null.
  for (GList* item = recent; item != nullptr; item = item->next) {
    char* path = g_filename_from_uri(gtk_recent_info_get_uri(static_cast<GtkRecentInfo*>(item->data)), nullptr, nullptr);
    if (path != nullptr && isInsideFolder(path, app_.controller().resourceFolder())) ownFilesListed = true;
    g_free(path);
  }
  g_list_free_full(recent, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));
  record(!ownFilesListed, "welcome page is not in Open Recent");
}

}  // namespace wren

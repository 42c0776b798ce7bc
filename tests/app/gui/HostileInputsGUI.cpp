// Documents made to hurt the reader, each under a limit of time and memory: local files
// asked for many times, remote content of every kind, pictures from outside the document's
// project, pictures that never arrive while a PDF is made, slow pictures in the Rich Text
// export, names in the page that shadow the DOM's own, and links that dress up as something
// else. A local HTTP server counts what reaches the network.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CountingServer.h"
#include "ReaderFixture.h"
#include "ResourceGuard.h"
#include "app/core/Navigation.h"
#include "app/window/LinkQuestionDialog.h"
#include "export/ZipReader.h"

namespace wren {
namespace {

using test::CountingServer;
using test::ResourceGuard;

// Reads in binary, so pictures and archives arrive byte for byte. A file that cannot be opened
// gives an empty string, not an error, so a missing export shows up in the checks on its content.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts without overlap, because each search starts after the whole of the last match: "aa" is
// found twice in "aaaa", at 0 and at 2. `part` must not be empty, or `at` would stop moving
// forward.
std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Gives each test its own counting server beside the reader. The server is a member, so it is
// already listening when the constructor's body puts its port into the environment, and it is
// still there when the destructor takes the port out again.
class HostileInputs : public ReaderFixture {
 protected:
  // Opens the document without waiting for its page.
  ReaderWindow* openOnly(const std::string& path) {
    // The window is reached through the controller, by the same path the document was opened with.
    // A null result means that no document is open under that path.
    app.openFiles({path});
    ReaderDocument* opened = app.controller().find(path);
    return opened != nullptr ? ReaderApplication::readerWindowOf(*opened) : nullptr;
  }
  // Opens a document and keeps the main loop running under the guard until the page has loaded. A
  // page that does not load in time is recorded as a failure and gives null, so callers must still
  // stop on a null window.
  ReaderWindow* openWithin(ResourceGuard& guard, const std::string& path) {
    ReaderWindow* window = openOnly(path);
    if (window == nullptr) return nullptr;
    bool loaded = false;
    window->whenPageLoaded([&] { loaded = true; });
    EXPECT_TRUE(guard.runUntil([&] { return loaded; })) << path << ": " << guard.report();
    return loaded ? window : nullptr;
  }
  // Gives the pixel widths of the pictures in document order, with 0 for one that has not loaded
  // or was refused. One shown picture followed by a refused one reads "480,0".
  std::string naturalWidths(ReaderWindow& window) {
    return evaluate(window, "Array.from(document.images).map(i => i.naturalWidth).join(',')");
  }

  // Serves the welcome picture, which is 480 pixels wide. That is why the tests take a natural
  // width of "480" as proof that a picture from here was shown.
  CountingServer server{readAll(resourceFolder() + "/welcome-picture.png")};

 public:
  // Downloads refuse loopback addresses but for this server's port.
  HostileInputs() { g_setenv("WREN_TEST_LOOPBACK_PORT", std::to_string(server.port()).c_str(), TRUE); }
  // The environment belongs to the whole process, so without this a later test would still find
  // the port of a server that is gone.
  ~HostileInputs() override { g_unsetenv("WREN_TEST_LOOPBACK_PORT"); }
};

// Served anew for each query, the file would amount to 60 × 40 MB, or about 2.4 GB. The guard is
// what tells whether that work was really done.
TEST_F(HostileInputs, ALocalFileIsServedOncePerPageAndStreamedWithinABudget) {
  // 60 pictures of one 40 MB file, each with its own query.
  {
    // The block around the stream closes it, so all 40 blocks of 1 MiB are on disk before the page
    // asks for the file.
    std::ofstream big(folder.file("library.so"), std::ios::binary);
    const std::string block(1024 * 1024, '\x5a');
    for (int i = 0; i < 40; ++i) big << block;
  }
  std::string text = "# Many\n\n![shown](picture.png)\n\n";
  // The queries run from ?0 to ?59, so every address differs although the file behind them is one.
  // Recognising the file by its full address would not be enough.
  for (int i = 0; i < 60; ++i) text += "![x](library.so?" + std::to_string(i) + ")\n";
  ScratchFolder::write(document, text);
  ResourceGuard guard(1024, 60);
  ReaderWindow* window = openWithin(guard, document);
  ASSERT_NE(window, nullptr);
  // The real picture comes first in the page, so index 0 shows that the sixty others do not keep
  // it from loading.
  EXPECT_TRUE(waitForScript(*window, "String(document.images[0].naturalWidth)", "480"));
  // Leaves time for requests still under way, so that their cost is in the guard's figures before
  // they are judged.
  guard.runFor(1000);
  EXPECT_FALSE(guard.exceeded()) << guard.report();
  std::printf("[ measured ] sixty queries of a 40 MB file: %s\n", guard.report().c_str());
}

// Puts every way of naming a remote resource into one page, then checks the server twice: once
// after loading, and once after a click, because a ping is only sent when its link is followed.
TEST_F(HostileInputs, NothingThePageNamesReachesTheNetwork) {
  struct Case {
    const char* what;
    std::string html;
    const char* path;
  };
  const auto at = [&](const char* path) { return server.url(path); };
  // `path` is what the server would be asked for, which is not always the text of the attribute:
  // relative.png under the base /base/ becomes /base/relative.png, and the #a of use.svg is not
  // part of a request.
  const std::vector<Case> cases = {
      {"style sheet", "<link rel=\"stylesheet\" href=\"" + at("/style.css") + "\">", "/style.css"},
      {"@import", "<style>@import url(\"" + at("/import.css") + "\");</style>", "/import.css"},
      {"url()", "<div style=\"background-image:url('" + at("/background.png") + "')\">b</div>", "/background.png"},
      {"font", "<style>@font-face{font-family:F;src:url('" + at("/font.woff") + "')} p{font-family:F}</style>",
       "/font.woff"},
      {"video", "<video src=\"" + at("/video.mp4") + "\" autoplay></video>", "/video.mp4"},
      {"poster", "<video poster=\"" + at("/poster.png") + "\"></video>", "/poster.png"},
      {"audio", "<audio src=\"" + at("/audio.mp3") + "\" preload=\"auto\"></audio>", "/audio.mp3"},
      {"track", "<video><track src=\"" + at("/track.vtt") + "\" default></video>", "/track.vtt"},
      {"srcset", "<img srcset=\"" + at("/srcset.png") + " 1x\">", "/srcset.png"},
      {"picture source", "<picture><source srcset=\"" + at("/source.png") + "\"><img src=\"picture.png\"></picture>",
       "/source.png"},
      {"base", "<base href=\"" + at("/base/") + "\"><img src=\"relative.png\">", "/base/relative.png"},
      {"preload", "<link rel=\"preload\" as=\"image\" href=\"" + at("/preload.png") + "\">", "/preload.png"},
      {"prefetch", "<link rel=\"prefetch\" href=\"" + at("/prefetch.html") + "\">", "/prefetch.html"},
      {"icon", "<link rel=\"icon\" href=\"" + at("/icon.png") + "\">", "/icon.png"},
      {"iframe", "<iframe src=\"" + at("/frame.html") + "\"></iframe>", "/frame.html"},
      {"object", "<object data=\"" + at("/object.html") + "\"></object>", "/object.html"},
      {"embed", "<embed src=\"" + at("/embed.html") + "\">", "/embed.html"},
      {"svg image", "<svg width=\"9\" height=\"9\"><image href=\"" + at("/svg-image.png") + "\" width=\"9\" height=\"9\"/></svg>",
       "/svg-image.png"},
      {"svg use", "<svg width=\"9\" height=\"9\"><use href=\"" + at("/use.svg") + "#a\"/></svg>", "/use.svg"},
      {"input image", "<input type=\"image\" src=\"" + at("/input.png") + "\">", "/input.png"},
      {"refresh", "<meta http-equiv=\"refresh\" content=\"0; url=" + at("/refresh.html") + "\">", "/refresh.html"},
      {"ping", "<a id=\"pinged\" ping=\"" + at("/ping") + "\" href=\"" + at("/target") + "\">ping</a>", "/ping"},
  };
  std::string text = "# Remote content\n\n";
  // The blank line after each piece ends its HTML block, so that the next one starts a block of
  // its own.
  for (const Case& c : cases) text += c.html + "\n\n";
  ScratchFolder::write(document, text);
  std::vector<std::string> opened;
  // Stands in for the desktop's launcher: addresses are collected in `opened` and no browser is
  // started. Requests to show a file in its folder are ignored here.
  app.launcher() = {[&](GtkWindow*, const std::string& uri) { opened.push_back(uri); },
                    [](GtkWindow*, const std::string&) {}};
  ResourceGuard guard(1024, 60);
  ReaderWindow* window = openWithin(guard, document);
  ASSERT_NE(window, nullptr);
  guard.runFor(2000);
  // Looks at connections, not requests, so that a connection opened in advance without asking for
  // anything is noticed too.
  EXPECT_EQ(server.connections(), 0);
  // click() itself gives no value; the 'clicked' at the end gives the script a string as its
  // result.
  evaluate(*window, "document.getElementById('pinged').click(); 'clicked'");
  guard.runFor(2000);
  EXPECT_EQ(opened, std::vector<std::string>{at("/target")});  // the click itself goes to the browser
  // Checked path by path first, so that a failure names the kind of content that got through. The
  // total below also catches a request for a path that is not in the table.
  for (const Case& c : cases) EXPECT_EQ(server.requests(c.path), 0) << c.what;
  EXPECT_EQ(server.requests(), 0);
  EXPECT_FALSE(guard.exceeded()) << guard.report();
}

TEST_F(HostileInputs, RemotePicturesComeThroughTheReaderWithinItsLimits) {
  // The order in the text gives the indexes used below: 0 is the Markdown picture, 1 the one in
  // raw HTML, 2 the endless one.
  ScratchFolder::write(document, "# Remote pictures\n\n![md](" + server.url("/pic.png") + ")\n\n<img src=\"" +
                                     server.url("/raw.png") + "\">\n\n![endless](" + server.url("/endless.png") + ")\n");
  std::string many = "# Many\n\n";
  for (int i = 0; i < 50; ++i) many += "![many](" + server.url("/many-" + std::to_string(i) + ".png") + ")\n";
  ScratchFolder::write(folder.file("Many.md"), many);
  ResourceGuard guard(1024, 90);
  ReaderWindow* window = openWithin(guard, document);
  ASSERT_NE(window, nullptr);
  // Both the Markdown picture and the one in the page's own HTML come through the reader.
  EXPECT_TRUE(waitForScript(*window, "String(document.images[0].naturalWidth)", "480"));
  EXPECT_TRUE(waitForScript(*window, "String(document.images[1].naturalWidth)", "480"));
  // Exactly one request each: none would mean the width came from elsewhere, and two that the
  // picture was fetched again.
  EXPECT_EQ(server.requests("/pic.png"), 1);
  EXPECT_EQ(server.requests("/raw.png"), 1);
  // Read once the other two have arrived, so the endless picture has not held them up and has
  // itself not been shown.
  EXPECT_EQ(evaluate(*window, "String(document.images[2].naturalWidth)"), "0");
  // A page asks for at most 40.
  ASSERT_NE(openWithin(guard, folder.file("Many.md")), nullptr);
  // The requests must have time to go out before they are counted, since a count taken too early
  // could fall below 40 or miss one beyond it.
  guard.runFor(1000);
  int asked = 0;
  // The paths differ from /many-0.png to /many-49.png, so the requests of each are added up. Ten
  // of the fifty must stay unasked for.
  for (const std::string& path : server.paths()) asked += path.starts_with("/many-") ? server.requests(path) : 0;
  EXPECT_EQ(asked, 40);
  EXPECT_FALSE(guard.exceeded()) << guard.report();
  std::printf("[ measured ] remote pictures with an endless one: %s\n", guard.report().c_str());
}

// A second server on another port plays the part of a private service. It is named by its own
// address, by localhost and by an IPv4 address written as IPv6, so a check of one spelling alone
// would not do.
TEST_F(HostileInputs, RemotePicturesNeverReachTheMachineItselfOrItsNetwork) {
  CountingServer other{readAll(resourceFolder() + "/welcome-picture.png")};
  const std::string port = std::to_string(other.port());
  ScratchFolder::write(document, "# Private\n\n![a](" + other.url("/a.png") + ")\n\n![b](http://localhost:" + port +
                                     "/b.png)\n\n![c](http://[::ffff:127.0.0.1]:" + port + "/c.png)\n\n![d](" +
                                     server.url("/d.png") + ")\n");
  ResourceGuard guard(1024, 60);
  ReaderWindow* window = openWithin(guard, document);
  ASSERT_NE(window, nullptr);
  // The fourth picture comes from the permitted port. Its arrival shows that remote pictures work
  // here at all, so the three zeros below mean refusal and not a loader that does nothing.
  EXPECT_TRUE(waitForScript(*window, "String(document.images[3].naturalWidth)", "480"));
  guard.runFor(1000);
  EXPECT_EQ(naturalWidths(*window), "0,0,0,480");
  // No connection at all, which is stricter than no request: the address has to be turned down
  // before the reader connects to it.
  EXPECT_EQ(other.connections(), 0);
}

TEST_F(HostileInputs, APdfGoesOnWithoutAPictureThatNeverArrivesAndSaysSo) {
  ScratchFolder::write(document, "# Waiting\n\nText before.\n\n![hang](" + server.url("/hang.png") + ")\n\nText after.\n");
  ResourceGuard guard(1024, 40);
  // Does not wait for the page, because a picture that never answers could keep the load from
  // ending. The PDF is asked for while the picture is still missing.
  ReaderWindow* window = openOnly(document);
  ASSERT_NE(window, nullptr);
  // Empty until the callback runs, so that "not finished yet" and "finished without success" stay
  // apart.
  std::optional<bool> written;
  window->writePDF(folder.file("out.pdf"), [&](bool ok) { written = ok; });
  EXPECT_TRUE(guard.runUntil([&] { return written.has_value(); })) << guard.report();
  EXPECT_TRUE(written.value_or(false));
  // A bound of its own: finishing is not enough, the export must give up on the picture early.
  EXPECT_LT(guard.seconds(), 20);
  EXPECT_TRUE(window->pictureNotice().shown());
  EXPECT_NE(window->pictureNotice().text().find("not arrived"), std::string::npos) << window->pictureNotice().text();
  std::printf("[ measured ] PDF of a page with a picture that never arrives: %s\n", guard.report().c_str());
}

TEST_F(HostileInputs, PicturesOutsideTheProjectAreNeitherShownNorExportedUntilAllowed) {
  ScratchFolder outside;
  copy(resourceFolder() + "/welcome-picture.png", outside.file("secret.png"));
  // One link leads to the file and one to its folder, so that both a linked picture and a linked
  // directory on the way to a picture are tried.
  ASSERT_EQ(symlink(outside.file("secret.png").c_str(), folder.file("link.png").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), folder.file("away").c_str()), 0);
  // The last part of the path, "abc" for /tmp/abc, so that ../abc/secret.png leads from the
  // document's folder to the other one. This needs both scratch folders to lie in the same parent.
  const std::string name = outside.path().substr(outside.path().rfind('/') + 1);
  // The order matters: with the inside picture at index 0, these seven take 1 to 7 in the width
  // strings below, and the raw img tag takes 8. A source added here changes both strings.
  const std::vector<std::string> sources = {
      "../" + name + "/secret.png",  "%2e%2e/" + name + "/secret.png", "sub%20dir/..%2F..%2F" + name + "/secret.png",
      outside.file("secret.png"),   "file://" + outside.file("secret.png"), "link.png",
      "away/secret.png",
  };
  std::string text = "# Outside\n\n![inside](picture.png)\n\n";
  for (const std::string& source : sources) text += "![outside](" + source + ")\n\n";
  text += "<img src=\"" + outside.file("secret.png") + "\">\n";
  ScratchFolder::write(document, text);
  ResourceGuard guard(1024, 60);
  ReaderWindow* window = openWithin(guard, document);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(waitForScript(*window, "String(document.images[0].naturalWidth)", "480"));
  guard.runFor(1000);
  EXPECT_EQ(naturalWidths(*window), "480,0,0,0,0,0,0,0,0");
  // Stops the test if there is no notice, since its text is read next and its button is used
  // further down.
  ASSERT_TRUE(window->pictureNotice().shown());
  EXPECT_NE(window->pictureNotice().text().find(outside.path()), std::string::npos) << window->pictureNotice().text();
  maybeSaveWindowPicture(window->window(), "hostile-picture-notice.png");

  // The exports follow the same rule: only the picture inside is embedded.
  std::optional<bool> word;
  window->writeWord(folder.file("out.docx"), [&](bool ok) { word = ok; });
  std::optional<bool> rtf;
  window->writeRTF(folder.file("out.rtf"), [&](bool ok) { rtf = ok; });
  // Both exports run at the same time. The condition asks only whether both have ended, not
  // whether they succeeded; what they wrote is checked next.
  ASSERT_TRUE(guard.runUntil([&] { return word && rtf; })) << guard.report();
  const auto entries = readZipEntries(readAll(folder.file("out.docx")));
  ASSERT_TRUE(entries);
  std::size_t media = 0;
  // Embedded pictures are stored under word/media/ in a Word document, so the entries there are
  // the pictures that were taken along.
  for (const auto& [entry, bytes] : *entries) media += entry.starts_with("word/media/") ? 1 : 0;
  EXPECT_EQ(media, 1u);
  // An RTF file puts the control word \pngblip before each PNG it embeds, so counting it counts
  // the pictures.
  EXPECT_EQ(countOf(readAll(folder.file("out.rtf")), "\\pngblip"), 1u);

  // Allowed from the notice, the folder's pictures show; the same file named another way
  // (an escaped slash, a link) is still served only once in the page.
  gtk_info_bar_response(GTK_INFO_BAR(window->pictureNotice().widget()), 1);
  // The zeros are at 3, 6 and 7: the escaped slash and the two links. In an address %2e%2e means
  // the same as "..", so 2 ends up at the address of 1, as do the absolute forms at 4, 5 and 8,
  // while %2F is left as it is and makes a different address.
  EXPECT_TRUE(guard.runUntil([&] { return naturalWidths(*window) == "480,480,480,0,480,480,0,0,480"; }))
      << naturalWidths(*window);
  EXPECT_FALSE(guard.exceeded()) << guard.report();
}

TEST_F(HostileInputs, TheRichTextExportLeavesTheWindowResponsive) {
  // Three large pictures the export must convert (BMP to PNG).
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3000, 3000);
  gdk_pixbuf_fill(pixbuf, 0x336699ff);
  // Each picture has 9 million pixels, or 27 MB of colour values at three bytes a pixel, so
  // converting one on the window's thread would be felt.
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, folder.file(name).c_str(), "bmp", nullptr, nullptr));
  }
  g_object_unref(pixbuf);
  ScratchFolder::write(document, "# Big\n\n![a](a.bmp)\n\n![b](b.bmp)\n\n![c](c.bmp)\n");
  ResourceGuard guard(2048, 120);
  ReaderWindow* window = openWithin(guard, document);
  ASSERT_NE(window, nullptr);
  gint64 last = g_get_monotonic_time();
  gint64 longestGap = 0;
  using Ticks = std::pair<gint64*, gint64*>;
  // A tick every 10 ms on the main loop keeps the longest time between two ticks. While the loop
  // is blocked no tick can run: ticks at 20 and then at 320 ms make a gap of 300 ms. The pair of
  // pointers is freed by the destroy function when the source is removed.
  const guint ticker = g_timeout_add_full(G_PRIORITY_DEFAULT, 10, [](gpointer data) -> gboolean {
    auto* state = static_cast<Ticks*>(data);
    const gint64 now = g_get_monotonic_time();
    *state->second = std::max(*state->second, now - *state->first);
    *state->first = now;
    return G_SOURCE_CONTINUE;
  }, new Ticks(&last, &longestGap), [](gpointer data) { delete static_cast<Ticks*>(data); });
  std::optional<bool> written;
  const gint64 started = g_get_monotonic_time();
  // Starts the first gap at the moment of the export, so that time spent before it does not count,
  // while a block inside writeRTF itself does.
  last = started;
  window->writeRTF(folder.file("out.rtf"), [&](bool ok) { written = ok; });
  // The command returns at once; the export goes on while the window keeps drawing.
  const gint64 call = g_get_monotonic_time() - started;
  // The clock counts microseconds, so 500 * 1000 is half a second, and dividing by 1000 gives the
  // milliseconds of the message.
  EXPECT_LT(call, 500 * 1000) << "the export held the window for " << call / 1000 << " ms";
  // An expectation and not an assertion: returning here would leave the ticker running with
  // pointers to local variables that no longer exist.
  EXPECT_TRUE(guard.runUntil([&] { return written.has_value(); })) << guard.report();
  g_source_remove(ticker);
  EXPECT_TRUE(written.value_or(false));
  EXPECT_LT(longestGap, 500 * 1000) << "the window stood still for " << longestGap / 1000 << " ms";
  std::printf("[ measured ] RTF of three 3000x3000 BMP: %.2f s, the window's longest pause %ld ms\n",
              static_cast<double>(g_get_monotonic_time() - started) / 1e6, static_cast<long>(longestGap / 1000));
}

// A named img or form becomes a property of `document` and hides the built-in one, so
// document.getElementById gives an element that cannot be called. The reader's scrolling has to
// work in spite of that.
TEST_F(HostileInputs, NamesInThePageCannotBreakTheReadersScripts) {
  std::string text = "# Top\n\n<img name=\"getElementById\"><img name=\"querySelectorAll\"><img name=\"querySelector\">"
                     "<form name=\"body\"></form><img name=\"scrollingElement\"><img name=\"defaultView\">\n\n";
  // The paragraphs push the last heading far down, so that reaching it needs a scroll of more than
  // 1000 pixels.
  for (int i = 0; i < 150; ++i) text += "Paragraph " + std::to_string(i) + " long enough to need scrolling.\n\n";
  text += "## Far below\n\nThe end.\n";
  ScratchFolder::write(document, text);
  ResourceGuard guard(1024, 60);
  ReaderWindow* window = openWithin(guard, document);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  // The entry matches the second-level heading at the end of the text; its anchor is the heading
  // in lower case with a hyphen for the space.
  window->goTo(OutlineEntry{2, "Far below", "far-below", std::nullopt});
  // Asks `window` for the position, because the names on `document` are the ones the page has
  // shadowed. Asked repeatedly, since the scroll need not be finished when goTo returns.
  EXPECT_TRUE(guard.runUntil([&] { return evaluate(*window, "String(window.scrollY > 1000)") == "true"; }))
      << "the outline could not scroll the page";
  EXPECT_FALSE(guard.exceeded()) << guard.report();
}

// Finds the question dialog that is up, if any.
GtkWindow* questionUp() {
  // The list hands out a reference with each item, which is given back at once, so the result is
  // borrowed and must not be released by the caller. With several questions up, the last in the
  // list is returned.
  GtkWindow* question = nullptr;
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    auto* candidate = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
    if (ADW_IS_MESSAGE_DIALOG(candidate) && gtk_widget_get_visible(GTK_WIDGET(candidate))) question = candidate;
    g_object_unref(candidate);
  }
  return question;
}

// Searches depth first, a widget before its children, and returns the first with that name, or
// null when there is none.
GtkWidget* findNamed(GtkWidget* root, const char* name) {
  if (g_strcmp0(gtk_widget_get_name(root), name) == 0) return root;
  for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr; child = gtk_widget_get_next_sibling(child))
    if (GtkWidget* found = findNamed(child, name)) return found;
  return nullptr;
}

// Copies of a question's texts. `details` stays empty when the dialog has no label for them.
struct Question {
  std::string title, explanation, details;
};

Question readQuestion(GtkWindow* dialog) {
  Question q;
  q.title = adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(dialog));
  q.explanation = adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(dialog));
  if (GtkWidget* details = findNamed(GTK_WIDGET(dialog), "wren-link-details"))
    q.details = gtk_label_get_text(GTK_LABEL(details));
  return q;
}

void answer(GtkWindow* dialog, const char* response) {
  EXPECT_TRUE(clickResponse(ADW_MESSAGE_DIALOG(dialog), response)) << response;
}

// Clicks nine links in turn. The first six must lead straight to the folder without a question;
// the last three must each raise one, whose text is read before it is answered.
TEST_F(HostileInputs, LinkQuestionsShowWhatIsReallyThereAndNeverRunCode) {
  // The length of 16 is given because the text holds zero bytes: without it the string would end
  // after the third byte.
  const std::string program = std::string("MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff\0\0", 16) + std::string(200, '\0') +
                              "This program cannot be run in DOS mode.";
  // U+202E turns the reading direction of what follows, so this name is displayed as photoexe.png
  // although it ends in .exe.
  ScratchFolder::write(folder.file("photo\u202Egnp.exe"), program);
  // The same bytes as the program above under a picture's name, so that only the content gives it
  // away.
  ScratchFolder::write(folder.file("holiday.png"), program);
  ScratchFolder::write(folder.file("setup.exe"), program);
  ScratchFolder::write(folder.file("tool.jar"), std::string("PK\x03\x04", 4) + "META-INF/MANIFEST.MF");
  ScratchFolder::write(folder.file("launcher.desktop"), "[Desktop Entry]\nType=Application\nExec=sh -c true\n");
  ScratchFolder::write(folder.file("script.py"), "#!/usr/bin/env python3\nprint('hi')\n");
  ScratchFolder::write(folder.file("invoice\u202Efdp.csv"), "a,b\n1,2\n");
  // The end is recognisable, so an address cut short in the dialog could not pass for the whole
  // one.
  const std::string longAddress = "ssh://host/" + std::string(300, 'a') + "/END";
  // The attachment stands between two ordinary fields, so taking it out must leave subject and
  // body correctly joined.
  const std::string mail = "mailto:someone@example.org?subject=Hi&attach=/etc/passwd&body=Text";
  // The names with U+202E are written in the links as its three UTF-8 bytes, %E2%80%AE. The link
  // texts 1 to 9 are the numbers that `click` takes.
  ScratchFolder::write(document, "# Links\n\n<a href=\"photo%E2%80%AEgnp.exe\">1</a> <a href=\"holiday.png\">2</a> "
                                 "<a href=\"setup.exe\">3</a> <a href=\"tool.jar\">4</a> <a href=\"launcher.desktop\">5</a> "
                                 "<a href=\"script.py\">6</a> <a href=\"invoice%E2%80%AEfdp.csv\">7</a> <a href=\"" +
                                     longAddress + "\">8</a> <a href=\"" + mail + "\">9</a>\n");
  std::vector<std::string> opened;
  std::vector<std::string> shown;
  app.launcher() = {[&](GtkWindow*, const std::string& uri) { opened.push_back(uri); },
                    [&](GtkWindow*, const std::string& path) { shown.push_back(path); }};
  ResourceGuard guard(1024, 60);
  ReaderWindow* window = openWithin(guard, document);
  ASSERT_NE(window, nullptr);
  // Takes the number shown in the page and subtracts one for the script's index. The loop then
  // runs on, so that the click can reach the reader and a question can appear.
  const auto click = [&](int number) {
    evaluate(*window, "document.querySelectorAll('a')[" + std::to_string(number - 1) + "].click(); 'clicked'");
    guard.runFor(300);
  };

  // Programs, scripts, archives and desktop entries, whatever their names say, are only
  // ever shown in their folder.
  const std::vector<std::pair<int, std::string>> runnable = {
      {1, "photo\u202Egnp.exe"}, {2, "holiday.png"}, {3, "setup.exe"},
      {4, "tool.jar"},           {5, "launcher.desktop"}, {6, "script.py"}};
  for (const auto& [number, name] : runnable) {
    // Emptied for each link, so that the comparison below sees just what this click caused.
    shown.clear();
    click(number);
    // An unexpected question is reported and answered, or it would still be up and be taken for
    // the next link's.
    if (GtkWindow* dialog = questionUp()) {
      ADD_FAILURE() << name << " was asked about: " << readQuestion(dialog).title;
      answer(dialog, kAccept);
    }
    EXPECT_EQ(shown, std::vector<std::string>{folder.file(name)}) << name;
  }
  EXPECT_TRUE(opened.empty()) << opened.front();

  // A harmless file with a reordering name: the name is shown with the control visible.
  click(7);
  GtkWindow* dialog = questionUp();
  ASSERT_NE(dialog, nullptr);
  Question q = readQuestion(dialog);
  EXPECT_EQ(q.title, "Open \u201Cinvoice<U+202E>fdp.csv\u201D?");
  EXPECT_NE(q.explanation.find("CSV"), std::string::npos) << q.explanation;
  maybeSaveWindowPicture(dialog, "hostile-question-file.png");
  answer(dialog, kShowInFolder);
  // The list still holds the entry of the last program, so only its end belongs to this answer.
  EXPECT_EQ(shown.back(), folder.file("invoice\u202Efdp.csv"));
  EXPECT_TRUE(opened.empty());

  // A long address is shown whole.
  click(8);
  dialog = questionUp();
  ASSERT_NE(dialog, nullptr);
  q = readQuestion(dialog);
  EXPECT_EQ(q.details, longAddress);
  maybeSaveWindowPicture(dialog, "hostile-question-address.png");
  answer(dialog, kAccept);
  // The whole list is compared: this is the first address handed to the launcher in the test.
  EXPECT_EQ(opened, std::vector<std::string>{longAddress});

  // Mail is asked about, and cannot attach files.
  click(9);
  dialog = questionUp();
  ASSERT_NE(dialog, nullptr) << "mail opened without asking";
  q = readQuestion(dialog);
  EXPECT_EQ(q.title, "Write an e-mail to someone@example.org?");
  EXPECT_NE(q.details.find("Subject: Hi"), std::string::npos) << q.details;
  EXPECT_NE(q.explanation.find("attach"), std::string::npos) << q.explanation;
  maybeSaveWindowPicture(dialog, "hostile-question-mail.png");
  answer(dialog, kAccept);
  // The attach field is gone and the others keep their order. The long address is still first in
  // the list, hence back().
  EXPECT_EQ(opened.back(), "mailto:someone@example.org?subject=Hi&body=Text");
  EXPECT_FALSE(guard.exceeded()) << guard.report();
}

}  // namespace
}  // namespace wren

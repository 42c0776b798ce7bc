// The reader started as the command line starts it, under Xvfb, one row a start: the files
// it opens (a name after "--" that starts with "-" included), the message for a file it
// cannot open, and the exit status: not zero when none of its files could be opened.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "app/window/Application.h"

namespace wren {
namespace {

using test::ScratchFolder;

struct StartCase {
  const char* name;
  std::vector<std::string> arguments;  // after the program, relative to the scratch folder
  int status;
  std::vector<std::string> opened;  // documents shown, by name
  int messages;                     // "could not be opened" alerts
};

const StartCase kCases[] = {
    {"OneFile", {"plain.md"}, 0, {"plain.md"}, 0},
    {"NameAfterDoubleDashStartingWithADash", {"--", "-dash.md"}, 0, {"-dash.md"}, 0},
    {"DoubleDashThenOrdinaryNames", {"--", "plain.md", "--"}, 0, {"plain.md"}, 1},
    {"MissingFile", {"missing.md"}, 2, {}, 1},
    {"Folder", {"folder"}, 2, {}, 1},
    {"OneOfTwoOpens", {"missing.md", "plain.md"}, 0, {"plain.md"}, 1},
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class ReaderStart : public testing::TestWithParam<StartCase> {};

TEST_P(ReaderStart, OpensWhatItCanAndSaysSoInItsStatus) {
  const StartCase& c = GetParam();
  ScratchFolder folder;
  ScratchFolder::write(folder.file("plain.md"), "# Plain\n");
  ScratchFolder::write(folder.file("-dash.md"), "# Dash\n");
  g_mkdir(folder.file("folder").c_str(), 0755);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);

  std::vector<std::string> args = {"wrenfold-markdown"};
  args.insert(args.end(), c.arguments.begin(), c.arguments.end());
  ReaderApplication app(args);
  // Watches the run as a user would: answers each alert, notes the windows, then quits.
  struct Watch {
    ReaderApplication* app;
    std::vector<std::string> opened;
    int messages = 0;
    int ticks = 0;
    bool quit = false;
  } watch{&app};
  const guint timer = g_timeout_add(100, [](gpointer data) -> gboolean {
    auto* w = static_cast<Watch*>(data);
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
      auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
      if (ADW_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window))) {
        ++w->messages;
        clickResponse(ADW_MESSAGE_DIALOG(window), "ok");
      }
      g_object_unref(window);
    }
    // A run that still shows windows after a second and a half is ended here.
    if (++w->ticks < 15) return G_SOURCE_CONTINUE;
    for (const auto& document : w->app->controller().documents()) w->opened.push_back(document->displayName());
    w->quit = true;
    w->app->quit();
    return G_SOURCE_REMOVE;
  }, &watch);
  const int status = app.run();
  if (!watch.quit) g_source_remove(timer);
  EXPECT_EQ(chdir(previous), 0);

  EXPECT_EQ(status, c.status);
  EXPECT_EQ(watch.opened, c.opened);
  EXPECT_EQ(watch.messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, ReaderStart, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wren

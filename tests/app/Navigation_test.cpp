/*
 * Checks how addresses and file paths turn into each other, and what happens when a page asks to
 * go somewhere. File paths become wren-file addresses and back; the policy then decides whether
 * the page may load an address itself or the link is opened outside it; and a link to be opened is
 * sorted by scheme, extension and kind of file. Smaller checks cover MIME types by extension and
 * the scripts that restore a scroll position. Most rules are tested on plain strings, with the
 * file system replaced by a map; only the kinds of files are also read from disk.
 */
#include "app/core/Navigation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>

#include "TestSupport.h"
#include "app/core/MimeTypes.h"
#include "app/core/PageScripts.h"

namespace wren {
namespace {

// Both directions are checked on the same pairs, so a character escaped in one way and read in
// another shows up at once.
TEST(SchemeURLs, PathsRoundTripThroughTheSchemeForm) {
  struct Case {
    std::string path;
    std::string url;
  };
  // "#" and "?" have to be escaped, or the rest of the name would be read as a fragment or a
  // query. Letters beyond ASCII are escaped byte by byte as UTF-8, so é gives %C3%A9, while "+"
  // and brackets stay as they are.
  const Case cases[] = {
      {"/tmp/doc/Readme.md", "wren-file:///tmp/doc/Readme.md"},
      {"/tmp/my docs/a b.png", "wren-file:///tmp/my%20docs/a%20b.png"},
      {"/tmp/\xC3\xA9t\xC3\xA9/caf\xC3\xA9.png", "wren-file:///tmp/%C3%A9t%C3%A9/caf%C3%A9.png"},
      {"/tmp/a#b?c.png", "wren-file:///tmp/a%23b%3Fc.png"},
      {"/tmp/x+y(1).png", "wren-file:///tmp/x+y(1).png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(schemeURLForPath(c.path), c.url);
    EXPECT_EQ(fileURLForSchemeURL(c.url), c.path) << c.url;
  }
}

// The scheme has to be written in lower case here, unlike in mapImageSource. An escaped zero byte
// is refused, because a path handed to the system would end there.
TEST(SchemeURLs, OnlyWrenFileURLsWithAPathGiveFiles) {
  for (const char* url : {"file:///tmp/a.png", "WREN-FILE:///tmp/a.png", "wren-file://", "wren-file:",
                          "https://example.org/a.png", "", "not a url", "wren-file:///tmp/%00x"}) {
    EXPECT_EQ(fileURLForSchemeURL(url), std::nullopt) << url;
  }
  // Fragment and query are no part of the file name and are dropped.
  EXPECT_EQ(fileURLForSchemeURL("wren-file:///tmp/a.png#frag"), "/tmp/a.png");
  EXPECT_EQ(fileURLForSchemeURL("wren-file:///tmp/a.png?x=1"), "/tmp/a.png");
}

// Escapes already in the source are kept and not escaped a second time: %20 does not become %2520.
// Relative sources stay untouched, and so do "file:" without a path and texts shorter than the
// scheme.
TEST(MapImageSource, FileURLsBecomeSchemeURLsAndEverythingElseStays) {
  struct Case {
    std::string source;
    std::string mapped;
  };
  const Case cases[] = {
      {"file:///tmp/pic.png", "wren-file:///tmp/pic.png"},
      {"FILE:///tmp/pic.png", "wren-file:///tmp/pic.png"},
      {"file:///tmp/my%20pic.png", "wren-file:///tmp/my%20pic.png"},
      {"img/a.png", "img/a.png"},
      {"../up.png", "../up.png"},
      {"https://example.org/x.png", "https://example.org/x.png"},
      {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
      {"file:", "file:"},
      {"fil", "fil"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(mapImageSource(c.source), c.mapped) << c.source;
}

// A text that is no address comes back unchanged.
TEST(UrlWithoutFragment, DropsOnlyTheFragment) {
  EXPECT_EQ(urlWithoutFragment("wren-file:///tmp/a.md#sec"), "wren-file:///tmp/a.md");
  EXPECT_EQ(urlWithoutFragment("wren-file:///tmp/a.md"), "wren-file:///tmp/a.md");
  EXPECT_EQ(urlWithoutFragment("https://x.org/p?q=1#f"), "https://x.org/p?q=1");
  EXPECT_EQ(urlWithoutFragment("::not a url::"), "::not a url::");
}

// Only what follows the last dot of the last component counts: /d.ir/f.md is Markdown, while
// /dir.md/readme and a.md.bak are not.
TEST(IsMarkdownFile, KnowsTheTwelveExtensionsInAnyCase) {
  for (const char* path : {"notes.MD", "a.Rmd", "/x/y.markdown", "a.mdown", "a.mkd", "a.mkdn", "a.mdwn",
                           "a.mdtxt", "a.mdtext", "a.mdx", "a.txt", "a.TEXT", "/d.ir/f.md"}) {
    EXPECT_TRUE(isMarkdownFile(path)) << path;
  }
  for (const char* path : {"a.mdwnx", "readme", "a.htm", "/dir.md/readme", "a.md.bak", ".md/x", ""}) {
    EXPECT_FALSE(isMarkdownFile(path)) << path;
  }
}

// One row of the decision table: the request, whether the page has an address of its own, and the
// two answers expected.
struct PolicyCase {
  const char* name;
  const char* url;  // nullptr: the request has no URL
  bool subframe;
  NavigationKind kind;
  // When false, the policy gets no base, and an anchor cannot be recognised as lying in the page.
  bool withBase;
  bool allow;
  // Set when the page must not load the address but the app is to open it. With both answers
  // false, the request is dropped silently.
  bool openLink;
};

// Has no state of its own; it only gives the table below a name to run under.
class NavigationPolicy : public testing::TestWithParam<PolicyCase> {};

// The address of the page itself in each row that has a base.
constexpr const char* kBase = "wren-file:///docs/Guide.md";

TEST_P(NavigationPolicy, Decides) {
  const PolicyCase& c = GetParam();
  NavigationAction action;
  // The address is left unset for a null pointer, which is a different case from an empty string.
  if (c.url != nullptr) action.url = std::string(c.url);
  action.targetsSubframe = c.subframe;
  action.kind = c.kind;
  std::optional<std::string> base;
  if (c.withBase) base = std::string(kBase);
  EXPECT_EQ(decideNavigation(action, base), (NavigationDecision{c.allow, c.openLink}));
}

using K = NavigationKind;

// Rows that differ in one field show which field decides. A clicked anchor of the base stays in
// the page, but the same click without a base opens a link. The base without a fragment may be
// loaded by the page itself, yet a click on it opens it, and a reload is cancelled. The first
// member becomes the test's name, so it must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    DecisionTable, NavigationPolicy,
    testing::Values(
        PolicyCase{"NoURLIsCancelled", nullptr, false, K::LinkActivated, true, false, false},
        PolicyCase{"SubframeIsAllowed", "https://video.example/embed", true, K::Other, true, true, false},
        PolicyCase{"OwnLoadOfTheBaseIsAllowed", kBase, false, K::Other, true, true, false},
        PolicyCase{"AboutBlankIsAllowed", "about:blank", false, K::Other, false, true, false},
        PolicyCase{"OtherLoadElsewhereIsCancelledSilently", "https://x.org/", false, K::Other, true, false, false},
        PolicyCase{"AnchorInThePageIsAllowed", "wren-file:///docs/Guide.md#fn-1", false, K::LinkActivated, true, true, false},
        PolicyCase{"AnchorOfOtherLoadIsAllowed", "wren-file:///docs/Guide.md#top", false, K::Other, true, true, false},
        PolicyCase{"AnchorInAnotherFileOpensIt", "wren-file:///docs/Other.md#x", false, K::LinkActivated, true, false, true},
        PolicyCase{"AnchorWithoutBaseOpensLink", "wren-file:///docs/Guide.md#x", false, K::LinkActivated, false, false, true},
        PolicyCase{"WebLinkOpensOutside", "https://example.org/", false, K::LinkActivated, true, false, true},
        PolicyCase{"LinkToTheBaseItselfOpensIt", kBase, false, K::LinkActivated, true, false, true},
        PolicyCase{"ReloadIsCancelled", kBase, false, K::Reload, true, false, false},
        PolicyCase{"BackForwardIsCancelled", "https://x.org/", false, K::BackForward, true, false, false},
        PolicyCase{"FormIsCancelled", "https://x.org/f", false, K::FormSubmission, true, false, false}),
    [](const testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

// The caller supplies the kind of a file, so sorting needs no files on disk. The kind matters only
// for local files that are not Markdown.
TEST(ClassifyLink, SendsEachKindOfTargetWhereItBelongs) {
  const std::map<std::string, FileKind> files = {
      {"/docs/report.pdf", FileKind::Regular},    {"/docs/tool.AppImage", FileKind::Runnable},
      {"/docs/run.sh", FileKind::Runnable},       {"/docs/images", FileKind::Folder},
      {"/docs/Other.md", FileKind::Runnable},  // Markdown with an executable bit is still read
  };
  // A path not in the map counts as missing.
  auto kindOf = [&](const std::string& path) {
    auto found = files.find(path);
    return found != files.end() ? found->second : FileKind::Missing;
  };
  struct Case {
    std::string url;
    LinkTarget target;
  };
  using K = LinkTargetKind;
  // Markdown is recognised by its extension before the kind of file is asked: notes.txt is not in
  // the map and still comes out as Markdown, while missing.pdf is a missing file. The third member
  // is the decoded fragment, and a lone "#" counts as none. Web and mail addresses are passed on
  // as written, with the case of the scheme kept.
  const Case cases[] = {
      {"https://example.org/a", {K::WebPage, "https://example.org/a"}},
      {"HTTP://example.org/", {K::WebPage, "HTTP://example.org/"}},
      {"mailto:someone@example.org", {K::WebPage, "mailto:someone@example.org"}},
      {"ssh://host/", {K::OtherScheme, "ssh://host/"}},
      {"smb://server/share", {K::OtherScheme, "smb://server/share"}},
      {"apt:sl", {K::OtherScheme, "apt:sl"}},
      {"vscode://file/etc/passwd", {K::OtherScheme, "vscode://file/etc/passwd"}},
      {"wren-file:///docs/Other.md", {K::MarkdownFile, "/docs/Other.md"}},
      {"wren-file:///docs/Other.MD#part", {K::MarkdownFile, "/docs/Other.MD", "part"}},
      {"wren-file:///docs/Other.md#caf%C3%A9-au-lait", {K::MarkdownFile, "/docs/Other.md", "caf\xC3\xA9-au-lait"}},
      {"file:///docs/Other.md#", {K::MarkdownFile, "/docs/Other.md"}},
      {"file:///docs/notes.txt", {K::MarkdownFile, "/docs/notes.txt"}},
      {"wren-file:///docs/report.pdf", {K::OtherFile, "/docs/report.pdf"}},
      {"wren-file:///docs/tool.AppImage", {K::RunnableFile, "/docs/tool.AppImage"}},
      {"file:///docs/run.sh", {K::RunnableFile, "/docs/run.sh"}},
      {"wren-file:///docs/images", {K::Folder, "/docs/images"}},
      {"wren-file:///docs/missing.pdf", {K::MissingFile, "/docs/missing.pdf"}},
      {"wren-file:///docs/my%20file.png", {K::MissingFile, "/docs/my file.png"}},
  };
  for (const Case& c : cases) EXPECT_EQ(classifyLink(c.url, kindOf), c.target) << c.url;
}

// A file is runnable by its executable bit or, for a desktop entry, by its extension in any case.
// The file's content plays no part, as all three hold the same text.
TEST(ClassifyLink, FileKindsOnDisk) {
  test::ScratchFolder folder;
  const std::string plain = folder.file("report.pdf");
  const std::string script = folder.file("run.sh");
  const std::string entry = folder.file("Launcher.Desktop");
  for (const std::string& path : {plain, script, entry}) test::ScratchFolder::write(path, "x");
  // 0744 sets the executable bit for the owner alone, which is enough.
  chmod(script.c_str(), 0744);
  EXPECT_EQ(fileKindOf(plain), FileKind::Regular);
  EXPECT_EQ(fileKindOf(script), FileKind::Runnable);
  EXPECT_EQ(fileKindOf(entry), FileKind::Runnable);  // a desktop entry runs without the bit
  EXPECT_EQ(fileKindOf(folder.path()), FileKind::Folder);
  EXPECT_EQ(fileKindOf(folder.file("gone")), FileKind::Missing);
}

// The extension is taken from the last component, so the dot in /a.png/noextension gives no type.
// An extension nobody knows gets the type for plain bytes.
TEST(MimeTypes, ByExtensionWithAFallback) {
  EXPECT_EQ(mimeTypeForPath("/a/b.PNG"), "image/png");
  EXPECT_EQ(mimeTypeForPath("/a/b.jpeg"), "image/jpeg");
  EXPECT_EQ(mimeTypeForPath("/a/b.svg"), "image/svg+xml");
  EXPECT_EQ(mimeTypeForPath("/a/b.wrenunknown"), "application/octet-stream");
  EXPECT_EQ(mimeTypeForPath("/a.png/noextension"), "application/octet-stream");
}

// The number is the shortest that reads back as the same double, so 0.1 does not grow a tail of
// digits. A whole number gets ".0", but one written with an exponent, such as 1e+21, does not.
TEST(ScrollScript, WritesTheShortestExactNumberWithAFraction) {
  EXPECT_EQ(scrollToScript(1234), "window.scrollTo(0, 1234.0)");
  EXPECT_EQ(scrollToScript(87.5), "window.scrollTo(0, 87.5)");
  EXPECT_EQ(scrollToScript(0.1), "window.scrollTo(0, 0.1)");
  EXPECT_EQ(scrollToScript(1e21), "window.scrollTo(0, 1e+21)");
}

// A place in a part (kScrollPositionScript's kPartPlaces + part from 1 * 1e7 + distance)
// goes back to that part, counted from 0, and as far into it.
TEST(ScrollScript, APlaceInAPartGoesBackToThatPart) {
  // The third part, counted from 1, with 250.5 into it: taking off kPartPlaces and dividing by 1e7
  // leaves 3, so the script uses index 2. Math.min in the script falls back to the last part when
  // the page now has fewer.
  const std::string script = scrollToScript(kPartPlaces + 3e7 + 250.5);
  EXPECT_NE(script.find("parts[Math.min(2.0, parts.length - 1)]"), std::string::npos) << script;
  EXPECT_NE(script.find("getBoundingClientRect.call(part).top + 250.5)"), std::string::npos) << script;
  EXPECT_NE(scrollToScript(kPartPlaces + 1e7).find("parts[Math.min(0.0,"), std::string::npos);
}

}  // namespace
}  // namespace wren

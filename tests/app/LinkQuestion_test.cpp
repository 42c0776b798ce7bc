// What the link question shows and passes on, for names and addresses a document chose to
// mislead with.

#include "app/core/LinkQuestion.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace wren {
namespace {

// A hidden or reordering character is written as <U+XXXX> with at least four hex digits, and a
// byte that is not valid UTF-8 becomes U+FFFD. Ordinary letters stay, those of right-to-left
// scripts too, so a Hebrew file name is still readable.
TEST(VisibleText, ShowsEveryCharacterThatHidesOrReorders) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // In the first case U+202E turns the direction of what follows, so an unescaped name would look
  // like photoexe.png although it ends in .exe. The nul case gives its length, 5, because the
  // literal would otherwise stop at the zero byte.
  const Case cases[] = {
      {"photo\u202Egnp.exe", "photo<U+202E>gnp.exe"},
      {"report\u2066fdp.exe\u2069", "report<U+2066>fdp.exe<U+2069>"},
      {"a\u200Bb\u200Dc\u200Ed\u200Ff", "a<U+200B>b<U+200D>c<U+200E>d<U+200F>f"},
      {"line\nbreak\ttab", "line<U+000A>break<U+0009>tab"},
      {"tag\U000E0041s", "tag<U+E0041>s"},
      {"bom\uFEFF", "bom<U+FEFF>"},
      {"caf\u00E9 \u05E9\u05DC\u05D5\u05DD.png", "caf\u00E9 \u05E9\u05DC\u05D5\u05DD.png"},
      {std::string("nul\0x", 5), "nul<U+0000>x"},
      {"bad\xFFutf8", "bad\uFFFDutf8"},
      {"plain.png", "plain.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.shown;
}

// Parameter names are compared without regard to case, and the dropped ones are listed in lower
// case in the order of the link. Note that "Attachment" is dropped just as "attach" is.
TEST(MailLinks, KeepRecipientsSubjectAndBodyAndDropEverythingElse) {
  const std::optional<MailLink> mail =
      mailLinkOf("MAILTO:someone@example.org?subject=Hi%20there&attach=/etc/passwd&body=Text&"
                 "Attachment=%2Fhome%2Fu%2F.ssh%2Fid_rsa&cc=b@example.org&X-Header=1&bcc=c@example.org");
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->to, std::vector<std::string>{"someone@example.org"});
  EXPECT_EQ(mail->cc, std::vector<std::string>{"b@example.org"});
  EXPECT_EQ(mail->bcc, std::vector<std::string>{"c@example.org"});
  EXPECT_EQ(mail->subject, "Hi there");
  EXPECT_EQ(mail->dropped, (std::vector<std::string>{"attach", "attachment", "x-header"}));
  // The address is written anew from the kept parts and not cut out of the link: cc comes before
  // body here although the link has them the other way round, and the decoded subject is escaped
  // again.
  EXPECT_EQ(mail->url, "mailto:someone@example.org?cc=b@example.org&bcc=c@example.org&subject=Hi%20there&body=Text");
}

// Splitting into address and parameters has to come before unescaping. If it came after, %3F would
// turn into a "?" and start a parameter list.
TEST(MailLinks, NothingHiddenInTheAddressBecomesAParameter) {
  // On writing, "=" and "/" in an address are escaped too. A plain comma parts two recipients and
  // the space after it goes; a "to" parameter moves into the address; everything from "#" on is
  // dropped, even when a "?" follows.
  const std::map<std::string, std::string> cases = {
      // An escaped "?" in the address stays part of the address.
      {"mailto:a@b.org%3Fattach=/etc/passwd", "mailto:a@b.org%3Fattach%3D%2Fetc%2Fpasswd"},
      {"mailto:a@b.org,%20c@d.org", "mailto:a@b.org,c@d.org"},
      {"mailto:?to=a@b.org&attach=x", "mailto:a@b.org"},
      {"mailto:a@b.org#?attach=x", "mailto:a@b.org"},
      {"mailto:", "mailto:"},
  };
  // A bare "mailto:" is still a mail link, only one without recipients. Nullopt is kept for other
  // schemes, as the two checks after the loop show.
  for (const auto& [link, passed] : cases) {
    const std::optional<MailLink> mail = mailLinkOf(link);
    ASSERT_TRUE(mail) << link;
    EXPECT_EQ(mail->url, passed) << link;
  }
  EXPECT_EQ(mailLinkOf("https://example.org/"), std::nullopt);
  EXPECT_EQ(mailLinkOf("mail:a@b"), std::nullopt);
}

// The caller passes in the sub-class relation, so the rule can be tested without the MIME database
// of the system.
TEST(ContentTypeRunsCode, ProgramsScriptsEntriesArchivesAndMacrosRunDocumentsDoNot) {
  // A small stand-in for the shared MIME database's sub-class relation.
  const std::map<std::string, std::set<std::string>> parents = {
      {"text/x-python3", {"text/x-python", "application/x-executable", "text/plain"}},
      {"application/x-shellscript", {"application/x-executable", "text/plain"}},
      {"application/x-pie-executable", {"application/x-executable"}},
      {"application/x-java-archive", {"application/zip"}},
      {"text/csv", {"text/plain"}},
  };
  // Looks up one step only and does not follow chains, so each entry above has to list every
  // ancestor that matters. A type without an entry has no ancestors and must be recognised by its
  // own name.
  const auto isA = [&](std::string_view type, std::string_view ancestor) {
    const auto found = parents.find(std::string(type));
    return found != parents.end() && found->second.count(std::string(ancestor)) > 0;
  };
  // The Java archive has only application/zip as its ancestor, and a plain zip is expected not to
  // run code below, so the archive cannot be recognised through its parent.
  for (const char* type : {"application/x-ms-dos-executable", "application/x-java-archive", "application/x-desktop",
                           "text/x-python3", "application/x-shellscript", "application/x-pie-executable",
                           "application/x-msi", "application/vnd.appimage", "application/vnd.debian.binary-package",
                           "application/vnd.ms-word.document.macroEnabled.12", "application/x-bat"}) {
    EXPECT_TRUE(contentTypeRunsCode(type, isA)) << type;
  }
  // An empty type, which names nothing, counts as not running code.
  for (const char* type : {"image/png", "application/pdf", "text/csv", "text/plain", "application/zip",
                           "application/vnd.oasis.opendocument.text", ""}) {
    EXPECT_FALSE(contentTypeRunsCode(type, isA)) << type;
  }
}

}  // namespace
}  // namespace wren

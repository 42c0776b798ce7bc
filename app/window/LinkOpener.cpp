/*
 * Decides what happens when a link in a document is followed. followLink() classifies the address
 * and then opens it, asks first, shows the file in its folder, or just sounds the bell. Files are
 * judged by name and by content before a question is put, and the questions name the application
 * that would take over. Opening and showing go through the SystemLauncher passed in; desktop()
 * supplies the one that uses GTK and the session bus, with the folder itself as a fallback.
 */
#include "app/window/LinkOpener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/LinkQuestion.h"
#include "app/core/Navigation.h"
#include "app/window/LinkQuestionDialog.h"

namespace wren {

namespace {

// Gives an empty string when the path cannot be converted, for instance when it is not absolute.
std::string fileURI(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string result = uri != nullptr ? uri : "";
  g_free(uri);
  return result;
}

std::string nameOf(const std::string& path) {
  char* name = g_path_get_basename(path.c_str());
  std::string result = name;
  g_free(name);
  return result;
}

// The content types of a local file: as its name says, and as its first bytes say (a
// program named photo.png is still a program).
std::vector<std::string> contentTypesOf(const std::string& path) {
  // The type guessed from the name goes in first; followLink() uses the front entry for its
  // question.
  std::vector<std::string> types;
  gboolean uncertain = FALSE;
  if (char* byName = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain)) {
    types.emplace_back(byName);
    g_free(byName);
  }
  // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer, and O_NOCTTY keeps
  // a terminal device from becoming the controlling terminal.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return types;
  struct stat info {};
  std::array<guchar, 4096> head{};
  ssize_t got = 0;
  // Checking the open descriptor and not the path means that the file tested is the one read.
  // Pipes, devices and folders are not read, so they keep only the type from their name.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = read(fd, head.data(), head.size());
  close(fd);
  if (got > 0) {
    if (char* byData = g_content_type_guess(nullptr, head.data(), static_cast<gsize>(got), &uncertain)) {
      types.emplace_back(byData);
      g_free(byData);
    }
  }
  return types;
}

// One type that runs code is enough: a script named photo.png counts if its first bytes give it
// away. The subtype test is passed in as a callback, so contentTypeRunsCode can also ask about
// ancestors.
bool runsCode(const std::vector<std::string>& types) {
  return std::any_of(types.begin(), types.end(), [](const std::string& type) {
    return contentTypeRunsCode(type, [](std::string_view t, std::string_view ancestor) {
      return g_content_type_is_a(std::string(t).c_str(), std::string(ancestor).c_str()) != FALSE;
    });
  });
}

// Takes over the reference to the app and releases it. An empty result means that no application
// is set, and the callers then choose another wording.
std::string appNameOf(GAppInfo* app) {
  if (app == nullptr) return {};
  std::string name = g_app_info_get_display_name(app);
  g_object_unref(app);
  return name;
}

const char* kTrustAdvice = "Open it only if you trust the document.";

// Asks before a file goes to its default application, and also offers to show it in its folder.
// The type is used only for the wording and to look up the application's name.
void askAboutFile(GtkWindow* parent, const std::string& path, const std::string& type, const SystemLauncher& launcher) {
  LinkQuestion question;
  const std::string name = visibleText(nameOf(path));
  question.title = "Open \u201C" + name + "\u201D?";
  char* description = g_content_type_get_description(type.c_str());
  const std::string kind = description != nullptr ? description : type;
  g_free(description);
  const std::string app = appNameOf(g_app_info_get_default_for_type(type.c_str(), FALSE));
  question.explanation =
      (app.empty() ? "The document links to a file of type \u201C" + kind + "\u201D, for which no application is set."
                   : "The document links to a file of type \u201C" + kind + "\u201D, which " + app + " opens.") +
      " " + kTrustAdvice;
  question.details = visibleText(path);
  question.offerShowInFolder = true;
  // The answers come through callbacks, so these keep copies of the path, the URI and the
  // launcher. They use the window passed to them as owner and do not hold on to parent.
  askAboutLink(
      parent, question, [uri = fileURI(path), launcher](GtkWindow* owner) { launcher.openURI(owner, uri); },
      [path, launcher](GtkWindow* owner) { launcher.showInFolder(owner, path); });
}

void askAboutAddress(GtkWindow* parent, const std::string& url, const SystemLauncher& launcher) {
  LinkQuestion question;
  // For "foo:bar" this is "foo".
  const std::string scheme = url.substr(0, url.find(':'));
  const std::string app = appNameOf(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
  question.title = "Open this address with another application?";
  question.explanation =
      (app.empty() ? "The document links to an address that another application handles."
                   : "The document links to an address that " + app + " handles.") +
      std::string(" ") + kTrustAdvice;
  question.details = visibleText(url);
  askAboutLink(parent, question, [url, launcher](GtkWindow* owner) { launcher.openURI(owner, url); });
}

// Lays out the recipients, the subject and the names of dropped fields before anything is started.
// Accepting opens mail.url, the address that came with the parsed link.
void askAboutMail(GtkWindow* parent, const MailLink& mail, const SystemLauncher& launcher) {
  LinkQuestion question;
  // Two addresses become "a, b", each passed through visibleText first; an empty list gives an
  // empty string.
  const auto joined = [](const std::vector<std::string>& addresses) {
    std::string text;
    for (const std::string& a : addresses) text += (text.empty() ? "" : ", ") + visibleText(a);
    return text;
  };
  question.title = mail.to.empty() ? "Write an e-mail?" : "Write an e-mail to " + joined(mail.to) + "?";
  const std::string app = appNameOf(g_app_info_get_default_for_uri_scheme("mailto"));
  question.explanation = (app.empty() ? std::string("Your e-mail application") : app) +
                         " starts a new message, which you can still change before sending.";
  if (!mail.dropped.empty()) {
    std::string names;
    for (const std::string& name : mail.dropped) names += (names.empty() ? "" : ", ") + visibleText(name);
    question.explanation += " What the link adds besides (" + names + ") is left out.";
  }
  question.details = "To: " + joined(mail.to);
  if (!mail.cc.empty()) question.details += "\nCc: " + joined(mail.cc);
  if (!mail.bcc.empty()) question.details += "\nBcc: " + joined(mail.bcc);
  if (!mail.subject.empty()) question.details += "\nSubject: " + visibleText(mail.subject);
  question.accept = "_Write";
  askAboutLink(parent, question, [url = mail.url, launcher](GtkWindow* owner) { launcher.openURI(owner, url); });
}

// Asks the file manager over D-Bus to show the file, without waiting for the reply. If the call
// fails, the containing folder is opened instead.
void showItemsOver(GDBusConnection* bus, GtkWindow* parent, const std::string& path) {
  const std::string uri = fileURI(path);
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri.c_str());
  // What the reply handler needs after this function has returned. It is allocated here and
  // deleted by the handler.
  struct Fallback {
    GtkWindow* parent;
    std::string folder;
  };
  char* folder = g_path_get_dirname(path.c_str());
  auto* fallback = new Fallback{parent, fileURI(folder)};
  g_free(folder);
  // The window may be closed before the reply comes; the weak pointer then sets the field to null,
  // so the handler does not use a dead window.
  if (parent != nullptr) g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&fallback->parent));
  // The call gives up after 5000 milliseconds, which the handler sees as an error like any other.
  // g_variant_new consumes the builder, so it is not cleared separately.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                         [](GObject* source, GAsyncResult* result, gpointer data) {
                           // Owning the data from the first line frees it on the early return as
                           // well as after the fallback.
                           std::unique_ptr<Fallback> fallback(static_cast<Fallback*>(data));
                           GError* error = nullptr;
                           GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                           if (reply != nullptr) g_variant_unref(reply);
                           if (fallback->parent != nullptr) {
                             // This must happen before fallback is deleted, or GObject would later
                             // write null into freed memory when the window goes.
                             g_object_remove_weak_pointer(G_OBJECT(fallback->parent),
                                                          reinterpret_cast<gpointer*>(&fallback->parent));
                           }
                           if (error == nullptr) return;
                           g_error_free(error);
                           // No file manager answers: open the folder instead.
                           gtk_show_uri(fallback->parent, fallback->folder.c_str(), GDK_CURRENT_TIME);
                         },
                         fallback);
}

}  // namespace

SystemLauncher SystemLauncher::desktop() {
  return {
      [](GtkWindow* parent, const std::string& uri) { gtk_show_uri(parent, uri.c_str(), GDK_CURRENT_TIME); },
      [](GtkWindow* parent, const std::string& path) {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // Without a session bus there is no file manager to ask, so the containing folder is
        // opened directly.
        if (bus == nullptr) {
          char* folder = g_path_get_dirname(path.c_str());
          gtk_show_uri(parent, fileURI(folder).c_str(), GDK_CURRENT_TIME);
          g_free(folder);
          return;
        }
        showItemsOver(bus, parent, path);
        // The pending call keeps its own reference to the connection, so this one can go before
        // the reply arrives.
        g_object_unref(bus);
      },
  };
}

// Web pages, folders and Markdown documents open without a question; mail, other schemes and other
// files are asked about.
void followLink(GtkWindow* parent, const std::string& url, const SystemLauncher& launcher,
                const std::function<void(const std::string& path, const std::string& anchor)>& openDocument) {
  const LinkTarget target = classifyLink(url, fileKindOf);
  switch (target.kind) {
    case LinkTargetKind::WebPage:
      // Mail is asked about: the address is shown, and the link cannot attach files.
      if (const std::optional<MailLink> mail = mailLinkOf(target.location)) {
        askAboutMail(parent, *mail, launcher);
      } else {
        launcher.openURI(parent, target.location);
      }
      break;
    case LinkTargetKind::Folder:
      // Folders arrive as paths, so they are turned into a file URI for the launcher.
      launcher.openURI(parent, fileURI(target.location));
      break;
    case LinkTargetKind::MarkdownFile:
      openDocument(target.location, target.fragment);
      break;
    case LinkTargetKind::OtherScheme:
      askAboutAddress(parent, target.location, launcher);
      break;
    case LinkTargetKind::OtherFile: {
      // A file whose type runs code is never handed to its application, whatever its name
      // claims: it is shown in its folder instead.
      const std::vector<std::string> types = contentTypesOf(target.location);
      // Either guess is enough, so a harmless name does not outweigh the content, nor the other
      // way round.
      if (runsCode(types)) {
        launcher.showInFolder(parent, target.location);
      } else {
        // The type from the name is preferred. When neither guess gave one, the generic binary
        // type stands in, so the question always has a type to describe.
        askAboutFile(parent, target.location, types.empty() ? "application/octet-stream" : types.front(), launcher);
      }
      break;
    }
    // Already classed as runnable, so the content is not looked at and no question offers to open
    // it.
    case LinkTargetKind::RunnableFile:
      launcher.showInFolder(parent, target.location);
      break;
    case LinkTargetKind::MissingFile:
      // Nothing is opened; the bell is the only response to a link whose file is not there.
      gtk_widget_error_bell(GTK_WIDGET(parent));
      break;
  }
}

}  // namespace wren

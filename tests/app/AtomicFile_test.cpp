// The writer of exports and settings against every kind of destination a user can name:
// what the name points at keeps its kind, its link, its permissions and owner; streams are
// written as they are; what cannot be written is refused and nothing is left behind.

#include "app/core/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "TestSupport.h"

namespace wren {
namespace {

using test::AsOrdinaryUser;
using test::ScratchFolder;

// Thirteen bytes: longer than the 4-byte limit WriteThatFailsLeavesTheOldFile sets, so that write
// cannot fit.
constexpr std::string_view kNew = "new contents\n";

// A file that cannot be opened reads as an empty string, so a missing result shows up as a failed
// comparison with the expected contents.
std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Looks at the name itself and does not follow a link, so a case can tell a link that was kept
// from one replaced by a regular file. If lstat fails, the test is marked as failed and the zeroed
// result matches no file kind.
struct stat lstatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Reads a named pipe to its end on a thread of its own, giving up after ten seconds (a
// writer that replaced the pipe never comes).
class PipeReader {
 public:
  // Call this before the write: once it returns, the pipe has a reader, so a writer neither waits
  // for one nor is refused. If the open fails no thread starts, and finish() returns an empty
  // string.
  void start(const std::string& path) {
    // O_NONBLOCK lets the open return although no writer has come; a plain read-only open of a
    // pipe would block the test here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);  // a reader from now on
    if (fd < 0) return;
    thread_ = std::thread([this, fd] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      char buffer[4096];
      while (std::chrono::steady_clock::now() < deadline) {
        // Polling comes before reading because a read from a pipe without a writer returns 0,
        // which would look like the end of the stream. Poll times out instead until a writer has
        // come, and the 100 ms step lets the loop notice its deadline.
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;  // no writer yet
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) read_.append(buffer, static_cast<std::size_t>(n));
        // EAGAIN only means there is nothing to read yet, so the loop goes on; 0 bytes after a
        // poll that reported something means the writer has closed its end.
        if (n == 0 || (n < 0 && errno != EAGAIN)) break;  // the writer is done
      }
      close(fd);
    });
  }
  // Joining first is what makes read_ safe to look at, since the thread appends to it without a
  // lock. A second call finds nothing to join and returns the same text.
  std::string finish() {
    if (thread_.joinable()) thread_.join();
    return read_;
  }
  // Destroying a std::thread that is still joinable ends the process, so a case that never calls
  // finish() needs this join.
  ~PipeReader() { finish(); }

 private:
  std::thread thread_;
  std::string read_;
};

// Standard output taken into a file for the length of a write.
class CapturedOutput {
 public:
  explicit CapturedOutput(const std::string& path) : path_(path) {
    // Text the test has already printed may still sit in stdio's buffer; without the flush it
    // would end up in the captured file.
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Descriptor 1 now refers to the file and keeps it open, so the extra descriptor can be
    // closed. Whatever writes to descriptor 1 is caught, not just stdio.
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  // Puts the real standard output back before reading the file, so that messages about a failed
  // comparison are seen. It may be called again: saved_ is then -1 and only the reading is
  // repeated.
  std::string finish() {
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
      saved_ = -1;
    }
    return readAll(path_);
  }
  // Gives standard output back even when nobody asked for the captured text.
  ~CapturedOutput() { finish(); }

 private:
  std::string path_;
  int saved_ = -1;
};

// What one case works with, built anew for each. Members are destroyed in reverse order, so the
// borrowed identity, the captured output and the pipe's thread are gone before the folder they
// work in.
struct Scene {
  ScratchFolder folder;
  PipeReader pipe;
  std::optional<CapturedOutput> output;
  std::optional<AsOrdinaryUser> user;
  // What existing() puts into a file; cases whose write must fail compare the file with it
  // afterwards.
  std::string old = "old contents\n";
  // The name prepare returned. The device cases need it in their check, as their path depends on
  // whether the test runs as root.
  std::string destination;  // as prepared
};

// One row of the table below. The fields with defaults come last or are named, so a row can stop
// as soon as it has said what matters to it.
struct OutputCase {
  const char* name;
  // Makes the destination; returns the name given to the writer.
  std::function<std::string(Scene&)> prepare;
  // The result expected from writeFileAtomically.
  bool written;
  // Searched for as a substring, and only when the write is expected to fail; an empty one would
  // match any message.
  const char* reason = "";  // part of the message when refused
  // What must hold afterwards, beyond "nothing left behind".
  std::function<void(Scene&)> check = [](Scene&) {};
  OutputOptions options = {};
};

// A character device to write to. As root, a node of its own in the scratch folder, so that
// a writer that replaces it (as one once replaced /dev/null) harms nothing; otherwise the
// system's, which the test cannot replace.
std::string device(Scene& s, const char* name, unsigned minor) {
  if (geteuid() != 0) return std::string("/dev/") + name;
  const std::string path = s.folder.file(name);
  // Major number 1 with the minor the case passes: 3 for null, 7 for full.
  EXPECT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)), 0) << path;
  return path;
}

// Makes a file with the old contents and exactly this mode.
std::string existing(Scene& s, const std::string& name, mode_t mode) {
  const std::string path = s.folder.file(name);
  ScratchFolder::write(path, s.old);
  // Set after the file exists, because the umask would take bits away from a mode given at
  // creation.
  chmod(path.c_str(), mode);
  return path;
}

// Each row runs as a test of its own: prepare, the write, then check. A row that changes something
// belonging to the whole process, such as the current folder, the file size limit or the user,
// must undo it at the start of its check, or the steps and rows after it run under the change.
const OutputCase kCases[] = {
    {"NewFileTakesTheUsersDefaultPermissions", [](Scene& s) { return s.folder.file("out.docx"); }, true, "",
     [](Scene& s) {
       EXPECT_EQ(readAll(s.folder.file("out.docx")), kNew);
       // The umask can be read only by setting it, so it is set to 0 and put back at once.
       const mode_t mask = umask(0);
       umask(mask);
       // With a umask of 022 this expects 0644. A private temporary file renamed into place with
       // its 0600 would fail here.
       EXPECT_EQ(lstatOf(s.folder.file("out.docx")).st_mode & 0777, 0666 & ~mask);
     }},
    {"ExistingFileIsReplacedAsAWhole",
     [](Scene& s) { return existing(s, "out.docx", 0644); }, true, "",
     [](Scene& s) { EXPECT_EQ(readAll(s.folder.file("out.docx")), kNew); }},
    {"PrivateFileStaysPrivate", [](Scene& s) { return existing(s, "private.docx", 0600); }, true, "",
     [](Scene& s) {
       EXPECT_EQ(readAll(s.folder.file("private.docx")), kNew);
       EXPECT_EQ(lstatOf(s.folder.file("private.docx")).st_mode & 0777, 0600u);
     }},
    {"ExecutableBitsAndGroupPermissionsAreKept", [](Scene& s) { return existing(s, "shared.rtf", 0750); }, true,
     "", [](Scene& s) { EXPECT_EQ(lstatOf(s.folder.file("shared.rtf")).st_mode & 0777, 0750u); }},
    {"AnotherUsersFileKeepsItsOwnerWherePermitted",
     [](Scene& s) {
       const std::string path = existing(s, "theirs.docx", 0640);
       // Only root may give a file to another user; for anyone else the case checks the
       // permissions alone.
       if (geteuid() == 0) {
         EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
       }
       return path;
     },
     true, "",
     [](Scene& s) {
       const struct stat info = lstatOf(s.folder.file("theirs.docx"));
       EXPECT_EQ(info.st_mode & 0777, 0640u);
       if (geteuid() == 0) {
         EXPECT_EQ(info.st_uid, 65534u);
         EXPECT_EQ(info.st_gid, 65534u);
       }
     }},
    {"SymbolicLinkIsWrittenThroughToItsTarget",
     [](Scene& s) {
       // leftovers() also looks into a folder of this name, so a temporary file forgotten beside
       // the link's target is found too.
       g_mkdir(s.folder.file("elsewhere").c_str(), 0755);
       existing(s, "elsewhere/target.docx", 0600);
       // A relative target is resolved from the folder the link lies in, not from the current
       // folder; a writer that mixes up the two would miss the file.
       EXPECT_EQ(symlink("elsewhere/target.docx", s.folder.file("link.docx").c_str()), 0);
       return s.folder.file("link.docx");
     },
     true, "",
     [](Scene& s) {
       // Renaming a new file over the given name would turn the link into a regular file, with the
       // contents still reading correctly through it; hence the look at the link itself.
       EXPECT_TRUE(S_ISLNK(lstatOf(s.folder.file("link.docx")).st_mode));
       EXPECT_EQ(readAll(s.folder.file("elsewhere/target.docx")), kNew);
       EXPECT_EQ(lstatOf(s.folder.file("elsewhere/target.docx")).st_mode & 0777, 0600u);
     }},
    {"ChainOfLinksReachesTheFile",
     [](Scene& s) {
       existing(s, "target.rtf", 0644);
       EXPECT_EQ(symlink("target.rtf", s.folder.file("one.rtf").c_str()), 0);
       // One link of the chain is absolute and the other relative: two.rtf leads to the full path
       // of one.rtf, which leads to target.rtf beside it.
       EXPECT_EQ(symlink(s.folder.file("one.rtf").c_str(), s.folder.file("two.rtf").c_str()), 0);
       return s.folder.file("two.rtf");
     },
     true, "",
     [](Scene& s) {
       EXPECT_TRUE(S_ISLNK(lstatOf(s.folder.file("two.rtf")).st_mode));
       EXPECT_TRUE(S_ISLNK(lstatOf(s.folder.file("one.rtf")).st_mode));
       EXPECT_EQ(readAll(s.folder.file("target.rtf")), kNew);
     }},
    {"DanglingLinkCreatesItsTarget",
     [](Scene& s) {
       // Nothing named made.docx exists yet; the write has to create it where the link points and
       // leave the link alone.
       EXPECT_EQ(symlink("made.docx", s.folder.file("link.docx").c_str()), 0);
       return s.folder.file("link.docx");
     },
     true, "",
     [](Scene& s) {
       EXPECT_TRUE(S_ISLNK(lstatOf(s.folder.file("link.docx")).st_mode));
       EXPECT_EQ(readAll(s.folder.file("made.docx")), kNew);
     }},
    {"RelativePathIsTheCurrentFolders",
     [](Scene& s) {
       EXPECT_EQ(chdir(s.folder.path().c_str()), 0);
       return std::string("relative.pdf");
     },
     true, "",
     [](Scene& s) {
       // The current folder belongs to the process, so it must not stay in the scratch folder,
       // which goes away with the scene.
       EXPECT_EQ(chdir("/"), 0);
       EXPECT_EQ(readAll(s.folder.file("relative.pdf")), kNew);
     }},
    {"NamedPipeIsWrittenAsAStream",
     [](Scene& s) {
       const std::string path = s.folder.file("pipe");
       EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
       // The reader has to be there before the write starts, as opening a pipe for writing depends
       // on one.
       s.pipe.start(path);
       return path;
     },
     true, "",
     [](Scene& s) {
       // Waits for the reading thread to see the end of the stream, so the comparison covers
       // everything that was written.
       EXPECT_EQ(s.pipe.finish(), kNew);
       EXPECT_TRUE(S_ISFIFO(lstatOf(s.folder.file("pipe")).st_mode));
     }},
    {"NamedPipeWithoutAReaderFailsAtOnceWhenAskedNotToWait",
     [](Scene& s) {
       const std::string path = s.folder.file("pipe");
       EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
       return path;
     },
     false, "No program is reading",
     [](Scene& s) { EXPECT_TRUE(S_ISFIFO(lstatOf(s.folder.file("pipe")).st_mode)); },
     {.allowStreams = true, .waitForReader = false}},
    {"NamedPipeIsRefusedWhereStreamsAreNot",
     [](Scene& s) {
       const std::string path = s.folder.file("pipe");
       EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
       return path;
     },
     false, "not a regular file",
     [](Scene& s) { EXPECT_TRUE(S_ISFIFO(lstatOf(s.folder.file("pipe")).st_mode)); },
     {.allowStreams = false}},
    {"CharacterDeviceIsWrittenAsAStream", [](Scene& s) { return device(s, "null", 3); }, true, "",
     [](Scene& s) { EXPECT_TRUE(S_ISCHR(lstatOf(s.destination).st_mode)); }},
    {"FullDeviceReportsTheFailureAndStaysADevice", [](Scene& s) { return device(s, "full", 7); }, false,
     "No space left", [](Scene& s) { EXPECT_TRUE(S_ISCHR(lstatOf(s.destination).st_mode)); }},
    {"DashIsStandardOutput",
     [](Scene& s) {
       s.output.emplace(s.folder.file("captured"));
       return std::string("-");
     },
     true, "",
     [](Scene& s) {
       EXPECT_EQ(s.output->finish(), kNew);
       EXPECT_FALSE(g_file_test(s.folder.file("-").c_str(), G_FILE_TEST_EXISTS));
     }},
    {"LinkToTheProcessesStandardOutputIsStandardOutput",  // as /dev/stdout is
     [](Scene& s) {
       s.output.emplace(s.folder.file("captured"));
       // The kernel resolves this to whatever descriptor 1 is when the link is followed, here the
       // captured file, so the capture has to be set up before the write.
       EXPECT_EQ(symlink("/proc/self/fd/1", s.folder.file("stdout").c_str()), 0);
       return s.folder.file("stdout");
     },
     true, "",
     [](Scene& s) {
       EXPECT_EQ(s.output->finish(), kNew);
       EXPECT_TRUE(S_ISLNK(lstatOf(s.folder.file("stdout")).st_mode));
     }},
    {"FolderIsRefused",
     [](Scene& s) {
       g_mkdir(s.folder.file("folder.docx").c_str(), 0755);
       return s.folder.file("folder.docx");
     },
     false, "folder",
     [](Scene& s) { EXPECT_TRUE(S_ISDIR(lstatOf(s.folder.file("folder.docx")).st_mode)); }},
    {"LinkToAFolderIsRefused",
     [](Scene& s) {
       g_mkdir(s.folder.file("elsewhere").c_str(), 0755);
       // No check follows for this row; leftovers() still looks into the folder behind the link.
       EXPECT_EQ(symlink("elsewhere", s.folder.file("elsewhere.docx").c_str()), 0);
       return s.folder.file("elsewhere.docx");
     },
     false, "folder"},
    {"SocketIsRefused",
     [](Scene& s) {
       const std::string path = s.folder.file("socket");
       const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
       // Binding creates the socket's entry in the folder, and the entry stays after the
       // descriptor is closed.
       EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
       close(fd);
       return path;
     },
     false, "socket"},
    {"MissingFolderIsNamed", [](Scene& s) { return s.folder.file("missing/out.docx"); }, false,
     "missing\u201D does not exist"},
    {"NameEndingInASlashIsRefused", [](Scene& s) { return s.folder.file("out/"); }, false, "folder"},
    {"LinkLoopIsRefused",
     [](Scene& s) {
       // The two links name each other, so following either never reaches a file.
       EXPECT_EQ(symlink("b.docx", s.folder.file("a.docx").c_str()), 0);
       EXPECT_EQ(symlink("a.docx", s.folder.file("b.docx").c_str()), 0);
       return s.folder.file("a.docx");
     },
     false, "symbolic links"},
    {"ReadOnlyFileIsNotReplaced",
     [](Scene& s) {
       // Anyone may create and rename files in this folder, so only the file's own 0444 can cause
       // the refusal. A writer that merely renamed a new file over it would succeed and fail this
       // case.
       chmod(s.folder.path().c_str(), 0777);
       const std::string path = existing(s, "read-only.docx", 0444);
       s.user.emplace();  // root may write anything
       return path;
     },
     false, "Permission denied",
     [](Scene& s) {
       // The ordinary user's identity ends before the file is read back.
       s.user.reset();
       EXPECT_EQ(readAll(s.folder.file("read-only.docx")), s.old);
     }},
    {"WriteThatFailsLeavesTheOldFile",
     [](Scene& s) {
       const std::string path = existing(s, "big.docx", 0644);
       // Larger than the process may write: the write fails half-way.
       signal(SIGXFSZ, SIG_IGN);
       // Only the soft limit is lowered, so that the check can raise it again without privileges.
       // With the signal ignored, a write of 13 bytes gets 4 through and the rest fails with an
       // error instead of ending the process. The old file is made before this, as it would not
       // fit either.
       const rlimit limit{4, RLIM_INFINITY};
       EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
       return path;
     },
     false, "too large",
     [](Scene& s) {
       // Lifted first, since the limit holds for every file the process writes.
       const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
       EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
       EXPECT_EQ(readAll(s.folder.file("big.docx")), s.old);
     }},
};

// The hidden temporary files a write makes, left in the folder or one below.
std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& dir : {folder, folder + "/elsewhere"}) {
    GDir* listing = g_dir_open(dir.c_str(), 0, nullptr);
    // Most cases have no folder named elsewhere, and that is no failure.
    if (listing == nullptr) continue;
    while (const char* name = g_dir_read_name(listing)) {
      if (name[0] == '.') found.push_back(dir + "/" + name);
    }
    g_dir_close(listing);
  }
  return found;
}

// GoogleTest finds this through the type's namespace and prints a failing case by name instead of
// dumping its bytes.
void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class OutputFiles : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputFiles, TheDestinationKeepsItsKindAndNothingIsLeftBehind) {
  const OutputCase& c = GetParam();
  Scene scene;
  scene.destination = c.prepare(scene);
  std::string error;
  const bool written = writeFileAtomically(scene.destination, kNew, error, c.options);
  // An expectation and not an assertion: an assertion would leave the test here, and check would
  // not get to undo what prepare changed in the process.
  EXPECT_EQ(written, c.written) << error;
  if (!c.written) {
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  c.check(scene);
  // Looked at last, when check has restored the user and limits, and for refused writes as much as
  // for successful ones.
  EXPECT_EQ(leftovers(scene.folder.path()), std::vector<std::string>{});
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Destinations, OutputFiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// Printers write by name: the name for a file lies beside the file it replaces, the one for
// a stream is a spool file the stream then gets.
TEST(OutputFile, NamedFilesReachTheirDestination) {
  ScratchFolder folder;
  g_mkdir(folder.file("elsewhere").c_str(), 0755);
  ScratchFolder::write(folder.file("elsewhere/target.pdf"), "old");
  ASSERT_EQ(symlink("elsewhere/target.pdf", folder.file("link.pdf").c_str()), 0);
  const std::string pipe = folder.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  PipeReader reader;
  reader.start(pipe);

  // The same steps serve both kinds: a file reached through a link, then a stream.
  for (const std::string& destination : {folder.file("link.pdf"), pipe}) {
    std::string error;
    std::optional<OutputFile> output = OutputFile::open(destination, error);
    ASSERT_TRUE(output) << error;
    std::optional<std::string> name = output->fileName(error);
    ASSERT_TRUE(name) << error;
    EXPECT_TRUE(name->starts_with('/')) << *name;
    if (!output->isStream()) {
      // The hidden name lies in the folder of the link's target and not in that of the link, which
      // keeps the final rename within one folder.
      EXPECT_TRUE(name->starts_with(folder.file("elsewhere/."))) << *name;
    }
    // As GIO's replacing writer does: a new file renamed over the name.
    ScratchFolder::write(*name, "%PDF-printed");
    // Has to follow the writing by name: only now do the contents reach the destination, and the
    // name handed out must be gone afterwards.
    EXPECT_TRUE(output->commit(error)) << error;
    EXPECT_FALSE(g_file_test(name->c_str(), G_FILE_TEST_EXISTS)) << *name;
  }
  EXPECT_TRUE(S_ISLNK(lstatOf(folder.file("link.pdf")).st_mode));
  EXPECT_EQ(readAll(folder.file("elsewhere/target.pdf")), "%PDF-printed");
  EXPECT_EQ(reader.finish(), "%PDF-printed");
  EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
}

TEST(OutputFile, AnOutputNeverCommittedLeavesTheOldFile) {
  ScratchFolder folder;
  const std::string path = folder.file("kept.docx");
  ScratchFolder::write(path, "old");
  {
    std::string error;
    std::optional<OutputFile> output = OutputFile::open(path, error);
    ASSERT_TRUE(output) << error;
    // The bytes go to the output's descriptor, not yet to the file the path names. The block then
    // ends without a commit, and destroying the output has to discard them.
    ASSERT_EQ(write(output->descriptor(), "partial", 7), 7);
  }
  EXPECT_EQ(readAll(path), "old");
  EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace wren

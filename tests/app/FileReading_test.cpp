/*
 * Checks that a bounded read gives either the whole contents or nothing and a message saying why.
 * One table drives regular files, a folder, a pipe and devices through readFileBounded; separate
 * tests cover a pipe with contents, a cancelled read and the wording of sizes. Whether streams are
 * allowed decides how the same path ends: /dev/zero is refused as a device under kDocuments, but
 * read up to the limit under kStreams.
 */
#include "app/core/FileReading.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"

namespace wren {
namespace {

using test::ScratchFolder;

struct ReadCase {
  const char* name;
  std::string path;  // a name in the scratch folder, or an absolute path
  ReadLimits limits;
  std::optional<std::string> bytes;
  const char* error = "";  // a part of the message
};

class ReadFile : public testing::TestWithParam<ReadCase> {
 protected:
  ReadFile() {
    ScratchFolder::write(folder.file("notes.md"), "# Notes\n");
    ScratchFolder::write(folder.file("empty.md"), "");
    ScratchFolder::write(folder.file("huge.md"), "");
    // A sparse file: larger than any limit here without taking the disk.
    EXPECT_EQ(truncate(folder.file("huge.md").c_str(), 3 * kMegabyte), 0);
    // With no writer, a plain blocking open of this pipe for reading would hang, which the
    // NamedPipeDoesNotWait case would show.
    EXPECT_EQ(mkfifo(folder.file("pipe.md").c_str(), 0600), 0);
    g_mkdir(folder.file("folder.md").c_str(), 0755);
  }
  ScratchFolder folder;
};

TEST_P(ReadFile, GivesTheBytesOrSaysWhy) {
  const ReadCase& c = GetParam();
  const std::string path = c.path.starts_with('/') ? c.path : folder.file(c.path);
  std::string error;
  const std::optional<std::string> bytes = readFileBounded(path, c.limits, &error);
  EXPECT_EQ(bytes, c.bytes);
  EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

constexpr ReadLimits kDocuments{kMegabyte};
constexpr ReadLimits kStreams{kMegabyte, true};

INSTANTIATE_TEST_SUITE_P(
    Files, ReadFile,
    testing::Values(ReadCase{"Regular", "notes.md", kDocuments, "# Notes\n"},
                    ReadCase{"Empty", "empty.md", kDocuments, ""},
                    ReadCase{"Missing", "gone.md", kDocuments, std::nullopt, "No such file"},
                    ReadCase{"Folder", "folder.md", kDocuments, std::nullopt, "a folder"},
                    ReadCase{"NamedPipeDoesNotWait", "pipe.md", kDocuments, std::nullopt, "a named pipe"},
                    ReadCase{"EndlessDevice", "/dev/zero", kDocuments, std::nullopt, "a device"},
                    ReadCase{"TooLarge", "huge.md", kDocuments, std::nullopt, "too large to open (3.0 MB"},
                    ReadCase{"EndlessStreamStopsAtTheLimit", "/dev/zero", kStreams, std::nullopt,
                             "larger than the limit of 1.0 MB"},
                    ReadCase{"EmptyStream", "/dev/null", kStreams, ""}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ReadFileStreams, APipeIsReadWhenStreamsAreAllowed) {
  ScratchFolder folder;
  const std::string pipe = folder.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A reader held open keeps what the writer wrote in the pipe after the writer is gone.
  const int holder = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  // Opening for writing blocks until the pipe has a reader, so holder must be opened first; its
  // O_NONBLOCK lets that open return without a writer.
  const int writer = open(pipe.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "# From a pipe\n", 14), 14);
  close(writer);
  std::string error;
  EXPECT_EQ(readFileBounded(pipe, {kMegabyte, true}, &error), "# From a pipe\n") << error;
  EXPECT_EQ(readFileBounded(pipe, {kMegabyte, false}, &error), std::nullopt);
  close(holder);
}

TEST(ReadFileStreams, ACancelledReadGivesNothing) {
  // Set before the read starts. /dev/zero never ends, so without the flag the read would stop at
  // the limit with another message.
  const std::atomic<bool> cancelled = true;
  std::string error;
  EXPECT_EQ(readFileBounded("/dev/zero", {kMegabyte, true, &cancelled}, &error), std::nullopt);
  EXPECT_NE(error.find("cancelled"), std::string::npos);
}

TEST(DescribeSize, KilobytesAndMegabytes) {
  EXPECT_EQ(describeSize(0), "0 KB");
  // A single byte rounds up to 1 KB, so a file with contents is not shown as 0 KB.
  EXPECT_EQ(describeSize(1), "1 KB");
  // Small sizes keep one decimal, while 256 MB below is shown without one.
  EXPECT_EQ(describeSize(3 * kMegabyte / 2), "1.5 MB");
  EXPECT_EQ(describeSize(256 * kMegabyte), "256 MB");
}

}  // namespace
}  // namespace wren

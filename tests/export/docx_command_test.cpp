// `wrenfold-markdown --to docx`: what it writes, and that a failed write leaves nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ExportTestSupport.h"
#include "app/cli/ExportCommands.h"

namespace wren {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Runs runDocxCommand on real files in a temporary folder and checks its return value, its error
// text and what the folder holds afterwards. A test puts its input in place with write(), calls
// the command with full paths, then reads the archive back through readPackage or lists the
// folder. Success is a return of 0, failure is nonzero with a message on the stream passed in.
// SetUp and TearDown create and delete the folder around each test, so no test sees another's
// files.
class DocxCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("wren-docx-command-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the command opens the file.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  // Sorted because directory_iterator promises no order. The exact lists the tests compare with
  // also reveal a stray temporary file.
  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Package readPackage(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto parts = readZipEntries(bytes.str());
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(parts);
    return Package{parts.value_or(std::map<std::string, std::string>{})};
  }

  fs::path folder_;
};

TEST_F(DocxCommand, ResolvesPicturesBesideTheFileAndTakesTheFirstHeadingAsTitle) {
  write("pic.png", makePicture("png", 5, 5, 72));
  write("notes.md", "Intro\n\n# Real title\n\n![p](pic.png)\n");
  std::ostringstream err;
  ASSERT_EQ(runDocxCommand((folder_ / "notes.md").string(), (folder_ / "notes.docx").string(), err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const Package p = readPackage("notes.docx");
  EXPECT_TRUE(p.parts.count("word/media/image1.png"));
  EXPECT_NE(p.part("docProps/core.xml").find("<dc:title>Real title</dc:title>"), std::string::npos);
  EXPECT_EQ(fs::status(folder_ / "notes.docx").permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

// The title comes from the input's name without its extension; the output's name plays no part.
TEST_F(DocxCommand, WithoutHeadingTheTitleIsTheBaseName) {
  write("plain notes.markdown", "just text\n");
  std::ostringstream err;
  ASSERT_EQ(runDocxCommand((folder_ / "plain notes.markdown").string(), (folder_ / "out.docx").string(), err), 0);
  EXPECT_NE(readPackage("out.docx").part("docProps/core.xml").find("<dc:title>plain notes</dc:title>"),
            std::string::npos);
}

TEST_F(DocxCommand, ReplacesAnExistingFileWhole) {
  write("in.md", "# New\n");
  write("out.docx", "old contents");
  std::ostringstream err;
  ASSERT_EQ(runDocxCommand((folder_ / "in.md").string(), (folder_ / "out.docx").string(), err), 0);
  EXPECT_NE(readPackage("out.docx").body().find("New"), std::string::npos);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"in.md", "out.docx"}));
}

TEST_F(DocxCommand, FailuresExplainThemselvesAndLeaveNoFile) {
  write("in.md", "# Title\n");
  // A folder at the output path makes the write fail even though its parent exists.
  fs::create_directories(folder_ / "taken.docx");
  const std::vector<std::string> outputs = {(folder_ / "no such folder" / "x.docx").string(),
                                            (folder_ / "taken.docx").string()};
  for (const std::string& output : outputs) {
    std::ostringstream err;
    EXPECT_NE(runDocxCommand((folder_ / "in.md").string(), output, err), 0) << output;
    EXPECT_NE(err.str().find("cannot write the Word document \"" + output + "\""), std::string::npos) << err.str();
  }
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"in.md", "taken.docx"}));
  EXPECT_TRUE(fs::is_empty(folder_ / "taken.docx"));

  std::ostringstream err;
  EXPECT_NE(runDocxCommand((folder_ / "missing.md").string(), (folder_ / "y.docx").string(), err), 0);
  EXPECT_NE(err.str().find("cannot open"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_ / "y.docx"));
}

}  // namespace
}  // namespace wren

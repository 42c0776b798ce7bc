#pragma once
// A scratch folder and a private LibreOffice profile for converting what the exports write,
// so that tests can read it back the way a word processor does. Without LibreOffice the
// tests fail, naming the package to install.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "export/Url.h"
#include "tests/OutsidePrograms.h"

namespace wren::testing_support {

class LibreOfficeFixture : public testing::Test {
 protected:
  explicit LibreOfficeFixture(std::string name) : name_(std::move(name)) {}

  void SetUp() override {
    ASSERT_TRUE(libreOfficeWriterInstalled());
    folder_ = std::filesystem::temp_directory_path() / (name_ + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Converts `file` with the given filter (quoted: filters hold spaces); returns the path
  // of the result.
  std::filesystem::path convert(const std::filesystem::path& file, const std::string& filter,
                                const std::string& extension) {
    const std::string command = "timeout 300 soffice -env:UserInstallation=" +
                                url::fileURLForDirectory((folder_ / "profile").string()) +
                                " --headless --convert-to '" + filter + "' --outdir '" + folder_.string() +
                                "' '" + file.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return std::filesystem::path(file).replace_extension(extension);
  }

  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path folder_;

 private:
  std::string name_;
};

}  // namespace wren::testing_support

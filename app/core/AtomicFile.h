#pragma once
// Writing the files users name (exports, the command line's -o, the settings file) without
// harming what the name points at:
// - a regular file, or a new one, is replaced as a whole: the bytes go to a temporary file
//   in the same folder, reach the disk and are renamed into place with the old file's
//   permissions (and owner and group where permitted). Readers see the old file or the new
//   one, never a part; a failure leaves the old one as it was and no file behind;
// - a symbolic link is written through: its target is replaced (in the target's folder)
//   and the link stays;
// - a named pipe, a character device (/dev/null) or standard output ("-") is written
//   directly, as a stream, with no temporary file and no rename;
// - anything else (a folder, a socket, a block device) is refused with a reason.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace wren {

struct OutputOptions {
  // Named pipes, character devices and "-" are written as streams; otherwise refused
  // (the settings file, which must never block the reader).
  bool allowStreams = true;
  // Whether opening a named pipe waits for a program to read from it (the command line),
  // or fails at once (the window, which must not freeze).
  bool waitForReader = true;
};

// The window's exports: streams too, but a pipe nobody reads fails rather than freezing it.
inline constexpr OutputOptions kNonBlockingOutput{.allowStreams = true, .waitForReader = false};

class OutputFile {
 public:
  // Opens the destination `path`; nothing, with a reason for the user, when it cannot be
  // written.
  static std::optional<OutputFile> open(const std::string& path, std::string& error, OutputOptions options = {});

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  // An output never committed is dropped: its temporary file goes, the old file stays.
  ~OutputFile();

  // Where the bytes go: the temporary file, or the stream itself.
  int descriptor() const { return fd_; }
  bool isStream() const { return stream_; }

  // Writes all of `bytes` to descriptor(); false with a reason.
  bool write(std::string_view bytes, std::string& error);

  // For writers that can only be given a file name (a printer): an absolute path whose
  // contents commit() delivers. For a file it is the temporary file; for a stream, a spool
  // file in the temporary folder that commit() copies into the stream.
  std::optional<std::string> fileName(std::string& error);

  // Finishes the output: a file reaches the disk and takes its place; a stream gets the
  // spool file, if any. False with a reason otherwise (the old file then stays as it was).
  bool commit(std::string& error);

 private:
  OutputFile() = default;
  void discard();

  std::string target_;     // the file replaced: a symbolic link's final target
  std::string temporary_;  // beside the target; empty for a stream
  std::string spool_;      // a stream's named file for printers, when one was asked for
  int fd_ = -1;
  bool closeFd_ = true;  // standard output stays open
  bool stream_ = false;
  bool handedOut_ = false;  // a printer wrote the temporary file by its name
  std::optional<mode_t> mode_;  // an existing file's permissions, kept
  std::optional<uid_t> owner_;  // and its owner and group, where permitted
  std::optional<gid_t> group_;
};

// Writes `bytes` to `path` as OutputFile does. On failure returns false with a reason in
// `error`, leaving no partial file.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         OutputOptions options = {});

}  // namespace wren

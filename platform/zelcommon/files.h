// Descriptors that close themselves, and files read and replaced as a whole.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Owns what open(), socket() and their like returned, a failure included.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~FileDescriptor() { Close(); }

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // The result of close(); 0 when nothing was open.
  int Close();

 private:
  int fd_;
};

// Goes on after short writes and signals. False, with errno, on failure. Safe in a signal handler.
bool WriteAll(int fd, std::string_view content);

// Files of the component's own: those that it keeps under fixed names, or names from a command, in
// folders where anybody may have put something else under that name.
//
// A symbolic link under such a name is followed only when it belongs to the user that the component
// runs as, or to the owner of the folder that holds the link: the rule that Linux applies to links in
// sticky, world-writable folders, here applied in every folder. So is each further link that it leads
// to, in the folders of its target too, up to kLinksFollowed in all; the folders of the path that the
// caller gives are the caller's. What the name comes to must be a regular file: a FIFO, device, socket
// or directory is refused before it is opened, also when it is swapped in after the look, so nothing
// waits for it or acts on being opened.
//
// A refusal leaves errno set (ELOOP for a link, EINVAL for what is no regular file) and, when `why` is
// given, a text for an error's detail in it, such as "a link that belongs to another user". An
// ordinary failure (no such file, no permission) leaves `why` empty.
inline constexpr int kLinksFollowed = 8;

// Opens the file; the flags are open()'s. O_TRUNC empties it only once it is known to be a regular
// one; O_CREAT creates it where the links lead, when nothing stands there. It never waits in open(),
// and the descriptor blocks as usual for reads and writes.
FileDescriptor OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666,
                               std::string* why = nullptr);

// Nothing when the file cannot be opened or read, or holds more than 256 MiB. For /proc, /sys and
// the like, whose links and special files are to be followed.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The same for a file of the component's own, opened as OpenRegularFile does.
std::optional<std::string> ReadRegularFile(const std::string& path, std::string* why = nullptr);

// "PATH: WHY" when there is a reason, else the path: the detail of an error about such a file.
std::string FileDetail(const std::string& path, const std::string& why);

// A file that is written beside its final name and takes that name only when committed, so that an
// earlier file under the name stays whole until then, and stays whole after a failure or a crash. A
// replacement that is dropped uncommitted leaves nothing behind.
class FileReplacement {
 public:
  // Replaces what stands under the name: a regular file, whose permissions the new file takes, or a
  // symbolic link, which is never followed, whoever owns it. A directory, FIFO or device there is
  // left alone, and so is a regular file that cannot be written: the replacement is then not open.
  static FileReplacement OfName(const std::string& path);
  // Replaces the regular file that the name leads to, following links as OpenRegularFile does: the
  // links stay links, and the file at their end is replaced whole, keeping its owner and permissions. A
  // refusal is as OpenRegularFile's.
  static FileReplacement OfFile(const std::string& path, std::string* why = nullptr);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  ~FileReplacement();

  bool IsOpen() const { return file_.IsOpen(); }
  // False, with errno, when not everything could be written.
  bool Write(std::string_view content);
  // Writes the file out and gives it its name. False when that failed, or was done already; the
  // earlier file under the name is then as it was.
  bool Commit();

 private:
  FileReplacement() = default;
  // Opens the new file beside the name in the folder. It takes the permissions of the earlier file, if
  // any, and its owner too when asked.
  FileReplacement(FileDescriptor folder, std::string name, std::optional<struct stat> earlier,
                  bool keepOwner);

  FileDescriptor folder_;  // The folder that holds the name; opened for paths only.
  std::string name_;
  std::string beside_;  // Empty once committed or removed.
  FileDescriptor file_;
};

// Writes beside the file, then renames: after a failure, or a crash, an earlier file is intact.
// What stands under the name is replaced as FileReplacement::OfName replaces it: a link is replaced
// by the file. For the files that the component makes afresh.
[[nodiscard]] bool ReplaceWholeFile(const std::string& path, std::string_view content);

// The same, but replaces the regular file that the name leads to, as FileReplacement::OfFile does. For
// the files that the component reads and writes again, which a site may keep as links to a shared copy.
[[nodiscard]] bool ReplaceRegularFile(const std::string& path, std::string_view content,
                                      std::string* why = nullptr);

// The names in a directory, sorted, without "." and ".."; none when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& path);

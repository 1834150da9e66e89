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

// Two kinds of files of the component's own lie under fixed names, or names from a command, in folders
// where anybody may have put something else under that name. Their calls say which kind they serve:
//
// - ...ByLinkRule: a file that the component reads, and may write again, which a site may keep as a
//   link to a shared copy. Links are followed by the rule below, and whether such a file is there is
//   asked of the same rule, by reading it, never by a look of its own.
// - ...Afresh: a file that the component makes anew, which takes the place of whatever stands under the
//   name and never writes through it.
//
// The rule: a symbolic link under the name is followed only when it belongs to the user that the
// component runs as, or to the owner of the folder that holds the link: the rule that Linux applies to
// links in sticky, world-writable folders, here applied in every folder. So is each further link that it
// leads to, in the folders of its target too, up to kLinksFollowed in all; the folders of the path that
// the caller gives are the caller's. Each link is checked and read through one descriptor, so names that
// are swapped meanwhile cannot put another link's text behind the check. What the name comes to must be
// a regular file: a FIFO, device, socket or directory is refused before it is opened, also when it is
// swapped in after the look, so nothing waits for it or acts on being opened.
//
// A refusal leaves errno set (ELOOP for a link, EINVAL for what is no regular file) and, when `why` is
// given, a text for an error's detail in it, such as "a link that belongs to another user". An
// ordinary failure (no such file, no permission) leaves `why` empty.
inline constexpr int kLinksFollowed = 8;

// Opens the file; the flags are open()'s. O_TRUNC empties it only once it is known to be a regular
// one; O_CREAT creates it where the links lead, when nothing stands there. It never waits in open(),
// and the descriptor blocks as usual for reads and writes.
FileDescriptor OpenByLinkRule(const std::string& path, int flags, mode_t mode = 0666,
                              std::string* why = nullptr);

// Nothing when the file cannot be opened or read, or holds more than 256 MiB. For /proc, /sys and
// the like, whose links and special files are to be followed.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Which file stands under a name: the same one while it has the same device and inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The same for a file that a site may keep as a link, opened as OpenByLinkRule does. Nothing, with an
// empty `why`, is a file that is not there, or that may not be read. `read`, when given, tells which
// file was read, so that a replacement can be held to the same one; none when nothing was.
std::optional<std::string> ReadByLinkRule(const std::string& path, std::string* why = nullptr,
                                          std::optional<FileIdentity>* read = nullptr);

// "PATH: WHY" when there is a reason, else the path: the detail of an error about such a file.
std::string FileDetail(const std::string& path, const std::string& why);

// A new file that takes its name only when committed, so that an earlier file under the name stays
// whole until then, and stays whole after a failure or a crash.
//
// Until the commit the new file has no name at all: a kill at any moment leaves nothing beside the
// name, and a name of any length that the file system allows can be replaced. Where the file system
// cannot make a file without a name, or while an earlier file is being replaced at the commit, the new
// file stands for a moment beside it under a fixed name, ".lanprobe-" and 16 hexadecimal digits that
// stand for the name; the next replacement of the same name removes what a kill left there.
//
// The new file takes the earlier file's permissions, less the set-user-ID and set-group-ID bits, and
// its extended attributes, its POSIX ACL among them, as far as the file system allows: an attribute
// that cannot be copied does not fail the replacement. A file capability is dropped, as writing drops
// it.
class FileReplacement {
 public:
  // Replaces what stands under the name: a regular file, or a symbolic link, which is never followed,
  // whoever owns it. A directory, FIFO or device there is left alone, and so is a regular file that
  // cannot be written: the replacement is then not open. The new file is the component's own.
  static FileReplacement Afresh(const std::string& path);
  // Replaces the regular file that the name leads to, following links as OpenByLinkRule does: the
  // links stay links, and the file at their end is replaced whole, keeping its owner too. A refusal is
  // as OpenByLinkRule's.
  static FileReplacement ByLinkRule(const std::string& path, std::string* why = nullptr);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  ~FileReplacement();

  bool IsOpen() const { return file_.IsOpen(); }
  // The regular file that the commit replaces, as the name led to it when the replacement was opened;
  // none when it led to nothing yet, or to a link that is replaced afresh.
  const std::optional<FileIdentity>& Replaces() const { return earlier_; }
  // False, with errno, when not everything could be written.
  bool Write(std::string_view content);
  // Writes the file out and gives it its name. False when that failed, or was done already; the
  // earlier file under the name is then as it was.
  bool Commit();

 private:
  FileReplacement() = default;
  // Makes the new file in the folder. `earlier`, opened for paths only, is the regular file that it
  // replaces, if any, whose owner it takes too when asked.
  FileReplacement(FileDescriptor folder, std::string name, const FileDescriptor& earlier, bool keepOwner);

  FileDescriptor folder_;  // The folder that holds the name; opened for paths only.
  std::string name_;
  bool unnamed_ = false;  // Until the commit.
  std::string beside_;    // The fixed name while the new file stands under it, else empty.
  std::optional<FileIdentity> earlier_;
  FileDescriptor file_;
};

// Writes the whole file afresh, as FileReplacement::Afresh replaces: a link under the name is replaced
// by the file. After a failure, or a crash, an earlier file is intact.
[[nodiscard]] bool WriteAfresh(const std::string& path, std::string_view content);

// The same, but replaces the regular file that the name leads to, as FileReplacement::ByLinkRule does.
// For the files that the component reads and writes again, which a site may keep as links.
[[nodiscard]] bool RewriteByLinkRule(const std::string& path, std::string_view content,
                                     std::string* why = nullptr);

// The names in a directory, sorted, without "." and ".."; none when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& path);

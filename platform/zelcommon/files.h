// Descriptors that close themselves, and files read and replaced as a whole.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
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
// and the descriptor blocks as usual for reads and writes. Another process's lease on the file, which
// would hold an open up until the kernel breaks it, makes each try fail at once: the file is tried again
// for 10 s, then given up, with EWOULDBLOCK and a text for `why` that says what held it; a file that a
// lease has held so long is waited for 200 ms at most, not the whole bound again, until it has opened.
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
// file was opened to be read, so that a replacement can be held to the same one, also when reading it
// then failed; none when nothing was opened.
std::optional<std::string> ReadByLinkRule(const std::string& path, std::string* why = nullptr,
                                          std::optional<FileIdentity>* read = nullptr);

// "PATH: WHY" when there is a reason, else the path: the detail of an error about such a file.
std::string FileDetail(const std::string& path, const std::string& why);

// A new file that takes its name only when committed, so that an earlier file under the name stays
// whole until then, and stays whole after a failure or a crash. Any number of replacements of one name
// may run at once, in threads, processes or on machines that share the folder: each takes the name with
// its whole content, in the order of their commits, and a reader of the name gets one whole file.
//
// Until the commit the new file has no name at all where the file system allows. Where it does not, and
// for the moment of a rename when an earlier file is replaced, the new file stands beside the name under
// a name of its own that nobody can guess: ".lanprobe-", 16 hexadecimal digits that stand for the name, a
// hyphen and 16 random ones. It is made there exclusively, without following a link, open to its owner
// alone, and locked for as long as its maker lives. Nothing that others put beside the name is used or
// removed, a hard link to a file of the component's user included; what a killed replacement left is
// removed by the next replacement of the same name, when it is the component's user's, a regular file with
// no other link, and no live writer holds its lock.
//
// The new file takes the earlier file's permissions, less the set-user-ID and set-group-ID bits, and its
// extended attributes, its POSIX ACL among them, as far as the file system allows: an attribute that
// cannot be copied does not fail the replacement. Where an ACL cannot be copied, or the attributes cannot
// be read, the owning group gets no more than the earlier file gave it. A file capability is dropped, as
// writing drops it. The permissions come last, just before the file takes its name.
class FileReplacement {
 public:
  // Replaces what stands under the name: a regular file, or a symbolic link, which is never followed,
  // whoever owns it. A directory, FIFO or device there is left alone, and so is a regular file that
  // cannot be written: the replacement is then not open. The new file is the component's own: it keeps
  // the permissions and attributes of an earlier file of the component's user only, and otherwise has
  // those that any new file gets in the folder.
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
  // The same, but only where nothing stands under the name: kTaken, and nothing changed, when another
  // file has come there meanwhile.
  enum class Taking { kDone, kTaken, kFailed };
  Taking CommitWhereNothingStands();

 private:
  FileReplacement() = default;
  // Makes the new file in the folder. `earlier`, opened for paths only, is the regular file that it
  // replaces, if any; the new file takes over from it when `takeOver` says so, its owner too when
  // `keepOwner` does.
  FileReplacement(FileDescriptor folder, std::string name, FileDescriptor earlier, bool takeOver,
                  bool keepOwner);
  // Gives the file its permissions and writes it out: what comes before it takes a name.
  bool Settle();
  Taking Finish(bool replacing);

  FileDescriptor folder_;  // The folder that holds the name; opened for paths only.
  std::string name_;
  bool unnamed_ = false;  // Until the commit.
  std::string beside_;    // The name of its own while the new file stands under it, else empty.
  std::optional<FileIdentity> earlier_;
  FileDescriptor earlierFile_;  // Opened for paths only; none when there is nothing to take over from.
  bool keepOwner_ = false;
  FileDescriptor file_;
  FileIdentity identity_;  // The new file's.
};

// A file that the component reads, changes and writes back, where other hosts may do the same at once,
// on this machine or others that share the folder. From the reading to the commit, no other update of
// the same file comes in between: the file that the name leads to is locked, and an update waits for
// the lock, up to `patience`. An update that finds nothing under the name makes the file only where
// nothing has come meanwhile, and is told to begin again otherwise. The file is opened for writing, to
// be locked: a caller that may find nothing to write reads it first by ReadByLinkRule, which a lease of
// another process's that lets it be read holds nothing up.
class FileUpdate {
 public:
  enum class Reading { kRead, kAbsent, kRefused, kBusy };
  enum class Committing { kDone, kBeginAgain, kReplaced, kFailed };

  // Reads the regular file that the name leads to, by the link rule. kAbsent when nothing stands there,
  // nor at the end of a link that may be followed; kRefused, with errno and `why` as OpenByLinkRule
  // leaves them, when it cannot be opened or read whole; kBusy, with EWOULDBLOCK and a text for `why`,
  // when other updates, readers' locks or another process's lease held it for the whole `patience`: the
  // text says which, and names no more time than has passed ("a file that other writers held for over
  // 10 s"). The patience counts from `since`, so that a caller that waited for the file before, to read it
  // at a glance, waits no longer in all.
  static FileUpdate ByLinkRule(
      const std::string& path, std::chrono::milliseconds patience, std::string* why,
      std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now());

  FileUpdate(FileUpdate&&) noexcept = default;
  FileUpdate& operator=(FileUpdate&&) = delete;
  ~FileUpdate();

  Reading Result() const { return result_; }
  // What was read; empty unless kRead.
  const std::string& Content() const { return content_; }

  // Replaces the file that was read, or makes it where none was, as FileReplacement::ByLinkRule does.
  // kBeginAgain when a file came under a name that had none; kReplaced when the name no longer leads
  // to the file that was read (another writer that takes no lock replaced it); kFailed, with `why`
  // when there is a reason, when it could not be written. The lock is let go afterwards.
  Committing Commit(std::string_view content, std::string* why);

 private:
  FileUpdate(std::string path, Reading result) : path_(std::move(path)), result_(result) {}

  std::string path_;
  Reading result_;
  std::string content_;
  std::optional<FileIdentity> read_;
  FileDescriptor lock_;  // Holds the lock on the file that was read.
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

// The two kinds of replacement: a new file that takes its name only when it is whole, and an update that
// holds the file that it read until its commit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "platform/zelcommon/attributes.h"
#include "platform/zelcommon/beside.h"
#include "platform/zelcommon/files.h"
#include "platform/zelcommon/linkrule.h"
#include "platform/zelcommon/patience.h"
#include "platform/zelcommon/text.h"

namespace {

using namespace linkrule;
using namespace beside;
using attributes::kNewFileMode;

// The earlier regular file under the name, which the new one replaces; none when there is none.
FileDescriptor EarlierFile(const Destination& destination) {
  if (!destination.Exists() || !S_ISREG(destination.status.st_mode)) return FileDescriptor();
  return FileDescriptor(fcntl(destination.handle.Get(), F_DUPFD_CLOEXEC, 0));
}

// Whether an existing regular file may be replaced: a rename would replace one that is protected
// against writing too.
bool IsWritable(const Destination& destination) {
  return !destination.Exists() || S_ISLNK(destination.status.st_mode) ||
         faccessat(destination.folder.Get(), destination.name.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

FileReplacement FileReplacement::Afresh(const std::string& path) {
  FileReplacement replacement;
  std::optional<Destination> destination = OpenFolderOf(path);
  if (!destination) return replacement;
  const bool isLink = destination->Exists() && S_ISLNK(destination->status.st_mode);
  if ((!isLink && !IsUsable(*destination, nullptr)) || !IsWritable(*destination)) return replacement;
  // Only what the component's user made itself is kept: the rest may be anybody's.
  const bool own = destination->Exists() && destination->status.st_uid == geteuid();
  return {std::move(destination->folder), std::move(destination->name), EarlierFile(*destination), own,
          false};
}

FileReplacement FileReplacement::ByLinkRule(const std::string& path, std::string* why) {
  if (why) why->clear();
  FileReplacement replacement;
  std::optional<Destination> destination = Follow(path, why);
  if (!destination || !IsUsable(*destination, why) || !IsWritable(*destination)) return replacement;
  // A shared copy stays the site's, as it would have been written in place.
  return {std::move(destination->folder), std::move(destination->name), EarlierFile(*destination), true,
          true};
}

FileReplacement::FileReplacement(FileDescriptor folder, std::string name, FileDescriptor earlier,
                                 bool takeOver, bool keepOwner) {
  RemoveOwnLeftovers(folder.Get(), name);

  FileDescriptor file(openat(folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode));
  const bool unnamed = file.IsOpen();
  if (unnamed) {
    std::ignore = LockWithoutWaiting(file.Get(), F_WRLCK);  // Before it has a name that a cleaning could see.
  } else {
    auto made = CreateLockedBeside(folder.Get(), name);
    if (!made) return;
    std::tie(file, beside_) = std::move(*made);
  }
  struct stat status {};
  if (fstat(file.Get(), &status) == 0) identity_ = IdentityOf(status);
  if (earlier.IsOpen() && fstat(earlier.Get(), &status) == 0) earlier_ = IdentityOf(status);
  if (takeOver) earlierFile_ = std::move(earlier);
  keepOwner_ = keepOwner;
  folder_ = std::move(folder);
  name_ = std::move(name);
  unnamed_ = unnamed;
  file_ = std::move(file);
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      unnamed_(other.unnamed_),
      beside_(std::exchange(other.beside_, {})),
      earlier_(other.earlier_),
      earlierFile_(std::move(other.earlierFile_)),
      keepOwner_(other.keepOwner_),
      file_(std::move(other.file_)),
      identity_(other.identity_) {}

FileReplacement::~FileReplacement() {
  if (!beside_.empty()) {
    struct stat own {};
    own.st_dev = identity_.device;
    own.st_ino = identity_.inode;
    RemoveIfStillTheFile(folder_.Get(), beside_, own);
  }
  UnlockBeforeClosing(file_);
  file_.Close();
}

bool FileReplacement::Write(std::string_view content) { return IsOpen() && WriteAll(file_.Get(), content); }

bool FileReplacement::Settle() {
  if (earlierFile_.IsOpen()) {
    attributes::TakeOverFromEarlier(earlierFile_, folder_.Get(), name_, file_, keepOwner_);
  } else if (!unnamed_) {
    std::ignore =
        fchmod(file_.Get(), attributes::NewFileMode(folder_.Get()));  // An unnamed file was made with it.
  }
  return fsync(file_.Get()) == 0;
}

FileReplacement::Taking FileReplacement::Finish(bool replacing) {
  if (!IsOpen()) return Taking::kFailed;
  // The lock on the file goes with its descriptor, which stays open until the file has its name, so that
  // no cleaning takes it for a leftover meanwhile. Closing it after the fsync can report nothing more.
  const auto done = [&](Taking taking) {
    UnlockBeforeClosing(file_);
    file_.Close();
    return taking;
  };
  if (!Settle()) return done(Taking::kFailed);
  if (unnamed_) {
    // A free name is taken at once. Otherwise the file stands beside it for the moment of a rename,
    // which replaces what is there, as a link cannot.
    if (LinkUnnamedWhereNothingStands(file_, folder_, name_)) return done(Taking::kDone);
    if (errno != EEXIST) return done(Taking::kFailed);
    if (!replacing) return done(Taking::kTaken);
    for (int tries = 0; tries < kNameTries && beside_.empty(); ++tries) {
      std::string beside = RandomNameBeside(name_);
      if (LinkUnnamedWhereNothingStands(file_, folder_, beside)) {
        beside_ = std::move(beside);
      } else if (errno != EEXIST) {
        return done(Taking::kFailed);
      }
    }
    if (beside_.empty()) return done(Taking::kFailed);
  } else if (!replacing) {
    if (linkat(folder_.Get(), beside_.c_str(), folder_.Get(), name_.c_str(), 0) == 0) {
      unlinkat(folder_.Get(), std::exchange(beside_, {}).c_str(), 0);  // A kill here leaves a second name.
      return done(Taking::kDone);
    }
    if (errno == EEXIST) return done(Taking::kTaken);
    if (!HasNoHardLinks(errno)) return done(Taking::kFailed);
    // FAT has no hard links, but renames only where nothing stands when asked; NFS, which cannot, has them.
    if (renameat2(folder_.Get(), beside_.c_str(), folder_.Get(), name_.c_str(), RENAME_NOREPLACE) != 0)
      return done(errno == EEXIST ? Taking::kTaken : Taking::kFailed);
    beside_.clear();
    return done(Taking::kDone);
  }
  if (renameat(folder_.Get(), beside_.c_str(), folder_.Get(), name_.c_str()) != 0)
    return done(Taking::kFailed);
  beside_.clear();
  return done(Taking::kDone);
}

bool FileReplacement::Commit() { return Finish(true) == Taking::kDone; }

FileReplacement::Taking FileReplacement::CommitWhereNothingStands() { return Finish(false); }

bool WriteAfresh(const std::string& path, std::string_view content) {
  FileReplacement replacement = FileReplacement::Afresh(path);
  return replacement.Write(content) && replacement.Commit();
}

bool RewriteByLinkRule(const std::string& path, std::string_view content, std::string* why) {
  FileReplacement replacement = FileReplacement::ByLinkRule(path, why);
  return replacement.Write(content) && replacement.Commit();
}

// --- Updates -------------------------------------------------------------------------------------

namespace {

// What kept an update from holding the file at its last try.
enum class Holder { kNobody, kLease, kReaders, kWriters };

constexpr const char* HeldBy(Holder holder) {
  switch (holder) {
    case Holder::kLease:
      return patience::kLeaseHeld;
    case Holder::kReaders:
      return "readers held locked";
    case Holder::kWriters:
    case Holder::kNobody:
      break;
  }
  return "other writers held";
}

// One try at the file that the name leads to, which takes nothing that another process holds.
struct Try {
  FileUpdate::Reading reading;  // kBusy while `holder` holds the file.
  Holder holder = Holder::kNobody;
  FileDescriptor file = FileDescriptor();  // kRead: locked, where the file may be written.
  struct stat opened {};
};

// Whether a file that cannot be opened for writing may still be read, unlocked: it cannot be replaced
// either.
bool MayOnlyBeRead(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

// The name leads to another file than the one that was locked: the writer that held the lock has put it
// there, and it is the file now.
bool HasMoved(const std::string& path, const struct stat& locked) {
  std::string ignored;
  const std::optional<Destination> now = Follow(path, &ignored);
  return !now || !now->Exists() || !IsSameFile(now->status, locked);
}

// Opens what the name leads to without waiting in open(), and locks it for writing without waiting. A
// reader's lock counts as another update's: without the lock, updates at once would each write back what
// they read, and all but the last would be lost. Another process's lease counts as a lock.
Try TryToHold(const std::string& path, std::string* why) {
  using Reading = FileUpdate::Reading;
  const std::optional<Destination> destination = Follow(path, why);
  // A link that may be followed into a folder that is not there leads to nothing yet, as a dangling one.
  if (!destination && errno == ENOENT && (!why || why->empty())) return {Reading::kAbsent};
  if (!destination || !IsUsable(*destination, why)) return {Reading::kRefused};
  if (!destination->Exists()) return {Reading::kAbsent};

  // A lock for writing needs a file open for writing.
  FileDescriptor file = OpenLookedAt(*destination, O_RDWR, 0, why);
  const bool writable = file.IsOpen();
  if (!writable && MayOnlyBeRead(errno)) file = OpenLookedAt(*destination, O_RDONLY, 0, why);
  if (!file.IsOpen())
    return errno == EWOULDBLOCK ? Try{Reading::kBusy, Holder::kLease} : Try{Reading::kRefused};

  const Lock lock = writable ? LockWithoutWaiting(file.Get(), F_WRLCK) : Lock::kNone;
  if (lock == Lock::kBusy)
    return {Reading::kBusy, OnlyReadersHold(file.Get()) ? Holder::kReaders : Holder::kWriters};
  Try held{Reading::kRead, Holder::kNobody, std::move(file)};
  if (fstat(held.file.Get(), &held.opened) != 0) return {Reading::kRefused};
  if (lock == Lock::kHeld && HasMoved(path, held.opened)) return {Reading::kBusy, Holder::kWriters};
  return held;
}

}  // namespace

FileUpdate FileUpdate::ByLinkRule(const std::string& path, std::chrono::milliseconds patience,
                                  std::string* why, std::chrono::steady_clock::time_point since) {
  patience::Patience waiting(patience, since);
  for (;;) {
    if (why) why->clear();
    Try held = TryToHold(path, why);
    if (held.reading == Reading::kBusy) {
      if (waiting.PauseBeforeNextTry()) continue;
      if (why) *why = waiting.HeldOverTheBound(HeldBy(held.holder));
      errno = EWOULDBLOCK;
    }
    if (held.reading != Reading::kRead) return {path, held.reading};

    std::optional<std::string> content = ReadToEnd(held.file);
    if (!content) return {path, Reading::kRefused};
    FileUpdate update(path, Reading::kRead);
    update.content_ = std::move(*content);
    update.read_ = IdentityOf(held.opened);
    update.lock_ = std::move(held.file);
    return update;
  }
}

FileUpdate::~FileUpdate() { UnlockBeforeClosing(lock_); }

FileUpdate::Committing FileUpdate::Commit(std::string_view content, std::string* why) {
  if (why) why->clear();
  FileReplacement replacement = FileReplacement::ByLinkRule(path_, why);
  if (!replacement.IsOpen()) return Committing::kFailed;
  if (replacement.Replaces() != read_) return read_ ? Committing::kReplaced : Committing::kBeginAgain;
  if (!replacement.Write(content)) return Committing::kFailed;
  if (read_) return replacement.Commit() ? Committing::kDone : Committing::kFailed;
  switch (replacement.CommitWhereNothingStands()) {
    case FileReplacement::Taking::kDone:
      return Committing::kDone;
    case FileReplacement::Taking::kTaken:
      return Committing::kBeginAgain;
    case FileReplacement::Taking::kFailed:
      break;
  }
  return Committing::kFailed;
}

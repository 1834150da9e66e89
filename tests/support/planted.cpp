// Plants under a file's name, another user's leases, and the bound on waiting for ever.
#include "tests/support/planted.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace support {

namespace fs = std::filesystem;

namespace {

// Target() in the header spells this name out for itself, so the two must change together.
constexpr char kTarget[] = "target";

// Changes the owner of the link itself, not of what it leads to; the group of -1 leaves the group
// as it is.
void GiveAway(const fs::path& link) {
  if (lchown(link.c_str(), kForeignUser, static_cast<gid_t>(-1)) != 0)
    throw std::system_error(errno, std::generic_category(), link);
}

bool IsLink(Plant plant) { return plant != Plant::kFifo; }
bool IsDangling(Plant plant) { return plant == Plant::kDanglingLink || plant == Plant::kForeignDanglingLink; }
bool IsForeign(Plant plant) { return plant == Plant::kForeignLink || plant == Plant::kForeignDanglingLink; }

std::string Content(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace

PlantedName::PlantedName(fs::path name, Plant plant, const std::string& content)
    : name_(std::move(name)), plant_(plant), content_(content) {
  std::string outside = fs::temp_directory_path() / "lanprobe-outside-XXXXXX";
  // mkdtemp writes the name it chose over the X's, so the string holds the real folder only after
  // this call.
  if (mkdtemp(outside.data()) == nullptr) throw std::system_error(errno, std::generic_category(), outside);
  outside_ = outside;

  // The folder stays empty for a FIFO, and LeadsWhereItDid checks that nothing has appeared in it.
  if (!IsLink(plant_)) {
    if (mkfifo(name_.c_str(), 0666) != 0) throw std::system_error(errno, std::generic_category(), name_);
    return;
  }
  // The stream is a temporary, so the content is written out and the file closed before the link
  // to it is made.
  if (!IsDangling(plant_)) std::ofstream(outside_ / kTarget, std::ios::binary) << content_;
  fs::create_symlink(outside_ / kTarget, name_);
  if (IsForeign(plant_)) GiveAway(name_);
}

std::vector<Plant> ForeignPlants() {
  // The process id keeps test processes that run at the same time from probing with the same link.
  const fs::path probe = fs::temp_directory_path() / ("lanprobe-probe-" + std::to_string(getpid()));
  std::error_code ignored;
  fs::create_symlink("nowhere", probe, ignored);
  const bool canGiveAway = lchown(probe.c_str(), kForeignUser, static_cast<gid_t>(-1)) == 0;
  fs::remove(probe, ignored);
  if (!canGiveAway) return {Plant::kFifo};
  return {Plant::kForeignLink, Plant::kForeignDanglingLink, Plant::kFifo};
}

PlantedName::~PlantedName() {
  std::error_code ignored;
  // Removes the link and not its target. Errors go to a code because a destructor must not throw.
  fs::remove(name_, ignored);
  fs::remove_all(outside_, ignored);
}

bool PlantedName::LeadsWhereItDid() const {
  const fs::path target = outside_ / kTarget;
  const bool withTarget = IsLink(plant_) && !IsDangling(plant_);
  // The bool counts as a number: the folder must hold exactly one entry for a link with a target,
  // and none for a dangling link or a FIFO.
  const bool onlyTheTarget = std::distance(fs::directory_iterator(outside_), {}) == withTarget;
  if (withTarget)
    return onlyTheTarget && fs::is_regular_file(fs::symlink_status(target)) && Content(target) == content_;
  // A dangling link that has been replaced does not count here; StandsUnderItsName tells that.
  return onlyTheTarget && (IsLink(plant_) || StandsUnderItsName());
}

bool PlantedName::StandsUnderItsName() const {
  const fs::file_type type = fs::symlink_status(name_).type();
  return type == (plant_ == Plant::kFifo ? fs::file_type::fifo : fs::file_type::symlink);
}

std::string PlantedName::Describe() const {
  // In the order of the enumerators of Plant, which index it: kForeignLink is 3 and gives " as
  // another user's link".
  constexpr const char* kKinds[] = {" as a link", " as a dangling link", " as a FIFO",
                                    " as another user's link", " as another user's dangling link"};
  return name_.string() + kKinds[static_cast<int>(plant_)];
}

// Forks a child that takes the thing and then writes one byte to the pipe. The constructor returns
// only after reading that byte, so the caller can rely on the thing being held.
Holder::Holder(const std::string& what, const std::function<bool()>& take, std::chrono::milliseconds held) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  holder_ = fork();
  if (holder_ == 0) {
    // A change of user in `take` clears the signal that the parent's death sends.
    if (!take() || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() == 1 || write(ready[1], "l", 1) != 1)
      _exit(1);
    // Pauses in a loop because a signal handler, such as those of ForeignLease, makes pause
    // return; the holder must outlast that until Stop kills it.
    if (held.count() == 0) {
      for (;;) pause();
    }
    // In real time: a simulated machine's clock is not the other process's.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(held);
    // 1500 ms become 1 s and 500,000,000 ns, as tv_nsec must stay below a full second.
    const timespec duration = {static_cast<time_t>(seconds.count()),
                               static_cast<long>(std::chrono::nanoseconds(held - seconds).count())};
    clock_nanosleep(CLOCK_MONOTONIC, 0, &duration, nullptr);
    _exit(0);
  }
  // With the parent's writing end closed, a child that exits without writing ends the read with 0
  // bytes. Left open, it would keep the read waiting for ever.
  close(ready[1]);
  char taken = 0;
  const bool holds = holder_ > 0 && read(ready[0], &taken, 1) == 1;
  close(ready[0]);
  if (!holds) {
    // The destructor does not run when the constructor throws, so the child is reaped here.
    Stop();
    throw std::runtime_error(what + " could not be taken");
  }
}

Holder::~Holder() { Stop(); }

void Holder::Stop() {
  // kill with -1 would signal every process it may, and with 0 the whole process group, so a
  // failed fork must not get past this. It also makes a second call do nothing.
  if (holder_ <= 0) return;
  kill(holder_, SIGKILL);
  // Once the child has been waited for, its files are closed and its lock or lease is gone with
  // them.
  waitpid(holder_, nullptr, 0);
  holder_ = -1;
}

HeldLock::HeldLock(const fs::path& file, Kind kind, std::chrono::milliseconds held)
    : Holder(
          "a lock on " + file.string(),
          [&] {
            const bool reader = kind == Kind::kByAnotherUsersReader;
            // The user changes before the file is opened, so the open succeeds only if that user
            // may read it.
            if (reader && setresuid(kForeignUser, kForeignUser, kForeignUser) != 0) return false;
            const int locked = open(file.c_str(), reader ? O_RDONLY : O_RDWR);
            // Zero start and length cover the whole file, however far it grows. Locks of open
            // files also require l_pid to be zero.
            struct flock lock {};
            lock.l_type = reader ? F_RDLCK : F_WRLCK;
            lock.l_whence = SEEK_SET;
            // Neither command waits: a lock that conflicts makes this false, and Holder throws.
            // The descriptor stays open because closing it would give up the lock.
            return locked >= 0 && fcntl(locked, reader ? F_SETLK : F_OFD_SETLK, &lock) == 0;
          },
          held) {}

namespace {

// A signal handler gets no context, so the descriptor is global. It is set in the forked holder
// only; the test's own copy stays -1.
int leased = -1;  // The holder's leased file.

// Runs on SIGIO, which the kernel sends to the lease's holder when another process's open
// conflicts with it.
void LetGo(int /*signal*/) { fcntl(leased, F_SETLEASE, F_UNLCK); }

void TurnToReading(int /*signal*/) { fcntl(leased, F_SETLEASE, F_RDLCK); }

}  // namespace

ForeignLease::ForeignLease(const fs::path& file, Kind kind, bool letGoWhenAsked)
    : Holder("a lease on " + file.string(),
             [&] {
               // A lease is the owner's.
               std::signal(SIGIO, letGoWhenAsked ? LetGo : SIG_IGN);
               // A lease for reading needs a file that is open for reading only.
               leased = open(file.c_str(), kind == Kind::kForWriting ? O_RDWR : O_RDONLY);
               // The file was opened before it is given away, while the holder still had its first
               // user's rights. The lease comes last, when the file and the process both belong to
               // the foreign user. The file keeps that owner after the object is gone.
               if (chown(file.c_str(), kForeignUser, static_cast<gid_t>(-1)) != 0 ||
                   setresuid(kForeignUser, kForeignUser, kForeignUser) != 0 || leased < 0 ||
                   fcntl(leased, F_SETLEASE, kind == Kind::kForReading ? F_RDLCK : F_WRLCK) != 0)
                 return false;
               if (kind != Kind::kForWritingThenForReading) return true;
               std::signal(SIGALRM, TurnToReading);
               const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kLeaseTurned);
               // The empty first part makes the timer fire once. 9000 ms give 9 s and 0 µs; 9250
               // ms would give 9 s and 250,000 µs.
               const itimerval turn = {{}, {seconds.count(), (kLeaseTurned - seconds).count() * 1000}};
               return setitimer(ITIMER_REAL, &turn, nullptr) == 0;
             },
             {}) {}

// A process has one alarm, so a second Deadline replaces the first one's, and the end of either
// cancels it. Zero seconds set no bound.
Deadline::Deadline(unsigned seconds) { alarm(seconds); }

Deadline::~Deadline() { alarm(0); }

}  // namespace support

// What anybody who shares the working directory may put under the name of a file that the component
// opens there, or hold on it, and a bound for a test that would otherwise wait for ever on one of them.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace support {

// A link of the test's own user, which a site may make to a shared copy, and what another user may
// plant: a link of theirs, or a FIFO.
enum class Plant { kLink, kDanglingLink, kFifo, kForeignLink, kForeignDanglingLink };
inline constexpr Plant kOwnLinks[] = {Plant::kLink, Plant::kDanglingLink};

// What another user can plant here: their links only where files can be given to another user
// (as root, inside the simulated machine too), and a FIFO everywhere.
std::vector<Plant> ForeignPlants();

// The user that foreign links belong to.
inline constexpr unsigned kForeignUser = 65534;

// Puts the plant under the name while it lives; the name must be free. A link leads out of the
// working directory, to a file of its own that holds the content, or, when dangling, to nothing.
class PlantedName {
 public:
  PlantedName(std::filesystem::path name, Plant plant, const std::string& content = "kept\n");
  PlantedName(const PlantedName&) = delete;
  PlantedName& operator=(const PlantedName&) = delete;
  ~PlantedName();

  // Whether what the plant leads to is as it was: the file it links to byte for byte, the dangling
  // link's target still absent, nothing else in their folder, and the FIFO still under its name.
  bool LeadsWhereItDid() const;

  // Whether the plant itself still stands under the name.
  bool StandsUnderItsName() const;

  // Where a link leads, outside the working directory.
  std::filesystem::path Target() const { return outside_ / "target"; }

  // "QVO.DAT as a link", for the messages of assertions.
  std::string Describe() const;

 private:
  std::filesystem::path name_;
  Plant plant_;
  std::string content_;
  std::filesystem::path outside_;
};

// A process that holds something on a file while the object lives, or for a while of real time: a lock,
// a lease. Throws std::runtime_error when it cannot be taken.
class Holder {
 public:
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  ~Holder();

 protected:
  // `take` runs in the holder, which then holds what it took for `held`, or, when that is zero, until the
  // object is destroyed.
  Holder(const std::string& what, const std::function<bool()>& take, std::chrono::milliseconds held);

 private:
  void Stop();

  int holder_ = -1;
};

// A lock on the whole file: another host's that writes it, which goes with its open file, or that of
// another user who may only read it, which goes with his process.
class HeldLock : public Holder {
 public:
  enum class Kind { kByAWriter, kByAnotherUsersReader };
  HeldLock(const std::filesystem::path& file, Kind kind, std::chrono::milliseconds held = {});
};

// Another user's lease on a file, which it gives to him: for reading, which lets others read the file
// but not open it for writing, or for writing, which lets nobody open it. Held for ever (the kernel
// breaks it after /proc/sys/fs/lease-break-time, 45 s by default), or let go as soon as another process
// asks for the file, as a well-behaved holder does. A lease for writing then for reading is one for
// writing that he turns into one for reading after kLeaseTurned, as a holder does who lets the file be read
// at last.
inline constexpr std::chrono::milliseconds kLeaseTurned{9000};
class ForeignLease : public Holder {
 public:
  enum class Kind { kForReading, kForWriting, kForWritingThenForReading };
  ForeignLease(const std::filesystem::path& file, Kind kind, bool letGoWhenAsked);
};

// Ends the process with SIGALRM unless destroyed within the seconds of real time. It takes the
// process's real-time interval timer, which the ping test's probe wants for itself.
class Deadline {
 public:
  explicit Deadline(unsigned seconds);
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  ~Deadline();
};

}  // namespace support

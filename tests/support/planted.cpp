// Plants under a file's name, and the bound on waiting for ever.
#include "tests/support/planted.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace support {

namespace fs = std::filesystem;

namespace {

constexpr char kTarget[] = "target";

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
  if (mkdtemp(outside.data()) == nullptr) throw std::system_error(errno, std::generic_category(), outside);
  outside_ = outside;

  if (!IsLink(plant_)) {
    if (mkfifo(name_.c_str(), 0666) != 0) throw std::system_error(errno, std::generic_category(), name_);
    return;
  }
  if (!IsDangling(plant_)) std::ofstream(outside_ / kTarget, std::ios::binary) << content_;
  fs::create_symlink(outside_ / kTarget, name_);
  if (IsForeign(plant_)) GiveAway(name_);
}

std::vector<Plant> ForeignPlants() {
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
  fs::remove(name_, ignored);
  fs::remove_all(outside_, ignored);
}

bool PlantedName::LeadsWhereItDid() const {
  const fs::path target = outside_ / kTarget;
  const bool withTarget = IsLink(plant_) && !IsDangling(plant_);
  const bool onlyTheTarget = std::distance(fs::directory_iterator(outside_), {}) == withTarget;
  if (withTarget)
    return onlyTheTarget && fs::is_regular_file(fs::symlink_status(target)) && Content(target) == content_;
  return onlyTheTarget && (IsLink(plant_) || StandsUnderItsName());
}

bool PlantedName::StandsUnderItsName() const {
  const fs::file_type type = fs::symlink_status(name_).type();
  return type == (plant_ == Plant::kFifo ? fs::file_type::fifo : fs::file_type::symlink);
}

std::string PlantedName::Describe() const {
  constexpr const char* kKinds[] = {" as a link", " as a dangling link", " as a FIFO",
                                    " as another user's link", " as another user's dangling link"};
  return name_.string() + kKinds[static_cast<int>(plant_)];
}

Deadline::Deadline(unsigned seconds) { alarm(seconds); }

Deadline::~Deadline() { alarm(0); }

}  // namespace support

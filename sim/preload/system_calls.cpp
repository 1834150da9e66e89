// The C library functions behind which the simulated drivers and virtual time stand. Outside a
// machine each one only passes its call on.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/hardware/clock.h"
#include "sim/hardware_set.h"
#include "sim/network_drivers.h"
#include "sim/preload/register_trap.h"
#include "sim/state_folder.h"

// The function of that name which this library hides.
#define NEXT(name)                                                                         \
  [] {                                                                                     \
    static const auto next = reinterpret_cast<decltype(&(name))>(dlsym(RTLD_NEXT, #name)); \
    return next;                                                                           \
  }()

namespace {

using sim::HardwareSet;

enum class Device : char { kNone, kDriver, kMemory };
std::atomic<Device> devices[4096];  // by descriptor
std::atomic<bool> maps_memory = false;

// A process that listens for datagrams waits for other processes, whose time is not its virtual time.
std::atomic<bool> listens[std::size(devices)];  // by descriptor
std::atomic<int> listeners = 0;

bool IsTracked(int descriptor) { return static_cast<size_t>(descriptor) < std::size(devices); }

Device DeviceOf(int descriptor) {
  return IsTracked(descriptor) && HardwareSet::Installed() != nullptr ? devices[descriptor].load()
                                                                      : Device::kNone;
}

int Fail(int error) {
  errno = error;
  return -1;
}

// Inside the machine the two device nodes are empty files, which give real descriptors.
int Open(const char* path, int flags, va_list arguments) {
  const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  const int descriptor = NEXT(open)(path, flags, creates ? va_arg(arguments, mode_t) : 0);
  if (!IsTracked(descriptor) || creates) return descriptor;

  const Device device = std::strcmp(path, "/dev/nal") == 0   ? Device::kDriver
                        : std::strcmp(path, "/dev/mem") == 0 ? Device::kMemory
                                                             : Device::kNone;
  if (device == Device::kNone || HardwareSet::Current() == nullptr) return descriptor;
  if (device == Device::kDriver && !sim::IsModuleLoaded("iqvlinux")) {
    close(descriptor);
    return Fail(ENXIO);
  }
  devices[descriptor] = device;
  return descriptor;
}

// The machine's adapters as described in its state folder; null where there is none or it cannot be
// read. An interface's driver information needs no more, and building the models for it would cost
// a listing of the adapters more than the listing itself.
const std::vector<sim::AdapterConfig>* DescribedAdapters() {
  static const std::optional<std::vector<sim::AdapterConfig>> described =
      []() -> std::optional<std::vector<sim::AdapterConfig>> {
    if (access(sim::kAdaptersFile, F_OK) != 0) return std::nullopt;
    try {
      std::vector<sim::AdapterConfig> configs;
      for (const std::string& line : sim::ReadLines(sim::kAdaptersFile)) {
        configs.push_back(sim::ParseAdapter(line, static_cast<int>(configs.size())));
      }
      return configs;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }();
  return described ? &*described : nullptr;
}

void FillDriverInfo(ethtool_drvinfo& info, const sim::AdapterConfig& config, sim::PciAddress address) {
  std::snprintf(info.driver, sizeof info.driver, "%s", sim::NetworkDriverOf(config));
  std::snprintf(info.fw_version, sizeof info.fw_version, "%s", sim::kFirmwareVersion);
  std::snprintf(info.bus_info, sizeof info.bus_info, "%s", address.Text().c_str());
}

// Makes the kernel's answer about a virtual cable the answer of the adapter's network driver. The
// driver information comes from the adapters' descriptions unless this process has its hardware
// already, whose adapters it then asks, as it asks them for the link's speed.
void AmendEthtoolAnswer(const ifreq& request) {
  const std::string_view name{request.ifr_name, strnlen(request.ifr_name, IFNAMSIZ)};
  auto* info = reinterpret_cast<ethtool_drvinfo*>(request.ifr_data);
  if (info->cmd == ETHTOOL_GDRVINFO && HardwareSet::Installed() == nullptr) {
    const std::vector<sim::AdapterConfig>* described = DescribedAdapters();
    if (described == nullptr) return;
    for (const sim::AdapterConfig& config : *described) {
      if (config.has_driver && config.name == name) return FillDriverInfo(*info, config, config.address);
    }
    return;
  }

  const HardwareSet* hardware = HardwareSet::Current();
  if (hardware == nullptr) return;
  const sim::Adapter* adapter = hardware->FindInterface(name);
  if (adapter == nullptr) return;

  if (info->cmd == ETHTOOL_GDRVINFO) {
    FillDriverInfo(*info, adapter->config(), adapter->address());
  } else if (auto* settings = reinterpret_cast<ethtool_cmd*>(request.ifr_data);
             settings->cmd == ETHTOOL_GSET) {
    ethtool_cmd_speed_set(settings, adapter->Has(sim::Fault::kNoLink) ? SPEED_UNKNOWN : adapter->LinkSpeed());
  }
}

bool IsDatagramSocket(int descriptor) {
  int type = 0;
  socklen_t size = sizeof type;
  return getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_DGRAM;
}

// True when the wait has passed in virtual time, false when the caller must really sleep.
bool WaitVirtually(sim::u64 microseconds) {
  const HardwareSet* hardware = HardwareSet::Current();
  if (hardware == nullptr || hardware->real_time || listeners > 0) return false;
  sim::Wait(microseconds);
  return true;
}

// The kernel's answer, amended for the simulated interfaces. Apart, so that a request to the driver,
// which a test makes millions of times, pays for nothing of it.
[[gnu::noinline]] int AskKernel(int descriptor, unsigned long request, void* argument) {
  const int result = NEXT(ioctl)(descriptor, request, argument);
  if (result == 0 && request == SIOCETHTOOL) AmendEthtoolAnswer(*static_cast<ifreq*>(argument));
  return result;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const int descriptor = Open(path, flags, arguments);
  va_end(arguments);
  return descriptor;
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int close(int descriptor) {
  if (IsTracked(descriptor)) devices[descriptor] = Device::kNone;
  if (IsTracked(descriptor) && listens[descriptor].exchange(false)) --listeners;
  return NEXT(close)(descriptor);
}

int bind(int descriptor, const sockaddr* address, socklen_t length) noexcept {
  const int result = NEXT(bind)(descriptor, address, length);
  if (result == 0 && IsTracked(descriptor) && address->sa_family == AF_INET && IsDatagramSocket(descriptor) &&
      !listens[descriptor].exchange(true)) {
    ++listeners;
  }
  return result;
}

int ioctl(int descriptor, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);

  if (DeviceOf(descriptor) == Device::kDriver) {
    return HardwareSet::Installed()->driver.Serve(request, argument) ? 0 : Fail(ENOTTY);
  }
  return AskKernel(descriptor, request, argument);
}

void* mmap(void* address, size_t length, int protection, int flags, int descriptor, off_t offset) noexcept {
  if (DeviceOf(descriptor) != Device::kMemory) {
    return NEXT(mmap)(address, length, protection, flags, descriptor, offset);
  }
  sim::InstallRegisterTrap();
  maps_memory = true;
  return HardwareSet::Installed()->driver.MapPhysical(offset, length);
}
void* mmap64(void* address, size_t length, int protection, int flags, int descriptor, off_t offset) noexcept
    __attribute__((alias("mmap")));

int munmap(void* address, size_t length) noexcept {
  if (HardwareSet* hardware = HardwareSet::Installed(); hardware != nullptr && maps_memory) {
    hardware->driver.NoteUnmapped(address);
  }
  return NEXT(munmap)(address, length);
}

int usleep(useconds_t microseconds) { return WaitVirtually(microseconds) ? 0 : NEXT(usleep)(microseconds); }

unsigned sleep(unsigned seconds) {
  return WaitVirtually(sim::u64{seconds} * 1000000) ? 0 : NEXT(sleep)(seconds);
}

int nanosleep(const timespec* duration, timespec* left) {
  const sim::u64 microseconds = static_cast<sim::u64>(duration->tv_sec) * 1000000 + duration->tv_nsec / 1000;
  return WaitVirtually(microseconds) ? 0 : NEXT(nanosleep)(duration, left);
}

}  // extern "C"

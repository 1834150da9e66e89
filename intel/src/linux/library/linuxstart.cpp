// Starting and stopping the access core: the checks of the machine, and the driver's connection.
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "intel/src/linux/library/linuxcommand.h"
#include "intel/src/linux/library/linuxmemory.h"
#include "intel/src/nal.h"
#include "intel/src/nalioctllib.h"

namespace {

constexpr char kDeviceNode[] = "/dev/nal";
constexpr std::string_view NalDriverVersion = "1.1.1.0";

constexpr u32 kLinuxX86_64 = 16;

// Every text is empty when the system does not say.
utsname DescribeSystem() {
  utsname system{};
  return uname(&system) == 0 ? system : utsname{};
}

NAL_STATUS NalCheckSecurity() { return getuid() == 0 ? NAL_SUCCESS : AccessDenied(); }

NAL_STATUS NalConnectToDriver() {
  // A start that follows another without a stop must not count this process twice.
  if (Global_NalDeviceFileDescriptor != -1) return NAL_SUCCESS;
  Global_NalDeviceFileDescriptor = open(kDeviceNode, O_RDONLY | O_CLOEXEC);
  if (Global_NalDeviceFileDescriptor == -1) {
    if (errno == EBADF) {
      std::puts("Error, the device /dev/nal is not set up correctly. Perhaps the MAJOR");
      std::puts("used to mknod the device is not the same as in /proc/devices");
    }
    return AccessDenied();
  }
  _NalDriverIncrementReferenceCount();
  return NAL_SUCCESS;
}

NAL_STATUS NalDisconnectFromDriver() {
  _NalDriverDecrementReferenceCount();
  const bool lastUser = _NalDriverGetReferenceCount() == 0;
  const int descriptor = std::exchange(Global_NalDeviceFileDescriptor, -1);
  if (descriptor == -1 || close(descriptor) != 0) return InitializationFailed();
  if (lastUser) {
    // A driver or node that stays behind does no harm, so the outcomes are ignored.
    _NalRunTool("rmmod", "iqvlinux");
    _NalRunTool("rm", "-f", kDeviceNode);
  }
  return NAL_SUCCESS;
}

std::optional<int> FindDriverMajorNumber() {
  std::FILE* devices = std::fopen("/proc/devices", "re");
  if (devices == nullptr) return std::nullopt;
  const ScopeGuard closeFile([&] { std::fclose(devices); });
  char line[320];
  while (std::fgets(line, sizeof line, devices) != nullptr) {
    if (std::strstr(line, " nal") != nullptr) return static_cast<int>(std::strtol(line, nullptr, 10));
  }
  return std::nullopt;
}

void InsertModule() {
  const utsname system = DescribeSystem();
  // The whole "2.4." prefix: the third character alone would take a 5.4 or 6.4 kernel for a 2.4 one.
  if (std::string_view(system.release).starts_with("2.4.")) {
    _NalRunTool("insmod", "-f", "-k", "-s", "iqvlinux");
  } else {
    char path[sizeof system.release + 64];
    std::snprintf(path, sizeof path, "/lib/modules/%s/kernel/drivers/net/iqvlinux.ko", system.release);
    _NalRunTool("insmod", path);
  }
}

// The commands' outcomes are ignored: the connection that follows shows whether they worked. A
// driver that is loaded already refuses the load, and then only the node may be missing.
void LoadDriver() {
  InsertModule();
  if (const int node = open(kDeviceNode, O_RDONLY | O_CLOEXEC); node != -1) {
    close(node);
  } else if (const std::optional<int> major = FindDriverMajorNumber()) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", *major);
    _NalRunTool("mknod", kDeviceNode, "c", number, "0");
  }
}

NAL_STATUS Connect() {
  if (const NAL_STATUS status = NalCheckSecurity(); status != NAL_SUCCESS) {
    std::puts("Insufficient security to access the NAL APIs");
    return status;
  }
  if (NalConnectToDriver() == NAL_SUCCESS) return NAL_SUCCESS;
  LoadDriver();
  const NAL_STATUS status = NalConnectToDriver();
  if (status != NAL_SUCCESS) std::printf("Could not connect to the NAL Driver code: %x\n", status);
  return status;
}

NAL_STATUS CheckDriverVersion() {
  char version[NAL_DRIVER_VERSION_SIZE] = "";
  const NAL_STATUS status = NalGetDriverVersion(version);
  std::printf("Driver version is %s\n", version);
  if (status != NAL_SUCCESS) {
    std::puts("Could not get Nal driver version , reinstall driver");
    NalMaskedDebugPrint(NAL_DBG_INIT, "Ioctl driver version failed\n");
    return IoctlFailed();
  }
  if (version != NalDriverVersion) {
    std::puts("Driver version do not match, please reinstall driver");
    NalMaskedDebugPrint(NAL_DBG_INIT, "Ioctl driver version succeeded version %s\n", version);
    return IoctlFailed();
  }
  return NAL_SUCCESS;
}

bool IsDirectModeWanted() {
  const char* setting = std::getenv("MAP_USER_MODE");
  return setting != nullptr && std::string_view(setting) == "1";
}

}  // namespace

bool NalIsTargetOperatingSystem(u32* code) {
  if (code != nullptr) *code = kLinuxX86_64;
  const utsname system = DescribeSystem();
  return std::string_view(system.machine) == "x86_64";
}

NAL_STATUS NalInitializeOs() {
  const ScopeGuard flush([] { std::fflush(stdout); });
  _NalForgetToolMessages();
  if (!NalIsTargetOperatingSystem(nullptr)) {
    std::puts("Attempt to Load on Incorrect OS");
    return IncorrectOs();
  }

  NAL_STATUS status = Connect();
  NalMaskedDebugPrint(NAL_DBG_INIT, "Trying to get driver version\n");
  std::puts("Trying to get driver version");
  if (status == NAL_SUCCESS) status = CheckDriverVersion();

  _NalForgetAdapters();
  Global_SubstDeviceTable = {};
  _NalStartMemoryServices(IsDirectModeWanted());
  return status;
}

NAL_STATUS NalExitOs() {
  _NalForgetToolMessages();
  if (Global_FileDebugPrintEnabled != 0) NalDebugPrintCloseFile();
  _NalStopMemoryServices();
  return NalDisconnectFromDriver();
}

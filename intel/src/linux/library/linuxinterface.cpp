// Finding an adapter's interface by its bus information, and changing the interface's state.
#include "intel/src/linux/library/linuxinterface.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>

#include "intel/src/linux/library/linuxcommand.h"
#include "intel/src/naldebug.h"
#include "intel/src/nalstatus.h"
#include "intel/src/nalutil.h"

namespace {

// The socket that interface requests are made on.
class ControlSocket {
 public:
  ControlSocket() = default;
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;
  ~ControlSocket() {
    if (IsOpen()) close(descriptor_);
  }

  bool IsOpen() const { return descriptor_ >= 0; }
  bool Ask(unsigned long what, const char* interfaceName, ifreq& request) const {
    std::snprintf(request.ifr_name, sizeof request.ifr_name, "%s", interfaceName);
    return ioctl(descriptor_, what, &request) >= 0;
  }

 private:
  int descriptor_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
};

constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";

// Nothing unless the text is one to four hexadecimal digits, and their number no greater than `limit`.
std::optional<unsigned> ReadField(std::string_view text, unsigned limit) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of(kHexDigits) != std::string_view::npos)
    return std::nullopt;
  const u64 value = _NalLinuxAsciiToHex(text);
  if (value > limit) return std::nullopt;
  return static_cast<unsigned>(value);
}

// Cuts off what follows the last separator, or everything if there is none, and returns it.
std::string_view TakeLastField(std::string_view& text, char separator) {
  const std::size_t position = text.rfind(separator);
  if (position == std::string_view::npos) return std::exchange(text, "");
  const std::string_view field = text.substr(position + 1);
  text = text.substr(0, position);
  return field;
}

std::optional<NAL_DEVICE_LOCATION> _NalGetDeviceFromName(const char* interfaceName,
                                                         const ControlSocket& control) {
  ethtool_drvinfo info{.cmd = ETHTOOL_GDRVINFO};
  ifreq request{};
  request.ifr_data = reinterpret_cast<char*>(&info);
  if (!control.Ask(SIOCETHTOOL, interfaceName, request)) {
    NalMaskedDebugPrint(NAL_DBG_OS_INTERFACE, "Interface info ioctl failed for %s\n", interfaceName);
    return std::nullopt;
  }
  info.bus_info[sizeof info.bus_info - 1] = '\0';
  NalMaskedDebugPrint(NAL_DBG_RELEASE, "BDF string %s\n", info.bus_info);
  return _NalParseBusInformation(info.bus_info);
}

NAL_STATUS SetInterfaceState(const char* interfaceName, bool up) {
  const ControlSocket control;
  if (!control.IsOpen()) return IoctlFailed();

  ifreq request{};
  if (control.Ask(SIOCGIFFLAGS, interfaceName, request)) {
    request.ifr_flags =
        static_cast<short>(up ? request.ifr_flags | IFF_UP | IFF_RUNNING : request.ifr_flags & ~IFF_UP);
    return control.Ask(SIOCSIFFLAGS, interfaceName, request) ? NAL_SUCCESS : IoctlFailed();
  }

  NalMaskedDebugPrint(NAL_DBG_OS_INTERFACE,
                      up ? "_NalUplinuxdriver the status query ioctl failed, up using system commnad\n"
                         : "_NalDownlinuxdriver the status query ioctl failed, down using system commnad\n");
  const bool looksLikeAnOption = interfaceName[0] == '-';
  if (looksLikeAnOption || !_NalRunCommand("ifconfig", interfaceName, up ? "up" : "down"))
    return IoctlFailed();
  return NAL_SUCCESS;
}

}  // namespace

u64 _NalLinuxAsciiToHex(std::string_view text) {
  u64 value = 0;
  for (const char& character : text.substr(0, 2 * sizeof value)) {
    unsigned digit = 0;  // stays so when the character is none
    std::from_chars(&character, &character + 1, digit, 16);
    value = value << 4 | digit;
  }
  return value;
}

u64 _NalLinuxAsciiToHex(const char* text) {
  return text != nullptr ? _NalLinuxAsciiToHex(std::string_view(text)) : 0;
}

std::optional<NAL_DEVICE_LOCATION> _NalParseBusInformation(std::string_view text) {
  const auto function = ReadField(TakeLastField(text, '.'), 7);
  const auto device = ReadField(TakeLastField(text, ':'), 31);
  const auto bus = ReadField(TakeLastField(text, ':'), 255);
  const auto segment = ReadField(text.empty() ? "0" : text, 255);
  if (!function || !device || !bus || !segment) return std::nullopt;
  NalMaskedDebugPrint(NAL_DBG_RELEASE, "Segment this for the device to be uped for driver %d\n", *segment);
  NalMaskedDebugPrint(NAL_DBG_RELEASE, "Bus this for the device to be uped for driver %d\n", *bus);
  return NAL_DEVICE_LOCATION::At(*segment, *bus, *device, *function);
}

NAL_STATUS _NalScanDevicesForMatchingLocation(char (&interfaceName)[IFNAMSIZ], NAL_DEVICE_LOCATION location) {
  interfaceName[0] = '\0';
  const ControlSocket control;
  struct if_nameindex* interfaces = control.IsOpen() ? if_nameindex() : nullptr;
  if (interfaces == nullptr) return IoctlFailed();
  const ScopeGuard freeList([&] { if_freenameindex(interfaces); });

  for (const struct if_nameindex* entry = interfaces; entry->if_name != nullptr; ++entry) {
    const auto found = _NalGetDeviceFromName(entry->if_name, control);
    if (found && found->IsSameFunction(location)) {
      std::snprintf(interfaceName, sizeof interfaceName, "%s", entry->if_name);
      return NAL_SUCCESS;
    }
  }
  return InvalidPciSlot();
}

bool _NalIsLinuxDriverUp(const char* interfaceName) {
  ifreq request{};
  if (!ControlSocket().Ask(SIOCGIFFLAGS, interfaceName, request)) {
    NalMaskedDebugPrint(
        NAL_DBG_OS_INTERFACE,
        "_NalIsLinuxDriverUp the status query ioctl failed, the driver is present assume its up\n");
    return true;
  }
  const bool up = (request.ifr_flags & IFF_UP) != 0;
  NalMaskedDebugPrint(NAL_DBG_OS_INTERFACE, up ? "_NalIsLinuxDriverUp returning Drive is up\n"
                                               : "_NalIsLinuxDriverUp returning Drive is down\n");
  return up;
}

NAL_STATUS _NalDownLinuxDriver(const char* interfaceName) { return SetInterfaceState(interfaceName, false); }
NAL_STATUS _NalUpLinuxDriver(const char* interfaceName) { return SetInterfaceState(interfaceName, true); }

// Private views of system folders, the PCI tree and the stand-in programs.
#include "sim/setup/file_system.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/pci_regs.h>
#include <sys/mount.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>

#include "sim/network_drivers.h"
#include "sim/setup/system.h"
#include "sim/state_folder.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
using EntryFilter = std::function<bool(const fs::directory_entry&)>;

constexpr const char* kModuleFiles[] = {"iqvlinux.ko", "tg3d.ko", "bxbdrv.ko", "b06kdiag.ko"};
constexpr const char* kInstalledModules[] = {"iqvlinux.ko", "tg3.ko", "bnx2.ko"};

bool Bind(const fs::path& from, const fs::path& to) {
  // MS_REC brings along what is mounted below the source, such as file systems under /sys/fs. On
  // failure errno is still mount's, which MakePrivateFiles reports through Check.
  return mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
}

// Covers a folder with an empty one in memory, in which the chosen entries show through. An entry
// that vanishes meanwhile, or that we may not reach, is left out.
void Cover(const fs::path& folder, const EntryFilter& shows) {
  if (!fs::is_directory(folder)) return;
  // Opened before the mount, because afterwards the folder's own path leads to the empty cover.
  // The handle must stay open until the loop ends, as original_path goes through its descriptor.
  const Handle original(folder, O_PATH);
  const fs::path original_path = original.Path();
  Check(mount("lanprobe-sim", folder.c_str(), "tmpfs", 0, "mode=755"), "cannot cover " + folder.string());

  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(original_path, ignored)) {
    if (!shows(entry)) continue;
    const fs::path place = folder / entry.path().filename();
    // A bind mount would follow the link and show its target, so the link itself is copied:
    // /dev/stdin must still lead to each reader's own descriptor.
    if (entry.is_symlink(ignored)) {
      fs::copy_symlink(entry, place, ignored);
      continue;
    }
    // A bind mount needs a place of the same kind: a folder for a folder, and a file for anything
    // else, device nodes included.
    entry.is_directory(ignored) ? void(fs::create_directory(place)) : WriteFile(place, "");
    // Without the removal, an entry that cannot be bound would appear as an empty file or folder.
    if (!Bind(entry, place)) fs::remove(place);
  }
}

// Names must match in full. An empty list shows nothing, which is how /var/log starts out empty.
EntryFilter Only(std::vector<std::string> names) {
  return [names = std::move(names)](const fs::directory_entry& entry) {
    return std::find(names.begin(), names.end(), entry.path().filename()) != names.end();
  };
}

EntryFilter AllBut(std::vector<std::string> names) { return std::not_fn(Only(std::move(names))); }

// A checkout or a command may lie in /tmp or /root; the component's fixed files there are neither.
bool IsFolderOrProgram(const fs::directory_entry& entry) {
  std::error_code ignored;
  // This follows links, so a link to a program or folder shows too, while a dangling one does not.
  const fs::file_status status = entry.status(ignored);
  return fs::is_directory(status) ||
         (fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_exec) != fs::perms::none);
}

template <typename... Values>
std::string Printed(const char* format, Values... values) {
  // Longer text is cut at 127 characters. A line of ResourceLines takes 57: three numbers of 18,
  // two spaces and the line end.
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// One line per BAR, with start, last address and flags. A memory BAR of 0x10000 bytes at
// 0xf0000000 ends at 0xf000ffff and has flags 0x200. A BAR of size 0 keeps its line, with end and
// flags 0, since a line's position tells which BAR it is.
std::string ResourceLines(const PciFunction& function) {
  constexpr u64 kIoFlag = 0x100;
  constexpr u64 kMemoryFlag = 0x200;
  std::string lines;
  for (int index = 0; index < PciFunction::kBarCount; ++index) {
    const PciFunction::Bar& bar = function.bar(index);
    const u64 start = function.BarAddress(index);
    const u64 flags = bar.size == 0 ? 0 : bar.kind == PciFunction::BarKind::kIo ? kIoFlag : kMemoryFlag;
    lines += Printed("0x%016" PRIx64 " 0x%016" PRIx64 " 0x%016" PRIx64 "\n", start,
                     bar.size == 0 ? 0 : start + bar.size - 1, flags);
  }
  return lines;
}

void WriteFunctionFolder(const PciBus& bus, const PciFunction& function) {
  struct Attribute {
    const char* name;
    u32 offset;
    int width;
  };
  // The class takes three bytes from PCI_CLASS_PROG upwards: interface, subclass and base class.
  // An Ethernet controller's bytes 00 00 02 read as 0x020000, printed with two digits per byte.
  constexpr Attribute kAttributes[] = {
      {"vendor", PCI_VENDOR_ID, 2},
      {"device", PCI_DEVICE_ID, 2},
      {"revision", PCI_REVISION_ID, 1},
      {"class", PCI_CLASS_PROG, 3},
      {"subsystem_vendor", PCI_SUBSYSTEM_VENDOR_ID, 2},
      {"subsystem_device", PCI_SUBSYSTEM_ID, 2},
  };

  // Kept relative at first, because it serves twice: behind three steps up from
  // /sys/bus/pci/devices as the link's target, then below /sys as the real folder. The link may be
  // made before its target exists.
  fs::path folder = "devices/pci0000:00";
  if (const PciFunction* port = bus.PortAbove(function.address().bus)) folder /= port->address().Text();
  folder /= function.address().Text();
  fs::create_symlink("../../.." / folder, "/sys/bus/pci/devices" / folder.filename());

  folder = "/sys" / folder;
  const auto config = function.config_space();
  // The size is passed along because configuration space contains zero bytes, at which a plain C
  // string would end.
  WriteFile(folder / "config", {reinterpret_cast<const char*>(config.data()), config.size()});
  WriteFile(folder / "resource", ResourceLines(function));
  WriteFile(folder / "irq", Printed("%u\n", function.ReadConfig(PCI_INTERRUPT_LINE, 1)));
  for (const auto& [name, offset, width] : kAttributes) {
    WriteFile(folder / name, Printed("0x%0*x\n", 2 * width, function.ReadConfig(offset, width)));
  }
}

void MakePciTree(const HardwareSet& hardware) {
  // The order matters: /sys is covered first, and its devices folder, which shows through, is then
  // covered itself. The tree can thus be written in memory, where sysfs would refuse new folders.
  Cover("/sys", Only({"devices", "fs", "kernel"}));
  Cover("/sys/devices", Only({"system"}));
  for (const char* folder : {"/sys/bus/pci/devices", "/sys/bus/pci/slots", "/sys/firmware"}) {
    fs::create_directories(folder);
  }
  for (const auto& function : hardware.bus.functions()) WriteFunctionFolder(hardware.bus, *function);
  for (const Adapter* adapter : hardware.adapters) {
    if (!adapter->config().slot) continue;
    // A slot's address has no function number: bus 3, device 0 gives 0000:03:00.
    WriteFile(Printed("/sys/bus/pci/slots/%d/address", *adapter->config().slot),
              Printed("0000:%02x:%02x\n", adapter->address().bus, adapter->address().device));
  }
}

// The MAC is written as bare capital hex digits, so octets 00 10 18 begin it as 001018. A port
// counts as plugged only with a plug and without the kNoLink fault.
std::string PortLine(int number, const AdapterConfig& config) {
  std::string mac;
  for (const u8 octet : config.mac) mac += Printed("%02X", octet);
  return Printed("%d %s %s %s %s %s\n", number, config.name.c_str(), NetworkDriverOf(config), mac.c_str(),
                 config.FailsVendorTests() ? "faulty" : "sound",
                 config.plug && !config.Has(Fault::kNoLink) ? "plugged" : "open");
}

fs::path ProgramsFolder() { return SimulatorLibrary().parent_path() / "lanprobe-sim"; }

}  // namespace

void MakePrivateFiles(const HardwareSet& hardware) {
  // This must precede the covers: on shared mounts they would spread to the namespace this one was
  // copied from.
  Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "cannot make the mounts private");
  Cover("/dev", Only({"fd", "full", "null", "ptmx", "pts", "random", "shm", "stderr", "stdin", "stdout",
                      "tty", "urandom", "zero"}));
  Cover("/etc", AllBut({"sysconfig", "dhcpc", "resolv.conf"}));
  Cover("/run", Only({"media", "user"}));
  Cover("/var/lib", AllBut({"dhcpcd"}));
  Cover("/var/log", Only({}));
  Cover("/tmp", IsFolderOrProgram);
  Cover("/root", IsFolderOrProgram);
  MakePciTree(hardware);

  // The host's mem is not among the entries shown, so this is a new empty file. The preloaded open
  // knows it by its path, and mmap on it goes to the simulated driver.
  WriteFile("/dev/mem", "");
  WriteFile(kDevicesFile, "Character devices:\n  1 mem\n  5 /dev/tty\n");
  // No file can be created in /proc, so one is mounted over the kernel's. Both paths then name the
  // same file, and text written into kDevicesFile later shows in /proc/devices.
  Check(Bind(kDevicesFile, "/proc/devices") ? 0 : -1, "cannot cover /proc/devices");
}

void InstallPrograms(const HardwareSet& hardware, const fs::path& directory) {
  const fs::path programs = ProgramsFolder();
  fs::create_directories(directory);
  // Without options the copy takes the folder's files but not its subfolders, and throws if one of
  // them is already there.
  fs::copy(programs / "system", kToolsFolder);
  fs::copy(programs / "vendor", directory, fs::copy_options::recursive | fs::copy_options::skip_existing);

  for (const char* file : kModuleFiles) {
    if (!fs::exists(directory / file)) WriteFile(directory / file, "");
  }
  for (const char* file : kInstalledModules) WriteFile(fs::path(kInstalledModulesFolder) / file, "");
  fs::create_directories(kLoadedModulesFolder);
  std::string ports;
  // Numbers count only the adapters with a driver, so one without leaves no gap in the table.
  int number = 0;
  for (const Adapter* adapter : hardware.adapters) {
    if (!adapter->config().has_driver) continue;
    WriteFile(fs::path(kLoadedModulesFolder) / NetworkDriverOf(adapter->config()), "");
    ports += PortLine(number++, adapter->config());
  }
  WriteFile(kPortsFile, ports);
}

bool IsSystemTool(const std::string& name) {
  return name.find('/') == name.npos && fs::is_regular_file(ProgramsFolder() / "system" / name);
}

fs::path SimulatorLibrary() {
  Dl_info library{};
  // Any object of this library would do: dladdr finds the file whose mapping contains the address.
  dladdr(kModuleFiles, &library);
  return fs::canonical(library.dli_fname);
}

}  // namespace sim

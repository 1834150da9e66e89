// The names of the properties in the platform's PCI summary and SMBIOS information.
#pragma once

namespace smbdef {

// A PCI function; its device number is named by xmldef::device.
inline constexpr char bus[] = "bus";
inline constexpr char function[] = "function";
inline constexpr char vendorID[] = "vendorID";
inline constexpr char deviceID[] = "deviceID";
inline constexpr char subVendorID[] = "subVendorID";
inline constexpr char subsystemID[] = "subsystemID";
inline constexpr char slotNumber[] = "slotNumber";

// The bridge above a PCI function.
inline constexpr char primaryBusNumber[] = "primaryBusNumber";
inline constexpr char primaryDevNumber[] = "primaryDevNumber";
inline constexpr char primaryFunNumber[] = "primaryFunNumber";

// The SMBIOS record that lists the embedded network adapters.
inline constexpr char NumberOfEmbeddedNICs[] = "NumberOfEmbeddedNICs";
inline constexpr char macEmbDev[] = "macEmbDev";
inline constexpr char macBus[] = "macBus";
inline constexpr char macDev[] = "macDev";
inline constexpr char macFcn[] = "macFcn";
inline constexpr char macMacAdr[] = "macMacAdr";

}  // namespace smbdef

// The machine's PCI functions, in domain 0, and what is known about their models.
#pragma once

#include <cstdint>
#include <string>

// XML text with one child per function, in bus order. A child's properties (smbdef.h) are its
// location in decimal, its four IDs as four upper-case hexadecimal digits and, where it has them,
// its slot and the location of the bridge above it. A machine without PCI has no children.
std::string kovGetPCISummary();

// Configuration space. An absent function reads as all ones, and so does what the caller may not
// read: everything past the first 64 bytes, unless it is root.
uint8_t kovGetPciConfigBYTE(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset);
// The word at byte offset 2 * index.
uint16_t kovGetPciConfigWORD(uint8_t bus, uint8_t device, uint8_t function, uint8_t index);

// "Vendor Device" from the system's pci.ids, followed by " (Board)" when it lists the subsystem
// too. False, with `name` unchanged, when it does not list the device.
bool kovGetPCIDeviceName(std::string& name, uint16_t vendor, uint16_t device, uint16_t subVendor,
                         uint16_t subDevice);

// Looks a tag up in the XML file that ZEL_PCI_OVERRIDES names:
//
//   <overrides>
//     <device vendorID="8086" deviceID="105F" subVendorID="8086" subsystemID="115F">
//       <PhyType>Fiber</PhyType>
//     </device>
//   </overrides>
//
// An ID that an entry leaves out matches every value; the first matching entry with the tag counts.
// False, with `value` unchanged, when there is none.
bool kovFindPCIOverrideTagValue(const std::string& tag, std::string& value, uint16_t vendor, uint16_t device,
                                uint16_t subVendor, uint16_t subDevice);

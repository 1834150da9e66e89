// The stand-in for the kernel driver behind /dev/nal and /dev/mem.
#pragma once

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/hardware/host_memory.h"
#include "sim/hardware/pci_bus.h"

namespace sim {

struct RequestLayout;

class Driver {
 public:
  Driver(PciBus& bus, HostMemory& memory) : bus_(bus), memory_(memory) {}

  // Answers one ioctl request in place; false for a request that the driver does not know.
  bool Serve(unsigned long request, void* block);

  // mmap of /dev/mem, and the notice of any munmap.
  void* MapPhysical(u64 physical, size_t length);
  void NoteUnmapped(const void* address);
  // The physical address behind a process address that maps registers.
  std::optional<u64> RegisterAt(const void* address) const;

  // One line for each kind of thing still held: users, claims, regions, mappings, DMA memory.
  std::vector<std::string> Leftovers() const;

  // Ways for a test to make the driver difficult.
  void set_version(std::string version) { version_ = std::move(version); }
  void set_grants_regions(bool grants) { grants_regions_ = grants; }
  void set_memory_above_4gib(bool above) { memory_above_4gib_ = above; }
  // Finds each request's layout by a search, checks it a byte at a time and searches the mappings
  // at each register access, as the driver did before: the same requests pass and fail, only slower.
  // For comparisons.
  void set_checks_as_before(bool before) { checks_as_before_ = before; }
  // After `skip` more DMA allocations, the next `count` fail.
  void FailAllocations(u64 skip, u64 count = std::numeric_limits<u32>::max());
  u64 allocation_count() const { return allocation_count_; }
  // Another process that uses the driver, or holds an adapter. Neither is a leftover.
  void AddOtherUser() { ++other_users_; }
  void ClaimForOtherUser(PciAddress address) { other_claims_.push_back(address); }

 private:
  class Request;
  struct Mapping {
    u64 physical;
    u64 length;
    bool registers = true;
  };

  void CheckLayout(unsigned long group, const RequestLayout& layout, const Request& request) const;
  bool ServeSystem(const Request& request);
  bool ServeConfiguration(const Request& request);
  bool ServeDevice(const Request& request);
  void MapRegisters(const Request& request);
  void UnmapRegisters(const Request& request);
  void AllocateMemory(const Request& request);
  void AccessExpressByte(const Request& request);
  void MarkInUse(const Request& request);
  void RequestRegions(const Request& request);
  // A test reaches one mapping many times in a row; its row stays valid until a mapping goes.
  u64 PhysicalOf(u64 kernel_address, int width) const {
    const auto* row = last_register_mapping_;
    if (checks_as_before_ || row == nullptr || kernel_address < row->first ||
        kernel_address - row->first + width > row->second.length) {
      row = FindMapping(kernel_address, width);
    }
    return row->second.physical + (kernel_address - row->first);
  }
  const std::pair<const u64, Mapping>* FindMapping(u64 kernel_address, int width) const;
  std::span<u8> KernelMemory(u64 kernel_address, u64 length);
  PciFunction* FunctionAt(const Request& request, size_t offset) const;
  bool IsClaimed(PciAddress address) const;

  PciBus& bus_;
  HostMemory& memory_;
  std::string version_ = "1.1.1.0";
  bool grants_regions_ = true;
  bool memory_above_4gib_ = false;
  bool checks_as_before_ = false;
  u64 allocation_count_ = 0;
  u64 first_failing_allocation_ = 0;
  u64 failing_allocations_ = 0;
  u32 users_ = 0;
  u32 other_users_ = 0;
  std::vector<PciAddress> claims_;
  std::vector<PciAddress> other_claims_;
  std::vector<PciAddress> regions_;
  std::map<u64, Mapping> kernel_mappings_;                                        // by kernel address
  mutable const std::pair<const u64, Mapping>* last_register_mapping_ = nullptr;  // in kernel_mappings_
  std::map<u64, Mapping> process_mappings_;                                       // by process address
  u64 next_kernel_mapping_ = 0xFFFFC90000000000;
};

}  // namespace sim

// The driver's services: ports, registers, mappings, delays and DMA memory.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>

#include "sim/driver/driver.h"
#include "sim/driver/requests.h"
#include "sim/hardware/clock.h"

namespace sim {
namespace {

// A DMA block's kernel address is its bus address plus this. No process can follow one.
constexpr u64 kKernelMemoryBase = 0xFFFF888000000000;
constexpr u64 kPageSize = 4096;
constexpr auto kIo = PciBus::Space::kIo;
constexpr auto kMemory = PciBus::Space::kMemory;

// The row of a mapping table that covers `width` bytes at the address.
template <typename Table>
const typename Table::value_type* Covering(const Table& table, u64 address, u64 width) {
  auto row = table.upper_bound(address);
  if (row == table.begin()) return nullptr;
  --row;
  return address - row->first + width <= row->second.length ? &*row : nullptr;
}

u64 WholePages(u64 length) { return (length + kPageSize - 1) / kPageSize * kPageSize; }

}  // namespace

bool Driver::ServeSystem(const Request& request) {
  const u64 function = request.function();
  switch (function) {
    case kReadPort8:
    case kReadPort16:
    case kReadPort32: {
      const int width = 1 << (function - kReadPort8);
      request.SetValue(field::kResult, width, bus_.Read(kIo, request.Get<u16>(field::kReadPort), width));
      return true;
    }
    case kWritePort8:
    case kWritePort32: {
      const int width = 1 << (function - kWritePort8);
      bus_.Write(kIo, request.Get<u16>(field::kWritePort), width, request.GetValue(field::kPortValue, width));
      return true;
    }
    case kReadRegister8:
    case kReadRegister16:
    case kReadRegister32: {
      const int width = 1 << (function - kReadRegister8);
      const u64 physical = PhysicalOf(request.Get<u64>(field::kAddress), width);
      request.SetValue(field::kResult, width, bus_.Read(kMemory, physical, width));
      return true;
    }
    case kWriteRegister8:
    case kWriteRegister16:
    case kWriteRegister32: {
      const int width = 1 << (function - kWriteRegister8);
      const u64 physical = PhysicalOf(request.Get<u64>(field::kAddress), width);
      bus_.Write(kMemory, physical, width, request.GetValue(field::kRegisterValue, width));
      return true;
    }
    case kMapAddress:
      MapRegisters(request);
      return true;
    case kUnmapAddress:
      UnmapRegisters(request);
      return true;
    case kDelay:
      Wait(request.Get<u32>(field::kData));
      return true;
    case kAllocateMemory:
      AllocateMemory(request);
      return true;
    case kFreeMemory:
      memory_.Free(request.Get<u64>(field::kData) - kKernelMemoryBase);
      return true;
    case kFillMemory: {
      const auto bytes =
          KernelMemory(request.Get<u64>(field::kDestination), request.Get<u64>(field::kLength));
      std::fill(bytes.begin(), bytes.end(), request.Get<u8>(field::kData));
      return true;
    }
    case kCopyToProcess: {
      const auto bytes = KernelMemory(request.Get<u64>(field::kSource), request.Get<u64>(field::kLength));
      std::copy(bytes.begin(), bytes.end(), request.Get<u8*>(field::kDestination));
      return true;
    }
    case kCopyFromProcess: {
      const auto bytes =
          KernelMemory(request.Get<u64>(field::kDestination), request.Get<u64>(field::kLength));
      std::copy_n(request.Get<const u8*>(field::kSource), bytes.size(), bytes.begin());
      return true;
    }
    default:
      return false;
  }
}

const std::pair<const u64, Driver::Mapping>* Driver::FindMapping(u64 kernel_address, int width) const {
  const auto* row = Covering(kernel_mappings_, kernel_address, width);
  if (row == nullptr) MachineCheck("register access at %#" PRIx64 ", which is not mapped", kernel_address);
  last_register_mapping_ = row;
  return row;
}

// Like the kernel, this maps whole pages. An unmapped page follows them.
void Driver::MapRegisters(const Request& request) {
  const u64 physical = request.Get<u64>(field::kPhysical);
  const u32 length = request.Get<u32>(field::kMapLength);
  if (physical == 0 || length == 0) return;

  const u64 offset = physical % kPageSize;
  const u64 address = next_kernel_mapping_ + offset;
  next_kernel_mapping_ += WholePages(offset + length) + kPageSize;
  const u64 mapped = WholePages(offset + length) - offset;
  kernel_mappings_[address] = {physical, mapped};
  request.Set<u64>(field::kAddress, address);
  request.Set<u32>(field::kMapLength, static_cast<u32>(mapped));  // the bytes mapped from `physical` on
  request.Set<u32>(field::kResult, 0);
}

void Driver::UnmapRegisters(const Request& request) {
  last_register_mapping_ = nullptr;
  if (kernel_mappings_.erase(request.Get<u64>(field::kAddress)) != 0) request.Set<u32>(field::kResult, 0);
}

void Driver::FailAllocations(u64 skip, u64 count) {
  first_failing_allocation_ = allocation_count_ + skip;
  failing_allocations_ = count;
}

void Driver::AllocateMemory(const Request& request) {
  if (allocation_count_++ - first_failing_allocation_ < failing_allocations_) return;
  const u64 address = memory_.Allocate(request.Get<u32>(field::kAllocationSize),
                                       request.Get<u32>(field::kAlignment), memory_above_4gib_);
  if (address == 0) return;
  request.Set<u64>(field::kResult, kKernelMemoryBase + address);
  request.Set<u64>(field::kPhysical, address);
}

std::span<u8> Driver::KernelMemory(u64 kernel_address, u64 length) {
  return memory_.At(kernel_address - kKernelMemoryBase, length);
}

// Registers are mapped without access, so that every load and store traps (see register_trap.h).
void* Driver::MapPhysical(u64 physical, size_t length) {
  const bool registers = !memory_.Holds(physical);
  void* address = registers ? mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                            : memory_.Map(physical, length);
  if (address != MAP_FAILED) {
    process_mappings_[reinterpret_cast<u64>(address)] = {physical, WholePages(length), registers};
  }
  return address;
}

void Driver::NoteUnmapped(const void* address) { process_mappings_.erase(reinterpret_cast<u64>(address)); }

std::optional<u64> Driver::RegisterAt(const void* address) const {
  const u64 number = reinterpret_cast<u64>(address);
  const auto* row = Covering(process_mappings_, number, 1);
  if (row == nullptr || !row->second.registers) return std::nullopt;
  return row->second.physical + (number - row->first);
}

}  // namespace sim

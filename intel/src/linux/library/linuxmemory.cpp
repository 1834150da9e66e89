// Registers, mappings and DMA memory, each either in direct mode or through the driver.
#include "intel/src/linux/library/linuxmemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "intel/src/naldebug.h"
#include "intel/src/nalioctllib.h"
#include "intel/src/nalos.h"
#include "intel/src/nalstatus.h"

namespace {

constexpr u32 kLargestDmaBlock = 0x20000;

// What direct mode has handed out, by its process address.
template <typename Row>
class AddressTable {
 public:
  bool IsFull() const { return count_ == rows_.size(); }
  void Add(const Row& row) { rows_[count_++] = row; }
  Row* Find(u64 address) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (rows_[i].Address == address) return &rows_[i];
    }
    return nullptr;
  }
  void Remove(Row* row) { *row = rows_[--count_]; }
  void Clear() { count_ = 0; }

 private:
  std::array<Row, 50000> rows_;
  std::size_t count_;
};

struct DirectMapping {
  u64 Address;
  void* PageStart;
  std::size_t MappedLength;
};

struct DirectDmaBlock {
  u64 Address;
  u64 KernelAddress;
};

AddressTable<DirectMapping> Global_LinuxMemoryMapTable;
AddressTable<DirectDmaBlock> Global_LinuxNonPagedMemoryTable;

// /dev/mem; -1 while it is not open.
int Global_DevMemFilePtr = -1;

// Opens /dev/mem if direct mode is wanted and it is not open yet. True when it is open and wanted.
bool OpenDevMemIfWanted() {
  if (Global_DevMemFilePtr != -1) return Global_TryMapUserSpace != 0;
  if (Global_TryMapUserSpace == 0) return false;
  Global_DevMemFilePtr = open("/dev/mem", O_RDWR | O_CLOEXEC);
  if (Global_DevMemFilePtr == -1) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "Error opening /dev/mem, errno=%d \n", errno);
    return false;
  }
  return true;
}

void* Pointer(u64 address) { return reinterpret_cast<void*>(address); }

// A register must see exactly one access of exactly its width.
template <typename T>
[[gnu::noinline]] T Load(u64 address) {
  return *static_cast<volatile T*>(Pointer(address));
}

template <typename T>
[[gnu::noinline]] u8 Store(u64 address, T value) {
  *static_cast<volatile T*>(Pointer(address)) = value;
  return 0;
}

NAL_STATUS MapDirectly(u64* virtualAddress, u64 physicalAddress, u32 length) {
  const auto pageSize = static_cast<u32>(sysconf(_SC_PAGESIZE));
  NalMaskedDebugPrint(NAL_DBG_DIRECT_MAPPING, "MMAP The page size is %d\n", pageSize);
  if (Global_LinuxMemoryMapTable.IsFull()) return AddressNotMapped();

  const u64 offset = physicalAddress % pageSize;
  void* start = mmap(nullptr, length + offset, PROT_READ | PROT_WRITE, MAP_SHARED, Global_DevMemFilePtr,
                     static_cast<off_t>(physicalAddress - offset));
  if (start == MAP_FAILED) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "MMAP failure, errno=%d\n", errno);
    return AddressNotMapped();
  }
  *virtualAddress = reinterpret_cast<u64>(start) + offset;
  Global_LinuxMemoryMapTable.Add({*virtualAddress, start, length + offset});
  return NAL_SUCCESS;
}

NAL_STATUS UnmapDirectly(u64 virtualAddress) {
  DirectMapping* mapping = Global_LinuxMemoryMapTable.Find(virtualAddress);
  if (mapping == nullptr) return NAL_INVALID_PARAMETER;
  if (munmap(mapping->PageStart, mapping->MappedLength) != 0) return MemoryMappingFailed();
  Global_LinuxMemoryMapTable.Remove(mapping);
  return NAL_SUCCESS;
}

}  // namespace

u8 Global_TryMapUserSpace = 0;
u8 Global_CanMapUserSpace = 0;

void _NalStartMemoryServices(bool directModeWanted) {
  _NalStopMemoryServices();
  Global_LinuxMemoryMapTable.Clear();
  Global_LinuxNonPagedMemoryTable.Clear();
  Global_TryMapUserSpace = directModeWanted ? 1 : 0;
  Global_CanMapUserSpace = OpenDevMemIfWanted() ? 1 : 0;
}

void _NalStopMemoryServices() {
  Global_CanMapUserSpace = 0;
  if (Global_DevMemFilePtr != -1) close(std::exchange(Global_DevMemFilePtr, -1));
}

// The mode chosen at the start, not a new attempt to open /dev/mem: a mode that changed on the way
// would leave addresses of the other mode in the callers' hands.
bool NalCanMapMemoryToUserSpace() { return Global_CanMapUserSpace != 0; }

u8 NalReadRegister8(u64 address) {
  return NalCanMapMemoryToUserSpace() ? Load<u8>(address) : NalReadRegister8Ioctl(address);
}

u16 NalReadRegister16(u64 address) {
  return NalCanMapMemoryToUserSpace() ? Load<u16>(address) : NalReadRegister16Ioctl(address);
}

u32 NalReadRegister32(u64 address) {
  return NalCanMapMemoryToUserSpace() ? Load<u32>(address) : NalReadRegister32Ioctl(address);
}

u8 NalWriteRegister8(u64 address, u8 value) {
  return NalCanMapMemoryToUserSpace() ? Store(address, value) : NalWriteRegister8Ioctl(address, value);
}

u8 NalWriteRegister16(u64 address, u16 value) {
  return NalCanMapMemoryToUserSpace() ? Store(address, value) : NalWriteRegister16Ioctl(address, value);
}

u8 NalWriteRegister32(u64 address, u32 value) {
  return NalCanMapMemoryToUserSpace() ? Store(address, value) : NalWriteRegister32Ioctl(address, value);
}

NAL_STATUS NalMmapAddress(u64* virtualAddress, u64 physicalAddress, u32* length) {
  if (virtualAddress == nullptr || length == nullptr) return NAL_INVALID_PARAMETER;
  return NalCanMapMemoryToUserSpace() ? MapDirectly(virtualAddress, physicalAddress, *length)
                                      : NalMmapAddressIoctl(virtualAddress, physicalAddress, length);
}

NAL_STATUS NalUnmapAddress(u64 virtualAddress, u64 physicalAddress, u32 length) {
  return NalCanMapMemoryToUserSpace() ? UnmapDirectly(virtualAddress)
                                      : NalUnmapAddressIoctl(virtualAddress, physicalAddress, length);
}

u64 _NalAllocateMemoryNonPaged(u32 size, u32 alignment, u64* physicalAddress, const char*, u32) {
  if (size > kLargestDmaBlock) return 0;
  if (!NalCanMapMemoryToUserSpace()) return _NalAllocateMemoryNonPagedIoctl(size, alignment, physicalAddress);
  if (Global_LinuxNonPagedMemoryTable.IsFull()) return 0;

  u64 physical = 0;
  DirectDmaBlock block{.KernelAddress = _NalAllocateMemoryNonPagedIoctl(size, alignment, &physical)};
  if (block.KernelAddress == 0) return 0;
  if (MapDirectly(&block.Address, physical, size) != NAL_SUCCESS) {
    _NalFreeMemoryNonPagedIoctl(block.KernelAddress);
    return 0;
  }
  Global_LinuxNonPagedMemoryTable.Add(block);
  if (physicalAddress != nullptr) *physicalAddress = physical;
  return block.Address;
}

void _NalFreeMemoryNonPaged(u64 address, const char*, u32) {
  if (address == 0) return;
  if (!NalCanMapMemoryToUserSpace()) {
    _NalFreeMemoryNonPagedIoctl(address);
  } else if (DirectDmaBlock* block = Global_LinuxNonPagedMemoryTable.Find(address)) {
    UnmapDirectly(address);
    _NalFreeMemoryNonPagedIoctl(block->KernelAddress);
    Global_LinuxNonPagedMemoryTable.Remove(block);
  }
}

u64 _NalAllocateMemoryNonPagedOs(NAL_ADAPTER_HANDLE, u32 size, u32 alignment, u64* physicalAddress) {
  return _NalAllocateMemoryNonPaged(size, alignment, physicalAddress);
}

void _NalFreeMemoryNonPagedOs(NAL_ADAPTER_HANDLE, u64 address) { _NalFreeMemoryNonPaged(address); }

void NalKMemset(u64 address, u32 value, u64 length) {
  if (NalCanMapMemoryToUserSpace()) {
    std::memset(Pointer(address), static_cast<u8>(value), length);
  } else {
    NalKMemsetIoctl(address, value, length);
  }
}

void NalKtoUMemcpy(void* destination, u64 source, u64 length) {
  if (NalCanMapMemoryToUserSpace()) {
    std::memcpy(destination, Pointer(source), length);
  } else {
    NalKtoUMemcpyIoctl(destination, source, length);
  }
}

void NalUtoKMemcpy(u64 destination, const void* source, u64 length) {
  if (NalCanMapMemoryToUserSpace()) {
    std::memcpy(Pointer(destination), source, length);
  } else {
    NalUtoKMemcpyIoctl(destination, source, length);
  }
}

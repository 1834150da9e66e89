// An open 10/100 adapter: its state, its life cycle and its registers. Where the headers of this
// module say nothing of an operation, its contract is that of the entry point in nalapi.h.
#pragma once

#include "intel/adapters/module1/i8255x_blocks.h"
#include "intel/adapters/module1/i8255x_regs.h"
#include "intel/src/nal.h"

// Our side of a command block and of a receive descriptor. Each kind forms a circle. A record owns its
// DMA block, which the host reaches at BlockAddress() and the controller at PhysicalAddress().
struct NAL_I8255X_CB_RECORD {
  static constexpr std::size_t kStagingBufferSize = 2048;

  NalDmaBlock Block;
  u32 ByteCount;                        // of the frame in the block; 0 for other commands
  std::unique_ptr<u8[]> StagingBuffer;  // host room beside the block; no operation uses it
  NAL_I8255X_CB_RECORD *Next, *Previous;

  u64 BlockAddress() const { return Block.Address(); }
  u64 PhysicalAddress() const { return Block.PhysicalAddress(); }
};

struct NAL_I8255X_RFD_RECORD {
  NalDmaBlock Block;
  NAL_I8255X_RFD_RECORD *Next, *Previous;

  u64 BlockAddress() const { return Block.Address(); }
  u64 PhysicalAddress() const { return Block.PhysicalAddress(); }
};

// The first 16 are the totals of the controller's own counters.
using NAL_I8255X_STATISTICS = std::array<u64, 23>;

struct NAL_I8255X_ADAPTER_STRUCTURE {
  NAL_I8255X_STATISTICS Statistics;
  NalDmaBlock StatisticsArea;
  std::unique_ptr<NAL_I8255X_RFD_RECORD[]> RxRing;
  NAL_I8255X_RFD_RECORD* RxToProcess;  // null without a ring, as are the next two pointers
  std::unique_ptr<NAL_I8255X_CB_RECORD[]> CbRing;
  NAL_I8255X_CB_RECORD* CbToCleanUp;  // the oldest that has not been reclaimed
  NAL_I8255X_CB_RECORD* CbToSend;
  u16 FlowControlPauseTime;
  bool AdapterStarted;
  bool ReceiveUnitStarted;
  bool CommandUnitStarted;
  u16 EepromSize;  // in words; 0 unless it was measured at opening
  bool HardwareResetDone;
  i8255x::ConfigMap ConfigByteMap;  // reaches the controller with the next configure block
  u32 CurrentLoopbackMode;
};

bool NalIsPro100Device(const PCI_DEVICE* header);
NAL_STATUS _NalI8255xInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location);
// Whether the PHY gives the adapter a MAC type of its own; false while the PHY cannot be read.
bool _NalI8255IsEkron(NAL_ADAPTER_HANDLE adapter, NAL_MAC_TYPE* type);

// Starts the command unit and gives the controller its address and configuration. The adapter
// counts as started even when that fails.
NAL_STATUS NalI8255xStartAdapter(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalI8255xStopAdapter(NAL_ADAPTER_HANDLE adapter);
// Stops, resets and starts; 0 whatever those steps met.
NAL_STATUS NalI8255xResetAdapter(NAL_ADAPTER_HANDLE adapter);
// Resets the PHY and the controller, and masks the interrupts.
void NalI8255xHardwareReset(NAL_ADAPTER_HANDLE adapter);

// Finds the flash's address; FlashDoesNotExist when there is none. May turn the expansion ROM on.
NAL_STATUS _NalI8255xDetectFlash(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device);
NAL_STATUS _NalI8255xMapAndIdFlash(NAL_ADAPTER_HANDLE adapter);
// Turns the expansion ROM off again if the detection turned it on.
void _NalI8255xRestoreExpansionRom(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalI8255xEnableFlashWrite(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalI8255xDisableFlashWrite(NAL_ADAPTER_HANDLE adapter);

namespace i8255x {

// The MAC types that _NalI8255IsEkron gives.
inline constexpr NAL_MAC_TYPE kMacEkron = 0x1000E;
inline constexpr NAL_MAC_TYPE kMacEkronCableTest1 = 0x1000F;
inline constexpr NAL_MAC_TYPE kMacEkronCableTest2 = 0x10010;

// Places in NAL_I8255X_STATISTICS.
namespace statistic {
inline constexpr u32 kGoodFramesTransmitted = 0;
inline constexpr u32 kHardwareFailures[] = {10, 11};
inline constexpr u32 kBytesTransmitted = 21;
inline constexpr u32 kBytesReceived = 22;
}  // namespace statistic

inline NAL_I8255X_ADAPTER_STRUCTURE& Family(NAL_ADAPTER_HANDLE adapter) {
  return *static_cast<NAL_I8255X_ADAPTER_STRUCTURE*>(adapter->FamilyBlock);
}

template <typename Width>
Width Read(NAL_ADAPTER_HANDLE adapter, Csr<Width> csr) {
  Width value = 0;
  if constexpr (sizeof(Width) == 1) NalReadMacRegister8(adapter, csr.offset, &value);
  if constexpr (sizeof(Width) == 2) NalReadMacRegister16(adapter, csr.offset, &value);
  if constexpr (sizeof(Width) == 4) NalReadMacRegister32(adapter, csr.offset, &value);
  return value;
}
inline void Write(NAL_ADAPTER_HANDLE adapter, Csr<u8> csr, u8 value) {
  NalWriteMacRegister8(adapter, csr.offset, value);
}
inline void Write(NAL_ADAPTER_HANDLE adapter, Csr<u32> csr, u32 value) {
  NalWriteMacRegister32(adapter, csr.offset, value);
}
inline void Modify(NAL_ADAPTER_HANDLE adapter, Csr<u8> csr, u8 clear, u8 set) {
  Write(adapter, csr, (Read(adapter, csr) & ~clear) | set);
}

// Gives a reset to the PORT register and waits for it to take effect.
void PortReset(NAL_ADAPTER_HANDLE adapter, u32 reset);

// DMA memory that the controller's 32-bit addresses reach; empty when there is none.
NalDmaBlock AllocateDma(u32 size, u32 alignment);
inline u32 BusAddress(const NalDmaBlock& block) { return NalLow32(block.PhysicalAddress()); }

}  // namespace i8255x

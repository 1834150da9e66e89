// The PHY of a 10/100 adapter: where it is, and access to its registers.
#include <bit>

#include "intel/adapters/module1/i8255x_link.h"

using namespace i8255x;

namespace {

// The fibre board, as subsystem vendor ID << 16 | subsystem ID. The default matches no board.
#ifdef LANPROBE_FIBER_100_BOARD
constexpr s64 kFiberBoard = LANPROBE_FIBER_100_BOARD;
#else
constexpr s64 kFiberBoard = -1;
#endif

constexpr u32 kFiberPhyAddress = 0;
constexpr u32 kCopperPhyAddress = 1;
constexpr u8 kFirstRevisionWithMdiX = 15;

u16 _NalI8255xMdioCtrl(NAL_ADAPTER_HANDLE adapter, u32 phyAddress, MdiOperation operation, u32 number,
                       u16 data) {
  Write(adapter, csr::kMdiControl,
        data | number << kMdiRegisterShift | phyAddress << kMdiAddressShift | static_cast<u32>(operation));
  u32 control = 0;
  const bool ready = NalWaitAndPoll(100, Microseconds{20}, [&] {
    control = Read(adapter, csr::kMdiControl);
    return control & kMdiReady;
  });
  if (!ready) NalMaskedDebugPrint(NAL_DBG_ERROR, "_NalI8255xMdioCtrl: PHY operation timed out!!!\n");
  return static_cast<u16>(control);
}

// The two identifier registers as one little-endian dword, which has the halves of the ID swapped.
u32 _NalI8255xGetPhyId(NAL_ADAPTER_HANDLE adapter) {
  const u32 first = ReadPhy(adapter, phy::kIdHigh);
  return u32{ReadPhy(adapter, phy::kIdLow)} << 16 | first;
}

}  // namespace

u32 i8255x::PhyId(NAL_ADAPTER_HANDLE adapter) { return std::rotl(_NalI8255xGetPhyId(adapter), 16); }

u16 i8255x::ReadPhy(NAL_ADAPTER_HANDLE adapter, u32 number) {
  return _NalI8255xMdioCtrl(adapter, _NalI8255xGetPhyAddress(adapter), MdiOperation::kRead, number, 0);
}

void i8255x::WritePhy(NAL_ADAPTER_HANDLE adapter, u32 number, u16 value) {
  _NalI8255xMdioCtrl(adapter, _NalI8255xGetPhyAddress(adapter), MdiOperation::kWrite, number, value);
}

void i8255x::ModifyPhy(NAL_ADAPTER_HANDLE adapter, u32 number, u16 clear, u16 set) {
  WritePhy(adapter, number, (ReadPhy(adapter, number) & ~clear) | set);
}

u16 i8255x::CurrentPhyStatus(NAL_ADAPTER_HANDLE adapter) {
  ReadPhy(adapter, phy::kStatus);
  return ReadPhy(adapter, phy::kStatus);
}

u32 _NalI8255xGetMediaType(NAL_ADAPTER_HANDLE adapter) {
  const s64 board = s64{adapter->SubsystemVendorId} << 16 | adapter->SubsystemId;
  return board == kFiberBoard ? NAL_MEDIA_FIBER : NAL_MEDIA_COPPER;
}

u32 _NalI8255xGetPhyAddress(NAL_ADAPTER_HANDLE adapter) {
  return NalGetMediaType(adapter) == NAL_MEDIA_FIBER ? kFiberPhyAddress : kCopperPhyAddress;
}

NAL_STATUS NalI8255xReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 number, u16* value) {
  if (!_NalIsHandleValidFunc(adapter) || number >= phy::kRegisters || value == nullptr)
    return NAL_INVALID_PARAMETER;
  *value = ReadPhy(adapter, number);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 number, u16 value) {
  if (!_NalIsHandleValidFunc(adapter) || number >= phy::kRegisters) return NAL_INVALID_PARAMETER;
  WritePhy(adapter, number, value);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xGetPhyId(NAL_ADAPTER_HANDLE adapter, u32* id) {
  if (!_NalIsHandleValidFunc(adapter) || id == nullptr) return NAL_INVALID_PARAMETER;
  *id = PhyId(adapter);
  return NAL_SUCCESS;
}

void _NalI82555InitMdiX(NAL_ADAPTER_HANDLE adapter) {
  u16 options = 0;
  if (adapter->RevisionId < kFirstRevisionWithMdiX) return;
  if (NalReadEeprom16(adapter, eeprom::kOptionsWord, &options) != NAL_SUCCESS) return;
  ModifyPhy(adapter, phy::kMdiXControl, phy::kMdiXEnable,
            options & eeprom::kMdiXEnabled ? phy::kMdiXEnable : 0);
}

// MAC and PHY register access of a gigabit adapter.
#include "intel/adapters/module0/i8254x_registers.h"

#include <cstring>
#include <optional>

#include "intel/adapters/module0/i8254x_i.h"

using namespace e1000;
using namespace i8254x;

namespace {

// The 82542 and 82543 have nothing between their VLAN table and their packet buffer.
constexpr u32 kOldRegistersEnd = 0x5800;

std::optional<u64> RegisterAddress(NAL_ADAPTER_HANDLE adapter, u32 offset) {
  offset = _NalI82542TranslateMacRegister(adapter, offset);
  const bool inGap = offset >= kOldRegistersEnd && offset < reg::PB_WINDOW;
  if (offset > kRegisterSetBytes - sizeof(u32) || (inGap && adapter->MacType < NAL_MAC_82544)) return {};
  return adapter->RegisterSet + offset;
}

NAL_STATUS SelectIoRegister(NAL_ADAPTER_HANDLE adapter, u32 offset) {
  if (adapter->IoBase == 0) return IoFailure();
  if (offset >= kRegisterSetBytes) return InvalidMacRegister();
  NalWritePort32(adapter->IoBase, offset);
  return NAL_SUCCESS;
}

void PreparePhyAccess(NAL_ADAPTER_HANDLE adapter) {
  // On the oldest controllers a software pin keeps the PHY out of reset.
  if (adapter->MacType < NAL_MAC_82544) {
    NalSetMacRegisterBits(adapter, reg::CTRL_EXT, ctrl_ext::kPinDirectionsMask | ctrl_ext::kSoftwarePin4);
  }
  _NalI8254xDetectPhy(adapter);
}

bool IsWakeupPage(NAL_ADAPTER_HANDLE adapter, u32 page) {
  return Hw(adapter)->phy.type == e1000_phy_bm && (page == bm::kWakeupPage || page == bm::kHostWakeupPage);
}

s32 WriteMdic(e1000_hw* hw, std::initializer_list<PhyWrite> script) {
  for (const PhyWrite& write : script) {
    if (const s32 error = e1000_write_phy_reg_mdic(hw, write.offset, write.value)) return error;
  }
  return E1000_SUCCESS;
}

s32 _NalI8254xAccessPhyWakeupRegMemory(NAL_ADAPTER_HANDLE adapter, u32 offset, u16* value, bool read,
                                       bool hostPage) {
  constexpr PhyWrite kSelectPortControl{igp::PAGE_SELECT, Paged(bm::kPortControlPage, 0)};
  e1000_hw* hw = Hw(adapter);
  if (const s32 error = e1000_acquire_phy(hw)) return error;
  ScopeGuard release([&] { e1000_release_phy(hw); });
  hw->phy.addr = 1;

  u16 saved = 0;
  if (const s32 error = WriteMdic(hw, {kSelectPortControl})) return error;
  if (const s32 error = e1000_read_phy_reg_mdic(hw, bm::WAKEUP_ENABLE, &saved)) return error;

  const u16 quiet = saved & ~(bm::kHostWakeup | Bit(5));
  const u16 page = Paged(hostPage ? bm::kHostWakeupPage : bm::kWakeupPage, 0);
  s32 error = WriteMdic(hw, {{bm::WAKEUP_ENABLE, quiet},
                             {bm::WAKEUP_ENABLE, static_cast<u16>(quiet | bm::kWakeupAccess)},
                             {igp::PAGE_SELECT, page},
                             {bm::WAKEUP_ADDRESS, static_cast<u16>(offset)}});
  if (error) return error;
  error = read ? e1000_read_phy_reg_mdic(hw, bm::WAKEUP_DATA, value)
               : e1000_write_phy_reg_mdic(hw, bm::WAKEUP_DATA, *value);
  return error ? error : WriteMdic(hw, {kSelectPortControl, {bm::WAKEUP_ENABLE, saved}});
}

}  // namespace

u32 _NalI82542TranslateMacRegister(NAL_ADAPTER_HANDLE adapter, u32 offset) {
  return adapter->MacType == NAL_MAC_82542 ? e1000_translate_register_82542(offset) : offset;
}

NAL_STATUS NalI8254xReadMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!value) return NAL_INVALID_PARAMETER;
  const std::optional<u64> address = RegisterAddress(adapter, offset);
  if (!address) return InvalidMacRegister();
  *value = NalReadRegister32(*address);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xWriteMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  const std::optional<u64> address = RegisterAddress(adapter, offset);
  if (!address) return InvalidMacRegister();
  NalWriteRegister32(*address, value);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xReadMacRegisterIo32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!value) return NAL_INVALID_PARAMETER;
  if (const NAL_STATUS status = SelectIoRegister(adapter, offset)) return status;
  *value = NalReadPort32(adapter->IoBase + kIoDataPort);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xWriteMacRegisterIo32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (const NAL_STATUS status = SelectIoRegister(adapter, offset)) return status;
  NalWritePort32(adapter->IoBase + kIoDataPort, value);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xGetPhyId(NAL_ADAPTER_HANDLE adapter, u32* id) {
  if (!_NalIsHandleValidFunc(adapter) || !id) return NAL_INVALID_PARAMETER;
  _NalI8254xDetectPhy(adapter);
  *id = Hw(adapter)->phy.id;
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 offset, u16* value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!value) return NAL_INVALID_PARAMETER;
  PreparePhyAccess(adapter);
  return e1000_read_phy_reg(Hw(adapter), offset, value) == E1000_SUCCESS ? NAL_SUCCESS : HardwareFailure();
}

NAL_STATUS NalI8254xWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  PreparePhyAccess(adapter);
  return e1000_write_phy_reg(Hw(adapter), offset, value) == E1000_SUCCESS ? NAL_SUCCESS : HardwareFailure();
}

NAL_STATUS _NaII8254xReadPhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 offset, u16* value) {
  if (!IsWakeupPage(adapter, page)) return _NalGenericReadPhyRegister16Ex(adapter, page, offset, value);
  return _NalI8254xAccessPhyWakeupRegMemory(adapter, offset, value, true, page == bm::kHostWakeupPage);
}

NAL_STATUS _NalI8254xWritePhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 offset, u16 value) {
  if (!IsWakeupPage(adapter, page)) return _NalGenericWritePhyRegister16Ex(adapter, page, offset, value);
  return _NalI8254xAccessPhyWakeupRegMemory(adapter, offset, &value, false, page == bm::kHostWakeupPage);
}

NAL_STATUS NalI8254xReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!address) return NAL_INVALID_PARAMETER;
  u8 station[NAL_MAC_ADDRESS_LENGTH];
  ReadReceiveAddress(adapter, 0, station);
  for (u8* copy : {address, Hw(adapter)->mac.addr, Hw(adapter)->mac.perm_addr}) {
    std::memcpy(copy, station, sizeof station);
  }
  return NAL_SUCCESS;
}

namespace i8254x {

u32 ReceiveAddressLow(NAL_ADAPTER_HANDLE adapter, u32 index) {
  constexpr u32 kInFirstArray = 16;
  if (index >= kInFirstArray) return reg::RA2 + 8 * (index - kInFirstArray);
  return _NalI82542TranslateMacRegister(adapter, reg::RA) + 8 * index;
}

u32 ReadReceiveAddress(NAL_ADAPTER_HANDLE adapter, u32 index, u8* address) {
  const u32 halves[] = {_NalReadMacReg(adapter, ReceiveAddressLow(adapter, index)),
                        _NalReadMacReg(adapter, ReceiveAddressHigh(adapter, index))};
  std::memcpy(address, halves, NAL_MAC_ADDRESS_LENGTH);
  return halves[1];
}

u16 ReadPhy(NAL_ADAPTER_HANDLE adapter, u32 offset) {
  u16 value = 0;
  return NalReadPhyRegister16(adapter, offset, &value) == NAL_SUCCESS ? value : 0;
}

void WritePhy(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 value) {
  NalWritePhyRegister16(adapter, offset, value);
}

void WritePhy(NAL_ADAPTER_HANDLE adapter, std::initializer_list<PhyWrite> script) {
  for (const PhyWrite& write : script) WritePhy(adapter, write.offset, write.value);
}

void ChangePhy(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 clear, u16 set) {
  u16 value = 0;
  if (NalReadPhyRegister16(adapter, offset, &value) != NAL_SUCCESS) return;
  WritePhy(adapter, offset, (value & ~clear) | set);
}

bool PhyHasLink(NAL_ADAPTER_HANDLE adapter) {
  ReadPhy(adapter, mii::STATUS);
  return ReadPhy(adapter, mii::STATUS) & mii::kLinkUp;
}

}  // namespace i8254x

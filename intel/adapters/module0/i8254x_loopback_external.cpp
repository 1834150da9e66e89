// Loopback through a plug. Below gigabit a forced speed is enough; at gigabit a PHY would cancel its
// own signal as echo, and each kind has an undocumented script that keeps it from doing so.
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_loopback.h"
#include "intel/adapters/module0/i8254x_registers.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u16 kGigabitMaster = mii::kManualMasterSlave | mii::kMaster | mii::kCan1000Full;

void ForceSpeed(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  WritePhy(adapter, mii::CONTROL, PhyControl(speed, mii::kReset));
  NalDelayMilliseconds(10);
  WritePhy(adapter, mii::CONTROL, PhyControl(speed));
  NalDelayMilliseconds(10);
  ForceMac(adapter, speed, ctrl::kSetLinkUp);
}

void RunIgpScript(NAL_ADAPTER_HANDLE adapter, std::initializer_list<PhyWrite> script) {
  WritePhy(adapter, mii::CONTROL, PhyControl(1000));
  NalDelayMilliseconds(10);
  WritePhy(
      adapter,
      {{mii::GIGABIT_CONTROL, kGigabitMaster}, {igp::PORT_CONTROL, 0x0C10}, {igp::PORT_CONTROL, 0x1C10}});
  WritePhy(adapter, script);
  NalDelayMilliseconds(50);
}

void _NalI8254xEnableAfeqExternalLoopback1000(NAL_ADAPTER_HANDLE adapter) {
  NalWriteMacRegister32(adapter, reg::CTRL, ctrl::kSetLinkUp);
  NalWriteMacRegister32(adapter, reg::RCTL, rctl::kEnable | kAcceptEverything | rctl::kLongPackets);
  NalWriteMacRegister32(adapter, reg::CTRL_EXT, 0x0DD0);
  RunIgpScript(adapter, {{0x1F37, 0x0076}, {0x1F33, 0x0001}, {0x1F33, 0x0000}});
}

void _NalI8254xEnableArbelExternalLoopback1000(NAL_ADAPTER_HANDLE adapter) {
  RunIgpScript(adapter,
               {{0x1F35, 0x0065}, {0x1837, 0x3F7C}, {0x1437, 0x3FDC}, {0x1237, 0x3F7C}, {0x1137, 0x3FDC}});
}

void LoopIgp3(NAL_ADAPTER_HANDLE adapter) {
  WritePhy(adapter, {{mii::CONTROL, PhyControl(1000)},
                     {mii::GIGABIT_CONTROL, kGigabitMaster | mii::kCan1000Half},
                     {igp::PORT_CONTROL, 0x1610},
                     {0x1F37, 0x3F1C}});
}

void Loop82578(NAL_ADAPTER_HANDLE adapter) {
  // Whole MDIC commands, which write two hidden registers at PHY address 2.
  constexpr u32 kCommands[] = {0x045D000B, 0x045E3C00, 0x045D0011, 0x045E7553};
  constexpr Milliseconds kSettle{100};
  ForceMac(adapter, 1000, ctrl::kSetLinkUp);
  kSettle.Wait();
  SetPhyBits(adapter, Paged(0, 11), 0x8000);
  SetPhyBits(adapter, Paged(0, 17), 0x0001);
  for (const u32 command : kCommands) {
    NalWriteMacRegister32(adapter, reg::MDIC, command);
    kSettle.Wait();
  }
  WritePhy(adapter, mii::CONTROL, PhyControl(1000, mii::kReset));
  kSettle.Wait();
  Force82578Link(adapter);
  ForceMac(adapter, 1000, ctrl::kSetLinkUp);
  kSettle.Wait();
}

// Whether a link comes of it is for the caller of the whole set-up to see.
void NegotiateGigabit(NAL_ADAPTER_HANDLE adapter) {
  NAL_LINK_SETTINGS settings{.AutoNegEnabled = true,
                             .AutoNegAdvertisedSpeedDuplex = NAL_SPEED_1000_FULL,
                             .AutoNegWaitToComplete = true};
  NalResetLink(adapter, &settings, nullptr);
}

void Loop82573(NAL_ADAPTER_HANDLE adapter) {
  constexpr PhyWrite kHiddenBits[] = {{7, 0x0008}, {16, 0x0002}, {18, 0x0001}};
  WritePhy(adapter, {{18, 0}, {mii::GIGABIT_CONTROL, kGigabitMaster | mii::kCan1000Half}});
  SetPhyBits(adapter, mii::CONTROL, mii::kReset);
  for (const PhyWrite& bits : kHiddenBits) {
    WritePhy(adapter, m88::PAGE_SELECT, bits.offset);
    SetPhyBits(adapter, m88::PAGE_DATA, bits.value);
  }
}

// False, and nothing written, for a PHY without a script.
bool LoopAtGigabit(NAL_ADAPTER_HANDLE adapter) {
  const e1000_phy_type phy = Hw(adapter)->phy.type;
  if (phy == e1000_phy_igp) {
    _NalI8254xEnableAfeqExternalLoopback1000(adapter);
  } else if (phy == e1000_phy_igp_2) {
    _NalI8254xEnableArbelExternalLoopback1000(adapter);
  } else if (phy == e1000_phy_82578) {
    Loop82578(adapter);
  } else if (phy == e1000_phy_82577 || phy == e1000_phy_82580) {
    NegotiateGigabit(adapter);
    SetPhyBits(adapter, Paged(0, 19), 0x0080);
    NalDelayMilliseconds(100);
  } else if (phy == e1000_phy_bm || phy == e1000_phy_gg82563 || adapter->MacType == NAL_MAC_82574) {
    SetPhyBits(adapter, Paged(6, 16), 0x0020);
    NegotiateGigabit(adapter);
    NalDelayMilliseconds(1000);
  } else if (phy == e1000_phy_igp_3) {
    LoopIgp3(adapter);
  } else if (adapter->MacType == NAL_MAC_82573) {
    Loop82573(adapter);
  } else {
    return false;
  }
  return true;
}

bool LoopAt(NAL_ADAPTER_HANDLE adapter, u32 speedDuplex) {
  switch (speedDuplex) {
    case NAL_SPEED_10_FULL:
    case NAL_SPEED_100_FULL:
      ForceSpeed(adapter, speedDuplex == NAL_SPEED_10_FULL ? 10 : 100);
      if (Hw(adapter)->phy.type == e1000_phy_82578) Force82578Link(adapter);
      return true;
    case NAL_SPEED_1000_FULL:
      return LoopAtGigabit(adapter);
    case NAL_SPEED_MAXIMUM:
      if (!LoopAtGigabit(adapter)) ForceSpeed(adapter, 100);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool _NalI8254xSetExternalLoopback(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS* settings) {
  const bool looped = LoopAt(adapter, settings->ForcedSpeedDuplex);
  if (looped) Family(adapter).LoopbackMode = NAL_LOOPBACK_MODE_EXTERNAL;
  if (adapter->MacType == NAL_MAC_PCH) WritePhy(adapter, Paged(770, 17), 0x9004);
  return looped;
}

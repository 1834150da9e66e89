// The register tables. A later row replaces an earlier one.
#include "sim/models/gigabit/register_map.h"

#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

using Row = RegisterFile::Row;

constexpr u32 kCtrlBits = ~ctrl::kReset;
constexpr u32 kCtrlExtBits = ~ctrl_ext::kReloadNvm;
constexpr u32 kAllPortsConfigured = 0xF << 18;
constexpr u32 kPhyResetPermitted = 1 << 6;
constexpr u32 kIndirectReady = 1U << 31;
constexpr u32 kPcsEnable = 1 << 3;
constexpr u32 kFlashIn128Kb = 1 << 8;

constexpr Row kEveryFamily[] = {
    {reg::kCtrl, kCtrlBits, ctrl::kFullDuplex | ctrl::kLinkReset | ctrl::kSpeed1000},
    {reg::kCtrlExt, kCtrlExtBits},
    {reg::kFcal, kAllBits},
    {reg::kFcah, 0xFFFF},
    {reg::kFct, 0xFFFF},
    {reg::kVet, 0xFFFF, 0x8100},
    {reg::kRctl, kAllBits},
    {reg::kFcttv, 0xFFFF},
    {reg::kTxcw, 0xC000FFFF},
    {reg::kTctl, kAllBits},
    {reg::kTipg, 0x3FFFFFFF},
    {reg::kLedctl, kAllBits, 0x07068302},
    {reg::kFcrtl, 0x8000FFF8},
    {reg::kFcrth, 0xFFF8},
    {reg::kRdtr, 0xFFFF},
    {reg::kTidv, 0xFFFF},
    {reg::kRxcsum, kAllBits},
    {reg::kMta, kAllBits, 0, 128},
    {reg::kRal, kAllBits, 0, 32},
    {reg::kVfta, kAllBits, 0, 128},
    {reg::kWuc, kAllBits},
    {reg::kManc, kAllBits},
};

// Rings begin on a page, and there is a second receive ring.
constexpr Row k82542[] = {
    {reg::kTqsal, 0xFFFFFFC0},
    {reg::kTqsah, kAllBits},
    {reg::RxQueue(0) + queue::kBase, 0xFFFFF000},
    {reg::RxQueue(1) + queue::kBase, 0xFFFFF000},
    {reg::TxQueue(0) + queue::kBase, 0xFFFFF000},
};

constexpr Row kExpress[] = {
    {reg::kSctl, 0xFFFF},    {reg::kTctlExt, kAllBits},    {reg::kEemngctl, 0, kAllPortsConfigured},
    {reg::kFlop, kAllBits},  {reg::kPbaEcc, kAllBits},     {reg::kErt, kAllBits},
    {reg::kRfctl, kAllBits}, {reg::kMrqc, kAllBits},       {reg::kGcr, kAllBits},
    {reg::kGcr2, kAllBits},  {reg::kFflt, kAllBits, 0, 8}, {reg::kHicr, 0xC2},
};

constexpr Row kChipset[] = {
    {reg::kFextnvm, kAllBits},
    {reg::kVet, 0},
    {reg::kTxcw, 0},
    {reg::kExtcnfSize, kAllBits},
    {reg::kPhyCtrl, kAllBits},
    {reg::kPbs, 0xFFFF},
    {reg::kKabgtxd, kAllBits},
    {reg::kMta + 4 * 32, 0, 0, 96},
    {reg::kVfta, 0, 0, 128},
    {reg::kFwsm, 0, kPhyResetPermitted},
    {reg::kCrcOffset, kAllBits},
};

constexpr Row k82575[] = {
    {reg::kSctl, 0xFFFF, kIndirectReady},
    {reg::kFcal, 0, 0x00C28001},
    {reg::kFcah, 0, 0x00000100},
    {reg::kFct, 0xFFFF, 0x00008808},
    {reg::kConnsw, kAllBits},
    {reg::kVet, kAllBits, 0x81008100},
    {reg::kPcsCfg, kAllBits, kPcsEnable},
    {reg::kPcsLctl, kAllBits},
    {reg::kRalFrom16, kAllBits, 0, 16},
    {reg::kVmolr, kAllBits, 0, 8},
    {reg::kAnalogControls, 0xFFFF, kIndirectReady, 3},
    {reg::kUta, kAllBits, 0, 128},
};

// Relative to a queue's block.
constexpr Row kRing[] = {
    {queue::kBase, 0xFFFFFFF0}, {queue::kBaseHigh, kAllBits}, {queue::kLength, 0x000FFF80},
    {queue::kHead, 0xFFFF},     {queue::kTail, 0xFFFF},
};

// Only the first queue is enabled after a reset.
void DefineQueue(RegisterFile& registers, Family family, u32 number) {
  const u32 receive = reg::RxQueue(number);
  const u32 transmit = reg::TxQueue(number);
  for (const u32 block : {receive, transmit}) {
    for (const Row& row : kRing) registers.Define({block + row.offset, row.writable});
    const bool enabled = family == Family::k82575 && number == 0;
    registers.Define({block + queue::kControl, kAllBits, BitsIf(enabled, queue::kControlEnable)});
  }
  if (family == Family::k82575) {
    registers.Define({receive + queue::kSrrctl, kAllBits});
    registers.Define({transmit + queue::kWriteBack, kAllBits, 0, 2});
  } else if (family >= Family::k82571) {
    registers.Define({transmit + queue::kTarc, kAllBits, BitsIf(number == 0, queue::kTarcEnable)});
  }
}

Row StatusRow(const Controller& controller, u32 function) {
  const u32 progress =
      BitsIf(controller.family == Family::kChipset, status::kLanInitDone | status::kPhyResetAsserted);
  const u32 bus = BitsIf(!controller.IsExpress(), status::kPci66MHz64Bit);
  return {reg::kStatus, progress, progress | bus | (function % 4) << status::kFunctionShift};
}

struct MovedBlock {
  u32 old_offset;
  u32 offset;
  u32 bytes;
};
constexpr MovedBlock kMovedSince82542[] = {
    {0x0040, reg::kRal, 0x80},       {0x0108, reg::kRdtr, 4},         {0x0110, reg::RxQueue(0), 0x1C},
    {0x0138, reg::RxQueue(1), 0x1C}, {0x0160, reg::kFcrth, 4},        {0x0168, reg::kFcrtl, 4},
    {0x0200, reg::kMta, 0x200},      {0x0420, reg::TxQueue(0), 0x24}, {0x0600, reg::kVfta, 0x200},
};

}  // namespace

RegisterFile MakeRegisters(const Device& device, u32 function) {
  const Controller& controller = device.controller;
  const Family family = controller.family;
  RegisterFile registers(reg::kBufferWindow);
  registers.Define(kEveryFamily);
  registers.Define(StatusRow(controller, function));
  const u32 queue_blocks = family == Family::k82542 ? 2 : controller.queues;
  for (u32 number = 0; number < queue_blocks; ++number) DefineQueue(registers, family, number);

  if (controller.IsExpress()) registers.Define(kExpress);
  if (family == Family::k82542) registers.Define(k82542);
  if (controller.Has(kOneWindow)) registers.Define({reg::kBarControl, 0, kFlashIn128Kb});
  if (family == Family::kChipset) registers.Define(kChipset);
  if (family == Family::k82575) {
    registers.Define(k82575);
    // These bits belong to the board's configuration, and a reset brings them back.
    registers.Define(
        {reg::kCtrlExt, kCtrlExtBits,
         BitsIf(device.media == Media::kFibre, ctrl_ext::kLinkModeSerdes) |
             BitsIf(device.media == Media::kSgmii, ctrl_ext::kLinkModeSgmii | ctrl_ext::kI2cEnable)});
  }
  return registers;
}

std::optional<u32> From82542Layout(u32 offset) {
  for (const MovedBlock& block : kMovedSince82542) {
    if (offset - block.old_offset < block.bytes) return block.offset + (offset - block.old_offset);
    if (offset - block.offset < block.bytes) return std::nullopt;
  }
  return offset;
}

}  // namespace sim::gigabit

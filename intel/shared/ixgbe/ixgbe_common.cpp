// Start, stop, reset, link status and flow control, as far as all generations agree on them.
#include "intel/shared/ixgbe/ixgbe_common.h"

#include "intel/shared/ixgbe/ixgbe_eeprom.h"
#include "intel/shared/ixgbe/ixgbe_filters.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"
#include "intel/shared/ixgbe/ixgbe_semaphore.h"

using namespace ixgbe;

namespace {

// Provides the default operations and the helpers from which the generations build their own.
// ixgbe_init_ops_generic puts the defaults into the tables, and a generation's init function then
// replaces what differs. Bringing a controller up means reset, then start: the reset quiets bus
// traffic before it touches the MAC, and the start clears filters and counters and sets up flow
// control. Several helpers call back through the tables, so these must be filled first. Link
// status reads also maintain the flow control state in hw->fc.
constexpr u32 kAbsent = 0;

// Counters that clear when read. Each step of a group reads one register of every column.
struct CounterGroup {
  // Register i of a column is at its first address plus i * stride. In the last group, 16 steps of
  // 0x40 take the column at 0x1030 up to 0x13F0.
  u32 count;
  u32 stride;
  // Unused places are zero-initialised, which is the value of kAbsent, so they are skipped.
  u32 columns[4];
  u32 columns_82598[4];  // when they differ
  bool later_only;
};

constexpr CounterGroup kCounterGroups[] = {
    {1, 0, {0x4000, 0x4004, 0x4008, 0x4010}},
    {8, 4, {0x3FA0}},
    {1, 0, {0x4034, 0x4038, 0x4040}},
    {1, 0, {0x3F60, 0x3F68, 0x41A4, 0x41A8}, {0x3F60, 0x3F68, 0xCF60, 0xCF68}},
    {8, 4, {0x3F00, 0x3F20, 0x4140, 0x4160}, {0x3F00, 0x3F20, 0xCF00, 0xCF20}},
    {8, 4, {0x3240}, {}, true},
    {10, 4, {0x405C}},
    {4, 4, {0x4088}},
    {8, 4, {0x3FC0}},
    {6, 4, {0x40A4}},
    {1, 0, {0xCF90}},
    {1, 0, {0x40C0, 0x40C4, 0x40D0, 0x40D4}},
    {8, 4, {0x40D8}},
    {16, 0x40, {0x1030, 0x1034, 0x6030, 0x6034}},
};

constexpr u32 kAnalogRegisterShift = 8;
constexpr u32 kAnalogRead = Bit(16);

void SendAnalogCommand(ixgbe_hw* hw, u32 window, u32 command) {
  Write(hw, window, command);
  // The command must have reached the analog block and been given time to act before the window is
  // read or written again.
  Flush(hw);
  NalDelayMicroseconds(10);
}

s32 CheckFlowControlSettings(ixgbe_hw* hw, u32 packet_buffer) {
  if (packet_buffer > 7) {
    IXGBE_TRACE("%s: Invalid packet buffer number [%d], expected range is 0-7\n", packet_buffer);
  } else if (hw->fc.low_water == 0 || hw->fc.high_water == 0 || hw->fc.pause_time == 0) {
    IXGBE_TRACE("%s: Invalid water mark configuration\n");
  } else if (hw->fc.strict_ieee && hw->fc.requested_mode == FlowControl::kRxPause) {
    IXGBE_TRACE("%s: ixgbe_fc_rx_pause not valid in strict IEEE mode\n");
  } else if (hw->fc.requested_mode > FlowControl::kDefault) {
    IXGBE_TRACE("%s: Flow control param set incorrectly\n");
    return kErrConfiguration;
  } else {
    return kSuccess;
  }
  return kErrInvalidLinkSettings;
}

// Receive-only pause cannot be advertised, so it asks for both directions.
u32 PauseBits(FlowControl mode, u32 symmetric, u32 asymmetric) {
  // Transmit-only sets just the asymmetric bit; full and receive-only both set the two bits and so
  // look the same to the partner.
  if (mode == FlowControl::kNone) return 0;
  return mode == FlowControl::kTxPause ? asymmetric : symmetric | asymmetric;
}

}  // namespace

s32 ixgbe_init_ops_generic(ixgbe_hw* hw) {
  // Reads a register below to choose the EEPROM access, so the registers must be reachable when
  // this is called.
  ixgbe_eeprom_operations& eeprom = hw->eeprom.ops;
  eeprom.init_params = ixgbe_init_eeprom_params_generic;
  // EERD works only on an EEPROM that the controller has recognised.
  eeprom.read =
      AnySet(hw, reg::EEC, eec::kPresent) ? ixgbe_read_eerd_generic : ixgbe_read_eeprom_bit_bang_generic;
  eeprom.write = ixgbe_write_eeprom_generic;
  eeprom.validate_checksum = ixgbe_validate_eeprom_checksum_generic;
  eeprom.update_checksum = ixgbe_update_eeprom_checksum_generic;
  eeprom.calc_checksum = ixgbe_calc_eeprom_checksum_generic;

  ixgbe_mac_operations& mac = hw->mac.ops;
  mac.init_hw = ixgbe_init_hw_generic;
  mac.start_hw = ixgbe_start_hw_generic;
  mac.clear_hw_cntrs = ixgbe_clear_hw_cntrs_generic;
  mac.get_mac_addr = ixgbe_get_mac_addr_generic;
  mac.stop_adapter = ixgbe_stop_adapter_generic;
  mac.set_lan_id = ixgbe_set_lan_id_multi_port_pcie;
  mac.enable_rx_dma = ixgbe_enable_rx_dma_generic;
  mac.acquire_swfw_sync = ixgbe_acquire_swfw_sync;
  mac.release_swfw_sync = ixgbe_release_swfw_sync;
  mac.set_rar = ixgbe_set_rar_generic;
  mac.init_rx_addrs = ixgbe_init_rx_addrs_generic;
  return kSuccess;
}

s32 ixgbe_init_hw_generic(ixgbe_hw* hw) {
  // A reset that reports an error, pending bus requests included, keeps the controller from being
  // started.
  if (const s32 error = ixgbe_reset_hw(hw)) return error;
  return ixgbe_start_hw(hw);
}

s32 ixgbe_start_hw_generic(ixgbe_hw* hw) {
  hw->phy.media_type = ixgbe_get_media_type(hw);
  PrepareStart(hw);
  // The result is dropped, so settings that ixgbe_setup_fc refuses do not stop the start.
  ixgbe_setup_fc(hw, 0);  // The adapter works without flow control.
  hw->adapter_stopped = false;
  return kSuccess;
}

s32 ixgbe_stop_adapter_generic(ixgbe_hw* hw) {
  // Set before the hardware is touched, so the state already reads as stopped while the units are
  // being shut down.
  hw->adapter_stopped = true;
  ClearBits(hw, reg::kRxControl, kUnitEnable);
  Flush(hw);
  NalDelayMilliseconds(2);
  // Interrupts are masked first and the pending causes read away afterwards; the other way round,
  // a new cause could still raise an interrupt in between.
  Write(hw, reg::kInterruptMaskClear, kAllBits);
  Read(hw, reg::EICR);
  // Transmit queues are stopped here, receive queues in ixgbe_disable_pcie_master. Both loops rely
  // on the queue limits of the init functions.
  for (u32 q = 0; q < hw->mac.max_tx_queues; ++q) {
    ClearBitsIfSet(hw, reg::TxQueue(q) + reg::kQueueControl, kQueueEnable);
  }
  ixgbe_disable_pcie_master(hw);  // A time-out is traced there; a stop has no way to fail.
  return kSuccess;
}

s32 ixgbe_disable_pcie_master(ixgbe_hw* hw) {
  for (u32 q = 0; q < hw->mac.max_rx_queues; ++q) {
    ClearBitsIfSet(hw, reg::RxQueue(q) + reg::kQueueControl, kQueueEnable);
  }
  SetBits(hw, reg::CTRL, ctrl::kMasterDisable);
  // Requests already under way may take a while to finish; the wait is about 80 ms at most (800
  // checks of 100 microseconds).
  if (NalPoll(800, Microseconds{100},
              [&] { return !AnySet(hw, reg::STATUS, status::kMasterRequestsPending); })) {
    return kSuccess;
  }
  IXGBE_TRACE("%s: PCI-E Master disable polling has failed.\n");
  return kErrMasterRequestsPending;
}

s32 ixgbe_clear_hw_cntrs_generic(ixgbe_hw* hw) {
  const bool is_82598 = hw->mac.type == MacType::k82598;
  for (const CounterGroup& group : kCounterGroups) {
    if (is_82598 && group.later_only) continue;
    // The 82598 has its own columns in some groups only; an absent first column means that it
    // shares the common ones.
    const auto& columns = is_82598 && group.columns_82598[0] != kAbsent ? group.columns_82598 : group.columns;
    for (u32 i = 0; i < group.count; ++i) {
      for (const u32 first : columns) {
        // Reading is what clears the counter, so the value is not needed.
        if (first != kAbsent) Read(hw, first + i * group.stride);
      }
    }
  }
  return kSuccess;
}

s32 ixgbe_enable_rx_dma_generic(ixgbe_hw* hw, u32 rxctrl) {
  Write(hw, reg::kRxControl, rxctrl);
  return kSuccess;
}

s32 ixgbe_check_mac_link_generic(ixgbe_hw* hw, u32* speed, bool* link_up, bool wait) {
  // The speed below is filled in for a link that is down too, and any field other than 10G or 1G
  // gives 100M. It counts only when `*link_up` is true.
  const u32 link = ReadLinkStatus(hw, wait);
  *link_up = link & links::kUp;
  const u32 speed_field = link & links::kSpeedMask;
  *speed = speed_field == links::kSpeedIs10G  ? kSpeed10G
           : speed_field == links::kSpeedIs1G ? kSpeed1G
                                              : kSpeed100M;
  return kSuccess;
}

s32 ixgbe_setup_fc(ixgbe_hw* hw, u32 packet_buffer) {
  constexpr u32 kPcsPause = Bit(7);
  constexpr u32 kPcsAsymmetricPause = Bit(8);
  constexpr u32 kClearedForStrictIeee = Bit(18);

  if (const s32 error = CheckFlowControlSettings(hw, packet_buffer)) return error;
  // A reference, so replacing kDefault by kFull is stored in hw->fc and later calls see kFull.
  FlowControl& mode = hw->fc.requested_mode;
  if (mode == FlowControl::kDefault) mode = FlowControl::kFull;

  // The pause bits go to two places: this register for the 1G side, and AUTOC below for backplane
  // autonegotiation.
  Modify(hw, reg::kPcsAdvertisement, kPcsPause | kPcsAsymmetricPause,
         PauseBits(mode, kPcsPause, kPcsAsymmetricPause));

  const u32 pcs = Read(hw, reg::PCS1GLCTL) & ~(hw->fc.strict_ieee ? kClearedForStrictIeee : 0);
  Write(hw, reg::PCS1GLCTL, pcs);
  IXGBE_TRACE("%s: Set up FC; PCS1GLCTL = 0x%08X\n", pcs);

  // The old pause bits are removed first, so a change from full to none really withdraws the
  // offer. The restart bit makes the link negotiate with the new ones.
  const u32 value = (Read(hw, reg::AUTOC) & ~(autoc::kPause | autoc::kAsymmetricPause)) |
                    PauseBits(mode, autoc::kPause, autoc::kAsymmetricPause) | autoc::kRestart;
  Write(hw, reg::AUTOC, value);
  IXGBE_TRACE("%s: Set up FC; IXGBE_AUTOC = 0x%08X\n", value);
  return kSuccess;
}

void ixgbe_set_lan_id_multi_port_pcie(ixgbe_hw* hw) {
  constexpr u32 kFunctionsSwapped = Bit(30);
  hw->bus.lan_id = (Read(hw, reg::STATUS) & status::kLanIdMask) >> status::kLanIdShift;
  hw->bus.func = hw->bus.lan_id;
  // With the ports swapped, port 0 is PCI function 1 and port 1 is function 0; lan_id itself stays
  // the same.
  if (AnySet(hw, reg::kFunctionSwap, kFunctionsSwapped)) hw->bus.func ^= 1;
}

u32 ixgbe_get_pcie_msix_count_generic(ixgbe_hw* hw) { return MsixCount(hw, 0x72, 64); }

namespace ixgbe {

s32 ResetMac(ixgbe_hw* hw) {
  // Bus traffic is stopped before the reset. If requests stay pending the reset is done all the
  // same, and that error is returned once it has completed; a reset that does not complete takes
  // precedence.
  const s32 result = ixgbe_disable_pcie_master(hw);
  SetBits(hw, reg::CTRL, ctrl::kReset);
  Flush(hw);
  if (NalWaitAndPoll(10, Microseconds{1}, [&] { return !AnySet(hw, reg::CTRL, ctrl::kReset); }))
    return result;
  IXGBE_TRACE("%s: Reset polling failed to complete.\n");
  return kErrResetIncomplete;
}

s32 ResetMacAndSettle(ixgbe_hw* hw) {
  const s32 result = ResetMac(hw);
  // These steps follow a failed reset too; the caller gets the error only after the settling time.
  SetBits(hw, reg::CTRL_EXT, ctrl_ext::kResetDone);
  NalDelayMilliseconds(50);
  return result;
}

void PrepareStart(ixgbe_hw* hw) {
  // Both calls go through the table without a test, so a generation that uses this must have
  // installed them.
  hw->mac.ops.clear_vfta(hw);
  hw->mac.ops.clear_hw_cntrs(hw);
  SetBits(hw, reg::CTRL_EXT, ctrl_ext::kNoSnoopDisable);
  Flush(hw);
}

void SetCompletionTimeoutInConfigSpace(ixgbe_hw* hw) {
  constexpr u32 kDeviceControl2 = 0xC8;
  constexpr u16 kTimeoutValue = 5;
  // The word is read first so that the other settings in it survive the write.
  WriteConfigWord(hw, kDeviceControl2, ReadConfigWord(hw, kDeviceControl2) | kTimeoutValue);
}

u32 MsixCount(ixgbe_hw* hw, u32 offset, u32 usual_count) {
  constexpr u16 kTableSizeMask = 0x7FF;
  // PCI stores the table size less one: a field of 63 means 64 vectors. The usual count serves
  // when the configuration space is not to be asked.
  return hw->mac.msix_vectors_from_pcie ? (ReadConfigWord(hw, offset) & kTableSizeMask) + 1 : usual_count;
}

u32 ReadLinkStatus(ixgbe_hw* hw, bool wait) {
  // Waits about 9 seconds at most (90 checks of 100 ms). The register is read again afterwards, so
  // the answer is the state at the end.
  if (wait) NalPoll(90, Milliseconds{100}, [&] { return AnySet(hw, reg::LINKS, links::kUp); });
  const u32 link = Read(hw, reg::LINKS);
  if (!(link & links::kUp)) {
    // What was negotiated ends with the link, so a stale pause mode is not kept for the next one.
    hw->fc.current_mode = FlowControl::kNone;
    hw->fc.fc_was_autonegged = false;
  }
  return link;
}

u32 OriginalAutoc(ixgbe_hw* hw) {
  // Before the first reset has saved a value, the register itself still holds the original one.
  return hw->mac.orig_link_settings_stored ? hw->mac.orig_autoc : Read(hw, reg::AUTOC);
}

bool RestartLink(ixgbe_hw* hw, u32 autoc_value, bool await_autoneg) {
  Write(hw, reg::AUTOC, autoc_value | autoc::kRestart);
  // Without `await_autoneg` the restart counts as complete at once; otherwise it has about 4.5
  // seconds. The settling time below applies in both cases.
  const bool complete = !await_autoneg || NalPoll(45, Milliseconds{100}, [&] {
    return AnySet(hw, reg::LINKS, links::kAutonegComplete);
  });
  NalDelayMilliseconds(50);
  return complete;
}

Media MediaOf(const ixgbe_hw* hw, std::span<const DeviceMedia> table) {
  // The PHY type is looked at before the table, so a copper PHY gives kCopper whatever the
  // device's row says.
  const PhyType phy = hw->phy.type;
  if (phy == PhyType::kTn || phy == PhyType::kId03A1B420 || phy == PhyType::kOtherCopper)
    return Media::kCopper;
  for (const DeviceMedia& row : table) {
    if (row.device_id == hw->device_id) return row.media;
  }
  return Media::kUnknown;
}

u8 ReadAnalog(ixgbe_hw* hw, u32 window, u32 analog_register) {
  // The register number sits above the low byte, with the read flag at bit 16: reading register
  // 0x24 sends 0x12400. A number above 0xFF would run into the flag.
  SendAnalogCommand(hw, window, analog_register << kAnalogRegisterShift | kAnalogRead);
  return static_cast<u8>(Read(hw, window));
}

void WriteAnalog(ixgbe_hw* hw, u32 window, u32 analog_register, u8 value) {
  // The value takes the low byte and the read flag stays clear: writing 0x01 to register 0x24
  // sends 0x2401.
  SendAnalogCommand(hw, window, analog_register << kAnalogRegisterShift | value);
}

void ModifyAnalog(ixgbe_hw* hw, u32 analog_register, u8 clear, u8 set) {
  u8 value = 0;
  // If the read fails or the controller has no such operation, nothing is written, since the bits
  // to keep are unknown.
  if (ixgbe_read_analog_reg8(hw, analog_register, &value) != kSuccess) return;
  // Clearing comes before setting, so a bit in both masks ends up set. A value of 0x0F with
  // `clear` 0x03 and `set` 0x10 becomes 0x1C.
  ixgbe_write_analog_reg8(hw, analog_register, (value & ~clear) | set);
}

}  // namespace ixgbe

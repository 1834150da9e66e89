// Read, write and erase cycles of the chipset's flash controller.
#include "intel/shared/e1000/ich8lan.h"
#include "intel/shared/e1000/nvm_layout.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

constexpr u32 kCyclePolls = 10'000'000;  // One microsecond apart.
constexpr u32 kTransferAttempts = 11;
constexpr u32 kEraseFailures = 10;

u16 ReadStatus(e1000_hw* hw) { return _NalE1000ReadIch8Reg16(hw->flash_address, ich_flash::HSFSTS); }
void WriteStatus(e1000_hw* hw, u16 value) {
  _NalE1000WriteIch8Reg16(hw->flash_address, ich_flash::HSFSTS, value);
}

void ChangeControl(e1000_hw* hw, u16 clear, u16 set) {
  const u16 control = _NalE1000ReadIch8Reg16(hw->flash_address, ich_flash::HSFCTL);
  _NalE1000WriteIch8Reg16(hw->flash_address, ich_flash::HSFCTL, (control & ~clear) | set);
}

// Waits for a cycle in progress, and clears the flags of the last one.
s32 e1000_flash_cycle_init_ich8lan(e1000_hw* hw) {
  u16 state = ReadStatus(hw);
  // A controller that has dropped off the bus looks busy, and would cost every access the whole wait.
  if (state == static_cast<u16>(NAL_ALL_ONES)) return E1000_ERR_NVM;
  if (!(state & ich_flash::kDescriptorValid)) {
    return E1000_EXPLAIN(E1000_ERR_NVM, "%s: Flash descriptor invalid.  SW Sequencing must be used.");
  }
  state |= ich_flash::kError | ich_flash::kAccessError;
  WriteStatus(hw, state);

  const auto idle = [&] {
    state = ReadStatus(hw);
    return !(state & ich_flash::kInProgress);
  };
  if ((state & ich_flash::kInProgress) && !NalPoll(kCyclePolls, 1_us, idle)) {
    return E1000_EXPLAIN(E1000_ERR_NVM, "%s: Flash controller busy, cannot get access");
  }
  WriteStatus(hw, state | ich_flash::kDone);
  return E1000_SUCCESS;
}

s32 e1000_flash_cycle_ich8lan(e1000_hw* hw, u32 timeout) {
  ChangeControl(hw, 0, ich_flash::kGo);
  u16 state = 0;
  const bool done = NalPoll(timeout + 1, 1_us, [&] {
    state = ReadStatus(hw);
    return state & ich_flash::kDone;
  });
  return done && !(state & ich_flash::kError) ? E1000_SUCCESS : E1000_ERR_NVM;
}

struct Cycle {
  u16 kind;    // One of ich_flash's kCycle values.
  u32 offset;  // Bytes from the start of the NVM's region.
  u8 size = 1;
  u16 data = 0;
};

// Repeats the cycle while the controller reports errors, each of which uses up one of `failures_left`.
s32 RunCycle(e1000_hw* hw, const Cycle& cycle, u32& failures_left) {
  for (; failures_left > 0; --failures_left) {
    Wait(1_us);
    E1000_TRY(e1000_flash_cycle_init_ich8lan(hw));
    ChangeControl(hw, ich_flash::kCycleMask | ich_flash::kByteCountMask,
                  cycle.kind | InField(cycle.size - 1, ich_flash::kByteCountMask));
    _NalE1000WriteIch8Reg(hw->flash_address, ich_flash::FADDR, hw->nvm.flash_base_addr + cycle.offset);
    if (cycle.kind == ich_flash::kCycleWrite)
      _NalE1000WriteIch8Reg(hw->flash_address, ich_flash::FDATA0, cycle.data);
    if (e1000_flash_cycle_ich8lan(hw, kCyclePolls) == E1000_SUCCESS) return E1000_SUCCESS;
    if (!(ReadStatus(hw) & (ich_flash::kError | ich_flash::kDone))) {
      return E1000_EXPLAIN(E1000_ERR_NVM, "%s: Timeout error - flash cycle did not complete.");
    }
  }
  return E1000_ERR_NVM;
}

s32 Transfer(e1000_hw* hw, const Cycle& cycle) {
  if (cycle.size < 1 || cycle.size > 2 || cycle.offset > ich_flash::kAddressMask) return E1000_ERR_NVM;
  u32 failures_left = kTransferAttempts;
  return RunCycle(hw, cycle, failures_left);
}

// An erase takes out the whole aligned block around its address. With any other geometry it would
// reach into the valid bank, or into the platform's own firmware.
bool BanksFit(const e1000_nvm_info& layout, u32 block_bytes) {
  const u64 bank_bytes = u64{layout.flash_bank_size} * 2;
  return layout.flash_bank_size >= kChipsetNvmWords && bank_bytes % block_bytes == 0 &&
         layout.flash_base_addr % block_bytes == 0 &&
         layout.flash_base_addr + 2 * bank_bytes <= ich_flash::kAddressMask + 1;
}

}  // namespace

s32 e1000_read_flash_data_ich8lan(e1000_hw* hw, u32 byte_offset, u8 size, u16* data) {
  E1000_TRY(Transfer(hw, {ich_flash::kCycleRead, byte_offset, size}));
  *data = _NalE1000ReadIch8Reg(hw->flash_address, ich_flash::FDATA0) & (size == 1 ? 0xFF : 0xFFFF);
  return E1000_SUCCESS;
}

s32 e1000_read_flash_byte_ich8lan(e1000_hw* hw, u32 byte_offset, u8* data) {
  u16 word = 0;
  E1000_TRY(e1000_read_flash_data_ich8lan(hw, byte_offset, 1, &word));
  *data = word;
  return E1000_SUCCESS;
}

s32 e1000_read_flash_word_ich8lan(e1000_hw* hw, u32 word_offset, u16* data) {
  return data ? e1000_read_flash_data_ich8lan(hw, word_offset * 2, 2, data) : E1000_ERR_NVM;
}

s32 e1000_write_flash_data_ich8lan(e1000_hw* hw, u32 byte_offset, u8 size, u16 data) {
  if (size == 1 && data > 0xFF) return E1000_ERR_NVM;
  return Transfer(hw, {ich_flash::kCycleWrite, byte_offset, size, data});
}

s32 e1000_write_flash_byte_ich8lan(e1000_hw* hw, u32 byte_offset, u8 data) {
  return e1000_write_flash_data_ich8lan(hw, byte_offset, 1, data);
}

s32 e1000_retry_write_flash_byte_ich8lan(e1000_hw* hw, u32 byte_offset, u8 data) {
  s32 result = e1000_write_flash_byte_ich8lan(hw, byte_offset, data);
  for (u32 retries = 0; result != E1000_SUCCESS && retries < 100; ++retries) {
    E1000_DEBUG("%s: Retrying Byte %2.2X at offset %u\n", data, byte_offset);
    Wait(100_us);
    result = e1000_write_flash_byte_ich8lan(hw, byte_offset, data);
  }
  return result;
}

s32 e1000_erase_flash_bank_ich8lan(e1000_hw* hw, u32 bank) {
  constexpr u32 kBlockBytes[] = {256, 4096, 8192, 65536};
  const u32 block_bytes = kBlockBytes[Field(ReadStatus(hw), ich_flash::kEraseSizeMask)];
  if (!BanksFit(hw->nvm, block_bytes)) return E1000_ERR_NVM;

  // One of the larger blocks holds the whole image.
  const u32 bank_bytes = hw->nvm.flash_bank_size * 2;
  const u32 blocks = block_bytes < kChipsetNvmWords * 2 ? bank_bytes / block_bytes : 1;
  const u32 start = bank != 0 ? bank_bytes : 0;
  u32 failures_left = kEraseFailures;
  for (u32 block = 0; block < blocks; ++block) {
    E1000_TRY(RunCycle(hw, {ich_flash::kCycleErase, start + block * block_bytes}, failures_left));
  }
  return E1000_SUCCESS;
}

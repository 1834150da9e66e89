// SPI and Microwire EEPROMs, clocked bit by bit through the pins in EECD.
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

namespace spi {
constexpr u16 kWrite = 0x02;
constexpr u16 kRead = 0x03;
constexpr u16 kReadStatus = 0x05;
constexpr u16 kWriteEnable = 0x06;
constexpr u16 kAddressBit8 = 0x08;  // In the opcode, for parts that take eight address bits.
constexpr u16 kBusy = 0x01;         // In the status.
}  // namespace spi

namespace microwire {
constexpr u16 kWrite = 0x5;
constexpr u16 kRead = 0x6;
// These two run on into the first two address bits.
constexpr u16 kWriteDisable = 0x10;
constexpr u16 kWriteEnable = 0x13;
}  // namespace microwire

constexpr u16 kWordBits = 16;

// Drives the pins and holds them for half a clock period.
void DrivePins(e1000_hw* hw, u32 pins) {
  E1000_WRITE_REG(hw, reg::EECD, pins);
  E1000_WRITE_FLUSH(hw);
  Wait(Microseconds{hw->nvm.delay_usec});
}

void e1000_raise_eec_clk(e1000_hw* hw, u32* pins) { DrivePins(hw, *pins |= eecd::kClock); }
void e1000_lower_eec_clk(e1000_hw* hw, u32* pins) { DrivePins(hw, *pins &= ~eecd::kClock); }

// Sends the low `count` bits, the most significant first.
void e1000_shift_out_eec_bits(e1000_hw* hw, u16 data, u16 count) {
  u32 pins = E1000_READ_REG(hw, reg::EECD);
  if (hw->nvm.type == e1000_nvm_microwire) pins &= ~eecd::kDataOut;
  if (hw->nvm.type == e1000_nvm_spi) pins |= eecd::kDataOut;
  while (count-- > 0) {
    pins = WithBits(pins, eecd::kDataIn, count < kWordBits && (data & Bit(count)));
    DrivePins(hw, pins);
    e1000_raise_eec_clk(hw, &pins);
    e1000_lower_eec_clk(hw, &pins);
  }
  E1000_WRITE_REG(hw, reg::EECD, pins & ~eecd::kDataIn);
}

u16 e1000_shift_in_eec_bits(e1000_hw* hw, u16 count) {
  u32 pins = E1000_READ_REG(hw, reg::EECD) & ~(eecd::kDataOut | eecd::kDataIn);
  u16 value = 0;
  while (count-- > 0) {
    e1000_raise_eec_clk(hw, &pins);
    pins = E1000_READ_REG(hw, reg::EECD) & ~eecd::kDataIn;
    value = value << 1 | Field(pins, eecd::kDataOut);
    e1000_lower_eec_clk(hw, &pins);
  }
  return value;
}

// Ends one command with a pulse of the chip select, which is active high on Microwire and low on SPI.
void e1000_standby_nvm(e1000_hw* hw) {
  u32 pins = E1000_READ_REG(hw, reg::EECD);
  if (hw->nvm.type == e1000_nvm_microwire) {
    DrivePins(hw, pins &= ~(eecd::kChipSelect | eecd::kClock));
    e1000_raise_eec_clk(hw, &pins);
    DrivePins(hw, pins |= eecd::kChipSelect);
    e1000_lower_eec_clk(hw, &pins);
  } else if (hw->nvm.type == e1000_nvm_spi) {
    DrivePins(hw, pins | eecd::kChipSelect);
    DrivePins(hw, pins & ~eecd::kChipSelect);
  }
}

// Selects the part; an SPI part must also have finished its last write.
s32 e1000_ready_nvm_eeprom(e1000_hw* hw) {
  if (hw->nvm.type == e1000_nvm_microwire) {
    const u32 pins = E1000_READ_REG(hw, reg::EECD) & ~(eecd::kClock | eecd::kDataIn);
    E1000_WRITE_REG(hw, reg::EECD, pins);
    E1000_WRITE_REG(hw, reg::EECD, pins | eecd::kChipSelect);
  }
  if (hw->nvm.type != e1000_nvm_spi) return E1000_SUCCESS;

  ClearBits(hw, reg::EECD, eecd::kChipSelect | eecd::kClock);
  Wait(1_us);
  for (u32 tries = 0; tries < 5000; ++tries) {
    e1000_shift_out_eec_bits(hw, spi::kReadStatus, hw->nvm.opcode_bits);
    if (!(e1000_shift_in_eec_bits(hw, 8) & spi::kBusy)) return E1000_SUCCESS;
    Wait(5_us);
    e1000_standby_nvm(hw);
  }
  return E1000_EXPLAIN(E1000_ERR_NVM, "%s: SPI NVM Status error\n");
}

void SendCommand(e1000_hw* hw, u16 opcode, u16 address) {
  e1000_shift_out_eec_bits(hw, opcode, hw->nvm.opcode_bits);
  e1000_shift_out_eec_bits(hw, address, hw->nvm.address_bits);
}

void SendSpiCommand(e1000_hw* hw, u16 opcode, u16 word_offset) {
  const u32 byte_address = word_offset * 2;
  if (hw->nvm.address_bits == 8 && byte_address > 0xFF) opcode |= spi::kAddressBit8;
  SendCommand(hw, opcode, byte_address);
}

void SendMicrowireWriteControl(e1000_hw* hw, u16 opcode) {
  e1000_shift_out_eec_bits(hw, opcode, hw->nvm.opcode_bits + 2);
  e1000_shift_out_eec_bits(hw, 0, hw->nvm.address_bits - 2);
}

// The part raises its data pin when the word is stored.
s32 WaitForMicrowireWrite(e1000_hw* hw) {
  if (PollUntilSet(hw, reg::EECD, eecd::kDataOut, 200, 50_us)) return E1000_SUCCESS;
  return E1000_EXPLAIN(E1000_ERR_NVM, "%s: NVM Write did not complete\n");
}

// Runs `transfer` with the range checked and the part acquired and ready.
template <typename Transfer>
s32 Transact(e1000_hw* hw, u16 offset, u16 words, Transfer transfer) {
  E1000_TRY(CheckNvmRange(hw, offset, words));
  return WithNvm(hw, [&] {
    E1000_TRY(e1000_ready_nvm_eeprom(hw));
    return transfer();
  });
}

}  // namespace

s32 e1000_acquire_nvm_generic(e1000_hw* hw) {
  SetBits(hw, reg::EECD, eecd::kRequest);
  if (PollUntilSet(hw, reg::EECD, eecd::kGrant, 1000, 5_us)) return E1000_SUCCESS;
  ClearBits(hw, reg::EECD, eecd::kRequest);
  return E1000_EXPLAIN(E1000_ERR_NVM, "%s: Could not acquire NVM grant\n");
}

void e1000_stop_nvm(e1000_hw* hw) {
  u32 pins = E1000_READ_REG(hw, reg::EECD);
  if (hw->nvm.type == e1000_nvm_spi) {
    pins |= eecd::kChipSelect;
    e1000_lower_eec_clk(hw, &pins);
  } else if (hw->nvm.type == e1000_nvm_microwire) {
    pins &= ~(eecd::kChipSelect | eecd::kDataIn);
    E1000_WRITE_REG(hw, reg::EECD, pins);
    e1000_raise_eec_clk(hw, &pins);
    e1000_lower_eec_clk(hw, &pins);
  }
}

void e1000_release_nvm_generic(e1000_hw* hw) {
  e1000_stop_nvm(hw);
  ClearBits(hw, reg::EECD, eecd::kRequest);
}

s32 e1000_read_nvm_spi(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  return Transact(hw, offset, words, [&] {
    e1000_standby_nvm(hw);
    SendSpiCommand(hw, spi::kRead, offset);
    for (u16 i = 0; i < words; ++i) data[i] = SwapBytes(e1000_shift_in_eec_bits(hw, kWordBits));
    return E1000_SUCCESS;
  });
}

s32 e1000_write_nvm_spi(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  // One command writes no further than the end of its page.
  const auto starts_page = [&](u32 i) { return (offset + i) * 2 % hw->nvm.page_size == 0; };
  return Transact(hw, offset, words, [&] {
    for (u16 i = 0; i < words; ++i) {
      if (i == 0 || starts_page(i)) {
        if (i != 0) E1000_TRY(e1000_ready_nvm_eeprom(hw));
        e1000_standby_nvm(hw);
        e1000_shift_out_eec_bits(hw, spi::kWriteEnable, hw->nvm.opcode_bits);
        e1000_standby_nvm(hw);
        SendSpiCommand(hw, spi::kWrite, offset + i);
      }
      e1000_shift_out_eec_bits(hw, SwapBytes(data[i]), kWordBits);
      if (starts_page(i + 1)) e1000_standby_nvm(hw);
    }
    Wait(Milliseconds{hw->nvm.spi_write_delay_ms});
    return E1000_SUCCESS;
  });
}

s32 e1000_read_nvm_microwire(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  return Transact(hw, offset, words, [&] {
    for (u16 i = 0; i < words; ++i) {
      SendCommand(hw, microwire::kRead, offset + i);
      data[i] = e1000_shift_in_eec_bits(hw, kWordBits);
      e1000_standby_nvm(hw);
    }
    return E1000_SUCCESS;
  });
}

s32 e1000_write_nvm_microwire(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  return Transact(hw, offset, words, [&] {
    SendMicrowireWriteControl(hw, microwire::kWriteEnable);
    e1000_standby_nvm(hw);
    for (u16 i = 0; i < words; ++i) {
      SendCommand(hw, microwire::kWrite, offset + i);
      e1000_shift_out_eec_bits(hw, data[i], kWordBits);
      e1000_standby_nvm(hw);
      E1000_TRY(WaitForMicrowireWrite(hw));
      e1000_standby_nvm(hw);
    }
    SendMicrowireWriteControl(hw, microwire::kWriteDisable);
    return E1000_SUCCESS;
  });
}

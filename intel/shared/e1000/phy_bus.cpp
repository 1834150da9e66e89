// The three buses between the MAC and its PHY: MDIO, I2C and Kumeran.
#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/phy.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// Runs one command; `answer` receives the register's data bits on success.
s32 RunMdic(e1000_hw* hw, u32 offset, u32 command, const char* if_late, u16* answer) {
  E1000_WRITE_REG(hw, reg::MDIC,
                  offset << mdic::kRegisterShift | hw->phy.addr << mdic::kAddressShift | command);
  if (hw->phy.type == e1000_phy_82577 && hw->revision_id <= 2) Wait(10_ms);
  const u32 value = AwaitBit(hw, reg::MDIC, mdic::kReady, 1920, 50_us);
  if (!(value & mdic::kReady)) return E1000_EXPLAIN(E1000_ERR_PHY, if_late);
  if (value & mdic::kError) return E1000_EXPLAIN(E1000_ERR_PHY, "%s: MDI Error\n");
  *answer = value & mdic::kDataMask;
  return E1000_SUCCESS;
}

// The same over I2C, which carries the high byte first.
s32 RunI2c(e1000_hw* hw, u32 offset, u32 command, const char* if_late, u16* answer) {
  E1000_WRITE_REG(hw, reg::I2CCMD,
                  offset << i2ccmd::kRegisterShift | hw->phy.addr << i2ccmd::kAddressShift | command);
  const u32 value = AwaitBit(hw, reg::I2CCMD, i2ccmd::kReady, 200, 50_us);
  if (!(value & i2ccmd::kReady)) return E1000_EXPLAIN(E1000_ERR_PHY, if_late);
  if (value & i2ccmd::kError) return E1000_EXPLAIN(E1000_ERR_PHY, "%s: I2CCMD Error bit set\n");
  *answer = SwapBytes(value);
  return E1000_SUCCESS;
}

void RunKumeran(e1000_hw* hw, u32 offset, u32 command) {
  E1000_WRITE_REG(hw, reg::KMRNCTRLSTA, InField(offset, kmrnctrlsta::kOffsetMask) | command);
  Wait(2_us);
}

s32 __e1000_read_kmrn_reg(e1000_hw* hw, u32 offset, u16* data, bool locked) {
  const auto read = [&] {
    RunKumeran(hw, offset, kmrnctrlsta::kRead);
    *data = E1000_READ_REG(hw, reg::KMRNCTRLSTA);
    return E1000_SUCCESS;
  };
  return WithPhy(hw, read, locked);
}

s32 __e1000_write_kmrn_reg(e1000_hw* hw, u32 offset, u16 data, bool locked) {
  const auto write = [&] {
    RunKumeran(hw, offset, data);
    return E1000_SUCCESS;
  };
  return WithPhy(hw, write, locked);
}

}  // namespace

s32 e1000_read_phy_reg_mdic(e1000_hw* hw, u32 offset, u16* data) {
  return RunMdic(hw, offset, mdic::kRead, "%s: MDI Read did not complete\n", data);
}

s32 e1000_write_phy_reg_mdic(e1000_hw* hw, u32 offset, u16 data) {
  return RunMdic(hw, offset, mdic::kWrite | data, "%s: MDI Write did not complete\n", &data);
}

s32 e1000::AccessMdic(e1000_hw* hw, u32 offset, u16* data, bool read) {
  offset &= kPhyRegisterMask;
  return read ? e1000_read_phy_reg_mdic(hw, offset, data) : e1000_write_phy_reg_mdic(hw, offset, *data);
}

s32 e1000_read_phy_reg_i2c(e1000_hw* hw, u32 offset, u16* data) {
  return RunI2c(hw, offset, i2ccmd::kRead, "%s: I2CCMD Read did not complete\n", data);
}

s32 e1000_write_phy_reg_i2c(e1000_hw* hw, u32 offset, u16 data) {
  return RunI2c(hw, offset, SwapBytes(data), "%s: I2CCMD Write did not complete\n", &data);
}

s32 e1000_read_kmrn_reg_generic(e1000_hw* hw, u32 offset, u16* data) {
  return __e1000_read_kmrn_reg(hw, offset, data, false);
}

s32 e1000_write_kmrn_reg_generic(e1000_hw* hw, u32 offset, u16 data) {
  return __e1000_write_kmrn_reg(hw, offset, data, false);
}

s32 e1000_read_kmrn_reg_locked(e1000_hw* hw, u32 offset, u16* data) {
  return __e1000_read_kmrn_reg(hw, offset, data, true);
}

s32 e1000_write_kmrn_reg_locked(e1000_hw* hw, u32 offset, u16 data) {
  return __e1000_write_kmrn_reg(hw, offset, data, true);
}

s32 e1000::ChangeBits(e1000_hw* hw, RegisterPath path, u32 offset, u16 clear, u16 set) {
  u16 value = 0;
  E1000_TRY(path.read(hw, offset, &value));
  return path.write(hw, offset, (value & ~clear) | set);
}

s32 e1000::ChangePhyBits(e1000_hw* hw, u32 offset, u16 clear, u16 set) {
  if (!hw->phy.ops.read_phy_reg) return E1000_SUCCESS;  // Nothing is written that was not read.
  return ChangeBits(hw, {e1000_read_phy_reg, e1000_write_phy_reg}, offset, clear, set);
}

s32 e1000::ReadPhyTwice(e1000_hw* hw, u32 offset, u16* data) {
  E1000_TRY(e1000_read_phy_reg(hw, offset, data));
  return e1000_read_phy_reg(hw, offset, data);
}

s32 e1000::WritePhyScript(e1000_hw* hw, std::span<const PhyWrite> script) {
  for (const PhyWrite& write : script) E1000_TRY(e1000_write_phy_reg(hw, write.offset, write.value));
  return E1000_SUCCESS;
}

s32 e1000::RelaxKumeranTiming(e1000_hw* hw, RegisterPath kumeran) {
  E1000_TRY(kumeran.write(hw, kmrn::TIMEOUTS, kmrn::kLongestTimeouts));
  return ChangeBits(hw, kumeran, kmrn::INBAND_PARAMETERS, 0, kmrn::kInbandDefaults);
}

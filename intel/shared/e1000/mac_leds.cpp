// The identification LED: from the NVM's settings to the values of the LED register.
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

// Turns the NVM's LED settings word into three LEDCTL values, kept in hw->mac as the default and
// two modes. InitIdentificationLed calls the id_led_init slot; the generic version passes a field
// layout to DeriveLedModes, which fetches the word through the valid_led_default slot. LEDCTL is
// only read here.
s32 e1000::ReadLedSettings(e1000_hw* hw, u16* data, u16 fallback) {
  const s32 result = ReadNvmWord(hw, nvm::LED_SETTINGS, data);
  if (result != E1000_SUCCESS || *data == 0 || *data == nvm::kErased) *data = fallback;
  return result;
}

s32 e1000_valid_led_default_generic(e1000_hw* hw, u16* data) {
  const s32 result = ReadLedSettings(hw, data, kDefaultLedSettings);
  // ReadLedSettings has already stored the fallback by now; this replaces it so that a failed read
  // does not leave plausible settings behind.
  if (result != E1000_SUCCESS) *data = nvm::kErased;
  return result;
}

s32 e1000::DeriveLedModes(e1000_hw* hw, LedFormat format) {
  constexpr u32 kLeds = 4;
  u16 settings = 0;
  E1000_TRY(hw->nvm.ops.valid_led_default(hw, &settings));
  e1000_mac_info& mac = hw->mac;
  mac.ledctl_default = mac.ledctl_mode1 = mac.ledctl_mode2 = E1000_READ_REG(hw, reg::LEDCTL);

  for (u32 led = 0; led < kLeds; ++led) {
    // With 8-bit fields, LED 1 gets the mask 0xFF00.
    const u32 mask = (Bit(format.field_bits) - 1) << led * format.field_bits;
    const auto put = [mask](u32& mode, u32 value) { mode = (mode & ~mask) | InField(value, mask); };
    // Each LED has four bits of the word. Settings of 0x0050 give LED 1 the value 5, which is on
    // in both modes. Values outside 2 to 9 leave both modes at the register's current setting.
    const u32 setting = settings >> 4 * led & 0xF;
    if (IsOneOf(setting, {4, 5, 6})) put(mac.ledctl_mode1, format.on);
    if (IsOneOf(setting, {7, 8, 9})) put(mac.ledctl_mode1, format.off);
    if (IsOneOf(setting, {2, 5, 8})) put(mac.ledctl_mode2, format.on);
    if (IsOneOf(setting, {3, 6, 9})) put(mac.ledctl_mode2, format.off);
  }
  return E1000_SUCCESS;
}

s32 e1000_id_led_init_generic(e1000_hw* hw) {
  return DeriveLedModes(hw, {.field_bits = 8, .on = 0x0E, .off = 0x0F});
}

void e1000::InitIdentificationLed(e1000_hw* hw) {
  // The result is dropped, so a failure here does not stop the caller's initialization.
  E1000_EXPLAIN(hw->mac.ops.id_led_init(hw), "%s: Error initializing identification LED\n");
}

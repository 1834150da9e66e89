// The registers of the gigabit family's PHYs and of the Kumeran link to them, a namespace for each kind.
// Registers are in capitals, each followed by its bits.
#pragma once

#include "intel/src/naltypes.h"

namespace e1000 {

// A register is addressed as page * 32 + number.
inline constexpr u32 kPhyPageShift = 5;
// An MDIO register number has five bits, which is also why a page is shifted by five.
inline constexpr u32 kPhyRegisterMask = 0x1F;
// Registers 0 to 15 are reached without selecting a page; AccessPaged relies on this.
inline constexpr u32 kLastUnpagedPhyRegister = 15;
// `number` must be below 32, or it runs into the page. Paged(770, 19) is 770 * 32 + 19, or 0x6053.
constexpr u32 Paged(u32 page, u32 number) { return page << kPhyPageShift | number; }

// Values of phy.id.
namespace phy_id {
inline constexpr u32 kM88Of82540 = 0x01410C20;
inline constexpr u32 kM88Of82544 = 0x01410C30;
inline constexpr u32 kM88Of82543 = 0x01410C50;
// Here the last hex digit is 0 and the revision is kept apart: e1000_phy_info has both `id` and
// `revision`, and SetClockAndDownshift tests the two.
inline constexpr u32 kM88Of82573 = 0x01410CC0;
inline constexpr u32 kM88OfFpga = 0x01410CD0;
inline constexpr u32 kGg82563 = 0x01410CA0;
inline constexpr u32 kBm = 0x01410CB0;
// Differs from kBm only within the bits of mii::kRevisionMask, so masking the revision off would
// make the two PHYs look alike.
inline constexpr u32 kBmOf82574 = 0x01410CB1;
inline constexpr u32 kIgp = 0x02A80380;
inline constexpr u32 kIgp3 = 0x02A80390;
inline constexpr u32 k82580 = 0x015403A0;
}  // namespace phy_id

// What every PHY has.
namespace mii {
inline constexpr u32 CONTROL = 0;
// With this bit and kSpeed100 both clear, the speed is 10 Mb/s.
inline constexpr u16 kSpeed1000 = 1 << 6;
inline constexpr u16 kFullDuplex = 1 << 8;
// Clears itself once the negotiation has started, as kReset does when the reset is over.
inline constexpr u16 kRestartAutoneg = 1 << 9;
inline constexpr u16 kPowerDown = 1 << 11;
inline constexpr u16 kAutoneg = 1 << 12;
inline constexpr u16 kSpeed100 = 1 << 13;
inline constexpr u16 kLoopback = 1 << 14;
inline constexpr u16 kReset = 1 << 15;

inline constexpr u32 STATUS = 1;
inline constexpr u16 kLinkUp = 1 << 2;  // Latched: read it twice.
inline constexpr u16 kAutonegComplete = 1 << 5;

// The upper 16 bits of the id; ID_LOW has the lower 16 with the revision in its last four. 0x0141
// and 0x0CC2 make id 0x01410CC0, revision 2.
inline constexpr u32 ID_HIGH = 2;
inline constexpr u32 ID_LOW = 3;
inline constexpr u16 kRevisionMask = 0x000F;

inline constexpr u32 ADVERTISEMENT = 4;
// Laid out like ADVERTISEMENT, so the kCan and pause bits below fit both registers.
inline constexpr u32 PARTNER_ABILITY = 5;
inline constexpr u16 kEthernetSelector = 0x0001;
inline constexpr u16 kCan10Half = 1 << 5;
inline constexpr u16 kCan10Full = 1 << 6;
inline constexpr u16 kCan100Half = 1 << 7;
inline constexpr u16 kCan100Full = 1 << 8;
inline constexpr u16 kPause = 1 << 10;
// Read together with kPause: alone it offers transmit-only pause, and with kPause full or
// receive-only pause.
inline constexpr u16 kAsymmetricPause = 1 << 11;

inline constexpr u32 EXPANSION = 6;
// While this is clear the partner does not negotiate. Its speed can still be sensed, but its
// duplex cannot.
inline constexpr u16 kPartnerNegotiates = 1 << 0;

inline constexpr u32 GIGABIT_CONTROL = 9;
inline constexpr u16 kCan1000Half = 1 << 8;
inline constexpr u16 kCan1000Full = 1 << 9;
// Ignored unless kManualMasterSlave is set.
inline constexpr u16 kMaster = 1 << 11;
inline constexpr u16 kManualMasterSlave = 1 << 12;

inline constexpr u32 GIGABIT_STATUS = 10;
// The count is cleared by reading it and stops at 255, so a reader has to add up what it gets.
inline constexpr u16 kIdleErrorsMask = 0x00FF;
}  // namespace mii

// Also the BM, 82578 and GG82563 PHYs, as far as they have no names of their own below.
namespace m88 {
inline constexpr u32 SPECIFIC_CONTROL = 16;
inline constexpr u16 kPolarityReversalDisable = 1 << 1;
// A two-bit field whose four values follow. As MDI is zero, setting bits without clearing this
// mask first cannot select it.
inline constexpr u16 kCrossoverMask = 0x0060;
inline constexpr u16 kCrossoverMdi = 0x0000;
inline constexpr u16 kCrossoverMdiX = 0x0020;
inline constexpr u16 kCrossoverAutomaticAtGigabit = 0x0040;
inline constexpr u16 kCrossoverAutomatic = 0x0060;
inline constexpr u16 kCarrierOnTransmit = 1 << 11;  // On a BM PHY this bit enables the downshift.

inline constexpr u32 SPECIFIC_STATUS = 17;
inline constexpr u16 kDownshifted = 1 << 5;
// Three bits, 7 to 9, that hold an index of a length range and not a length in metres.
inline constexpr u16 kCableLengthMask = 0x0380;
inline constexpr u16 kLinkUp = 1 << 10;
// The speed and duplex bits count only while this is set.
inline constexpr u16 kResolved = 1 << 11;
inline constexpr u16 kFullDuplex = 1 << 13;
inline constexpr u16 kSpeed100 = 1 << 14;
inline constexpr u16 kSpeed1000 = 1 << 15;
// Comparing under both bits keeps 100 Mb/s and 10 Mb/s, where neither is set, apart from gigabit.
inline constexpr u16 kSpeedMask = kSpeed100 | kSpeed1000;

inline constexpr u32 EXTENDED_CONTROL = 20;
inline constexpr u16 kTransmitClock25MHz = 0x0070;
inline constexpr u16 kDownshiftMask = 0x0F00;
inline constexpr u16 kDownshiftAfterOneTry = 0x0100;
// Leaves out bit 8, which kDownshiftMask includes, so the two masks cannot be exchanged.
inline constexpr u16 kDownshiftCounterMask = 0x0E00;  // Revision 2 of the 82573's PHY.
inline constexpr u16 kDownshiftAfterFiveTries = 0x0800;
inline constexpr u16 k82578DownshiftCounterMask = 0x001C;
inline constexpr u16 k82578DownshiftEnable = 1 << 5;

inline constexpr u32 SERDES_CONTROL = 26;
inline constexpr u16 kAmplitudeMask = 0x000F;

// A window on further registers.
inline constexpr u32 PAGE_SELECT = 29;
// Reaches whatever PAGE_SELECT last chose, so the two accesses belong together in that order.
inline constexpr u32 PAGE_DATA = 30;
}  // namespace m88

namespace igp {
inline constexpr u32 PORT_CONFIG = 16;
inline constexpr u16 kSmartSpeed = 1 << 7;
inline constexpr u16 kSetForSlowLoopback = 1 << 14;  // Undocumented.

inline constexpr u32 PORT_CONTROL = 18;
inline constexpr u16 kAutomaticMdiX = 1 << 12;
// Has a meaning only while kAutomaticMdiX is clear: set it gives MDI-X, clear it gives MDI.
inline constexpr u16 kForceMdiX = 1 << 13;

inline constexpr u32 LINK_HEALTH = 19;
inline constexpr u16 kDownshifted = 1 << 15;

inline constexpr u32 GMII_FIFO = 20;
inline constexpr u16 kFlexibleSpeed = 1 << 4;

inline constexpr u32 POWER_MANAGEMENT = 25;
inline constexpr u16 kD0Lplu = 1 << 1;
inline constexpr u16 kD3Lplu = 1 << 2;

// Written with a plain MDIO access: through AccessPaged its number, above 15, would call for a
// page select of its own.
inline constexpr u32 PAGE_SELECT = 31;  // Takes the whole offset.

// The same address as hv::K1_CONTROL, on a different PHY, so the PHY type has to decide which of
// them applies.
inline constexpr u32 KUMERAN_DIAGNOSTIC = Paged(770, 19);
inline constexpr u16 kLockLost = 1 << 1;
}  // namespace igp

namespace ife {
inline constexpr u32 MDIX_CONTROL = 28;
// The force bit lies below the automatic one here, in the same order as for IGP but at other
// positions and in another register.
inline constexpr u16 kForceMdiX = 1 << 6;
inline constexpr u16 kAutomaticMdiX = 1 << 7;
}  // namespace ife

namespace gg82563 {
inline constexpr u32 PAGE_SELECT = 22;
inline constexpr u32 PAGE_SELECT_HIGH = 29;  // For registers 30 and 31.

inline constexpr u32 SPECIFIC_CONTROL_2 = 26;
inline constexpr u16 kReverseAutoneg = 1 << 13;

inline constexpr u32 MAC_CONTROL = Paged(2, 21);
// Holds one of the three values below, so it has to be cleared before a new one is set.
inline constexpr u16 kTransmitClockMask = 0x0007;
inline constexpr u16 kTransmitClockFor10 = 4;
inline constexpr u16 kTransmitClockFor100 = 5;
inline constexpr u16 kTransmitClockFor1000 = 7;
inline constexpr u16 kCarrierOnTransmit = 1 << 4;

inline constexpr u32 DSP_DISTANCE = Paged(5, 26);
inline constexpr u16 kCableLengthMask = 0x0007;

inline constexpr u32 KUMERAN_MODE = Paged(193, 16);
inline constexpr u16 kPassFalseCarrier = 1 << 11;

inline constexpr u32 POWER_MANAGEMENT = Paged(193, 20);
inline constexpr u16 kElectricalIdle = 1 << 0;

inline constexpr u32 INBAND_CONTROL = Paged(194, 18);
inline constexpr u16 kDisablePadding = 1 << 4;
}  // namespace gg82563

// The BM PHY, and the wake-up window that the 82577 and 82578 share with it.
namespace bm {
// For page 769 this register takes 769, while igp::PAGE_SELECT takes 0x6020.
inline constexpr u32 PAGE_SELECT = 22;  // Takes the page; igp::PAGE_SELECT takes page * 32.

inline constexpr u16 kPortControlPage = 769;
// On kPortControlPage. WAKEUP_ADDRESS has the same number, 17, but lies on kWakeupPage, so the
// selected page tells them apart.
inline constexpr u32 WAKEUP_ENABLE = 17;
inline constexpr u16 kWakeupAccess = 1 << 2;
inline constexpr u16 kHostWakeup = 1 << 4;

inline constexpr u16 kWakeupPage = 800;
inline constexpr u16 kHostWakeupPage = 801;
// Takes the number of the wake-up register, after which WAKEUP_DATA carries its value; the order
// matters.
inline constexpr u32 WAKEUP_ADDRESS = 17;
inline constexpr u32 WAKEUP_DATA = 18;
}  // namespace bm

// The 82577 and 82578 of the PCH. The 82580's PHY has the 82577's page 0.
namespace hv {
// The window on the debug registers; the data register follows the address register.
inline constexpr u32 DEBUG_ADDRESS_82577 = 16;
// With the data register one higher, the pair is 29 and 30 here, and 16 and 17 on an 82577.
inline constexpr u32 DEBUG_ADDRESS_82578 = 29;

inline constexpr u32 CONTROL_2 = 18;
inline constexpr u16 kForceMdiX = 1 << 9;
inline constexpr u16 kAutomaticMdiX = 1 << 10;

inline constexpr u32 CONFIG = 22;
inline constexpr u16 kDownshiftEnable = 0x0C00;
inline constexpr u16 kCarrierOnTransmit = 1 << 15;

inline constexpr u32 CONTROL = 23;
inline constexpr u16 kDownshiftCounterMask = 0x1C00;

inline constexpr u32 STATUS = 26;
inline constexpr u16 kLinkStateMask = 0x1340;
// Compare this with the status under kLinkStateMask. Bit 8 is in the mask but not in this value,
// so it must be clear; testing for set bits alone would miss that.
inline constexpr u16 kGigabitLinkUp = 0x1240;

inline constexpr u32 DIAGNOSTIC_STATUS = 31;
// Eight bits from bit 2 up, so the field runs from 0 to 255 once shifted down.
inline constexpr u16 kCableLengthMask = 0x03FC;

inline constexpr u32 OEM_BITS = Paged(768, 25);
inline constexpr u16 kLplu = 1 << 2;
inline constexpr u16 kGigabitDisable = 1 << 6;
// Bit 10 here, against bit 9 for mii::kRestartAutoneg, so the namespace matters.
inline constexpr u16 kRestartAutoneg = 1 << 10;

inline constexpr u32 SMBUS_ADDRESS = Paged(768, 26);
inline constexpr u16 kSmbusAddressValid = 1 << 7;
inline constexpr u16 kSmbusPecEnable = 1 << 9;

inline constexpr u32 LED_CONFIG = Paged(768, 30);

inline constexpr u32 MDIO_MODE = Paged(769, 16);
inline constexpr u16 kMdioFast = 0x2180;
// Differs from kMdioFast in bit 10 alone; both are values for the whole register.
inline constexpr u16 kMdioSlow = 0x2580;

inline constexpr u32 PAUSE_TIME = Paged(769, 27);

inline constexpr u32 K1_CONTROL = Paged(770, 19);
inline constexpr u16 kK1WithLink = 0x0100;
// Differs from kK1WithLink only in bit 14.
inline constexpr u16 kK1WithoutLink = 0x4100;

inline constexpr u32 MUX_DATA_CONTROL = Paged(776, 16);
inline constexpr u16 kMuxForceSpeed = 1 << 2;
inline constexpr u16 kMuxToMac = 1 << 10;

// Lies on bm::kWakeupPage, so it is reached through the wake-up window and not by an ordinary
// paged access.
inline constexpr u32 WAKEUP_CONTROL = Paged(800, 1);
}  // namespace hv

namespace kmrn {
// Kumeran registers have plain numbers without pages and are separate from the PHY's: 0x00 here is
// not mii::CONTROL.
inline constexpr u32 FIFO_CONTROL = 0x00;
inline constexpr u16 kBypassFifos = 0x0808;

inline constexpr u32 INBAND_CONTROL = 0x02;
inline constexpr u16 kDisablePadding = 1 << 4;

inline constexpr u32 DIAGNOSTIC = 0x03;
inline constexpr u16 kNearEndLoopback = 1 << 12;
inline constexpr u16 kPhyLoopback = 1 << 13;

inline constexpr u32 TIMEOUTS = 0x04;
inline constexpr u16 kLongestTimeouts = 0xFFFF;

inline constexpr u32 K1_CONFIG = 0x07;
inline constexpr u16 kK1Enable = 1 << 1;

inline constexpr u32 INBAND_PARAMETERS = 0x09;
inline constexpr u16 kInbandDefaults = 0x003F;

inline constexpr u32 HALF_DUPLEX_CONTROL = 0x10;
// Zero is a real setting here, so the value has to be written even though it sets no bit.
inline constexpr u16 kHalfDuplexAtGigabit = 0x0000;
inline constexpr u16 kHalfDuplexBelowGigabit = 0x0004;

inline constexpr u32 OPERATING_MODE = 0x1F;
// Covers bits 2 and 3, of which kInbandMdio sets only the lower. Clear the mask first, or a bit 3
// left over would give another mode.
inline constexpr u16 kMdioModeMask = 0x000C;
inline constexpr u16 kInbandMdio = 0x0004;
inline constexpr u16 kElectricalIdle = 1 << 13;
}  // namespace kmrn

}  // namespace e1000

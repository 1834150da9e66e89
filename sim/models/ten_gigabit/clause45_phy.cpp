// The PHYs' registers.
#include "sim/models/ten_gigabit/clause45_phy.h"

#include "sim/hardware/clock.h"
#include "sim/models/ten_gigabit/boards.h"

namespace sim::ten_gigabit {
namespace {

// Keeps the PHY's registers in a sparse map keyed by device and register number, where a missing
// entry reads as 0. Writes may act as commands: a reset, a restart of negotiation or a module
// read. Link status is not stored but worked out on each read from the far end's speed, the
// low-power bit and the offers that the last restart or reset put in force.
constexpr u32 kPcs = 3;
constexpr u32 kPhyXs = 4;
constexpr u32 kAutoneg = 7;

constexpr u16 kControl = 0;
constexpr u16 kResetBit = 1 << 15;
constexpr u16 kLoopbackBit = 1 << 14;
constexpr u16 kLowPowerBit = 1 << 11;
constexpr u16 kRestartBit = 1 << 9;
constexpr u16 kStatus = 1;
constexpr u16 kCompleteWithLink = 0x24;
constexpr u16 kVendorLoopback = 0xF801;
constexpr u16 kTenGigabitOffer = 0x20;
constexpr u16 kTenGigabitOfferBit = 1 << 12;

namespace nl {
constexpr u16 kLink = 0xC79F;
constexpr u16 kModuleCommand = 0xC30A;
constexpr u16 kModuleData = 0xC30B;
constexpr u16 kModuleStatus = 0xC30C;
constexpr u16 kReadCommand = 0xA1;
constexpr u16 kPassed = 1;
constexpr u16 kFailed = 2;
}  // namespace nl

constexpr u64 kTnLoopbackTraining = 3'000'000;  // microseconds

}  // namespace

Clause45Phy::Clause45Phy(u32 id, const SfpCage& cage) : id_(id), cage_(&cage) { Reset(); }

void Clause45Phy::Reset() {
  constexpr u16 kRevision = 1;
  // Replacing the whole map brings every other register back to 0. The ID is split over registers
  // 2 and 3: 0x00A19410 gives 0x00A1 and 0x9411, the low bit being the revision.
  registers_ = {{{kPma, 2}, static_cast<u16>(id_ >> 16)}, {{kPma, 3}, static_cast<u16>(id_ | kRevision)}};
  offers_10g_ = offers_1g_ = true;
  // The NL PHY gets no ability or offer registers, only its ID.
  if (id_ == kNlPhyId) return;
  registers_[{kPma, 4}] = 0x11;   // 10 and 1 Gb/s
  registers_[{kPma, 11}] = 0x24;  // both over twisted pair
  registers_[{kAutoneg, kTenGigabitOffer}] = kTenGigabitOfferBit;
  registers_[{kAutoneg, GigabitOffer().first}] = GigabitOffer().second;
}

// The register and the bit.
std::pair<u16, u16> Clause45Phy::GigabitOffer() const {
  return id_ == kTnPhyId ? std::pair<u16, u16>{0x17, 1 << 14} : std::pair<u16, u16>{0xC400, 1 << 15};
}

u16 Clause45Phy::Stored(u32 device, u16 reg) const {
  const auto found = registers_.find({device, reg});
  return found == registers_.end() ? 0 : found->second;
}

u16 Clause45Phy::Read(u32 device, u16 reg, u32 line_speed) const {
  if (device == kAutoneg && reg == kStatus) return Speed(line_speed) != 0 ? kCompleteWithLink : 0;
  if (id_ == kNlPhyId && device == kPma && reg == nl::kLink) return Speed(line_speed) != 0 ? 1 : 0;
  return Stored(device, reg);
}

void Clause45Phy::Write(u32 device, u16 reg, u16 value) {
  // Returns before the value is stored, so the reset bit already reads as 0 afterwards.
  if (device == kPhyXs && reg == kControl && IsSet(value, kResetBit)) return Reset();
  if (device == kAutoneg && reg == kControl && IsSet(value, kRestartBit)) {
    // Offers written earlier take effect here; until a restart, Speed goes on using the old ones.
    // The restart bit itself is not stored.
    offers_10g_ = IsSet(Stored(kAutoneg, kTenGigabitOffer), kTenGigabitOfferBit);
    offers_1g_ = IsSet(Stored(kAutoneg, GigabitOffer().first), GigabitOffer().second);
    return;
  }
  if (device == kPcs && reg == kControl) pcs_control_written_at_ = Now();
  if (id_ == kNlPhyId && device == kPma && reg == nl::kModuleCommand) {
    // The high byte is the command and the low byte the place in the module: 0xA114 reads byte
    // 0x14. The result lands in the high byte of the data register.
    const bool passed = cage_->occupied() && value >> 8 == nl::kReadCommand;
    registers_[{kPma, nl::kModuleStatus}] = passed ? nl::kPassed : nl::kFailed;
    registers_[{kPma, nl::kModuleData}] = cage_->Byte(value & 0xFF) << 8;
  }
  registers_[{device, reg}] = value;
}

bool Clause45Phy::InLoopback() const {
  if (IsSet(Stored(kPma, kControl), kLowPowerBit)) return false;
  if (id_ == kOtherBaseTPhyId) return IsSet(Stored(kPhyXs, kVendorLoopback), kLoopbackBit);
  // The training time counts from the last write to PCS control, so a further write there, even of
  // the same value, starts the wait again.
  return id_ == kTnPhyId && IsSet(Stored(kPcs, kControl), kLoopbackBit) &&
         Now() >= pcs_control_written_at_ + kTnLoopbackTraining;
}

u32 Clause45Phy::Speed(u32 line_speed) const {
  if (IsSet(Stored(kPma, kControl), kLowPowerBit)) return 0;
  if (line_speed >= 10000 && offers_10g_) return 10000;
  // A far end with 10 Gb/s falls back to 1000 here when 10 Gb/s is not on offer; one below 1000
  // gets no link.
  return line_speed >= 1000 && offers_1g_ && id_ != kNlPhyId ? 1000 : 0;
}

}  // namespace sim::ten_gigabit

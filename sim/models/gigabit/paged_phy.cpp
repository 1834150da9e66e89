// From a management address and a register number to the register that is meant.
#include "sim/models/gigabit/paged_phy.h"

#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

// Turns each access into a pair of page and register, using the page selection that earlier writes
// left in the registers themselves. Page 0 belongs to the base PHY, while other pages live in a
// map that holds only what was touched. ReadAt and WriteAt first check that the address answers
// and that the bus is slow enough. Peek skips both checks, and lays link status and then stuck
// bits over the stored value.
constexpr u32 kFirstVendorRegister = 16;
constexpr u32 kPageRegister = 22;
constexpr u32 kSecondPageRegister = 29;
constexpr u32 kOffsetRegister = 31;
constexpr u32 kRegistersPerPage = 32;

constexpr u32 kHighPagesAddress = 1;
constexpr u32 kLowPagesAddress = 2;
constexpr u32 kFirstHighPage = 768;  // selected as page 0

constexpr u32 kPortControlPage = 769;
constexpr u32 kMdioMode = 16;
constexpr u16 kSlowMdio = 1 << 10;
constexpr u32 kWakeUpControl = 17;
constexpr u16 kWakeUpAccess = 1 << 2;

constexpr u32 kWakeUpPage = 800;
constexpr u32 kHostWakeUpPage = 801;
constexpr u32 kWakeUpAddress = 17;
constexpr u32 kWakeUpData = 18;
constexpr u32 kWindowLatches = kIndirectPage + 1;  // no page: what a closed window's registers hold

struct StatusLayout {
  u32 reg;
  u16 link;  // up and resolved
  u16 full_duplex;
  u16 speed_100;
  u16 speed_1000;
};
constexpr StatusLayout kM88Status = {17, 0x0C00, 0x2000, 0x4000, 0x8000};
constexpr StatusLayout k82577Status = {26, 0x1040, 0x0080, 0x0100, 0x0200};

}  // namespace

PagedPhy::PagedPhy(const PhySpec& spec) : Phy(spec.id, spec.gigabit), spec_(spec) {
  for (const PhyBits& bits : spec.fixed) StickBits(bits);
}

void PagedPhy::Reset() {
  Phy::Reset();
  // Clears the high page selection too, but not the stuck bits.
  paged_.clear();
  ++reset_count_;
}

std::optional<u16> PagedPhy::ReadAt(u32 address, u32 reg) {
  if (!Answers(address)) return std::nullopt;
  if (IsTooFast(address)) return 0xFFFF;
  const Place place = Locate(address, reg);
  return Peek(place.first, place.second);
}

bool PagedPhy::WriteAt(u32 address, u32 reg, u16 value) {
  if (!Answers(address)) return false;
  // The address did answer, so this reports success although the value is dropped and the observer
  // hears nothing.
  if (IsTooFast(address)) return true;
  const Place place = Locate(address, reg);
  if (place.first == 0) {
    Write(place.second, value);
  } else {
    paged_[place] = value;
  }
  // The observer gets the resolved place and the value as written, before any stuck bits.
  if (observer_) observer_(place.first, place.second, value);
  return true;
}

u16 PagedPhy::Peek(u32 page, u32 reg) {
  // A register that was never written is created here as 0, which is why reading is not const.
  const u16 value = page == 0 ? WithLinkStatus(reg, Read(reg)) : paged_[{page, reg}];
  const auto stuck = stuck_.find({page, reg});
  if (stuck == stuck_.end()) return value;
  return (value & ~stuck->second.mask) | (stuck->second.value & stuck->second.mask);
}

bool PagedPhy::HearsItself() {
  const PhyBits& mode = spec_.plug_mode;
  return Speed() < 1000 || (Peek(mode.page, mode.reg) & mode.mask) == mode.value;
}

bool PagedPhy::Answers(u32 address) const {
  return spec_.two_addresses ? address == kHighPagesAddress || address == kLowPagesAddress
                             : address == address_;
}

bool PagedPhy::IsTooFast(u32 address) {
  // The high pages' address is exempt, so software can still reach the slow mode bit through it
  // when the other address fails.
  return spec_.needs_slow_mdio && address == kLowPagesAddress && !HasLink() &&
         !IsSet(Peek(kPortControlPage, kMdioMode), kSlowMdio);
}

PagedPhy::Place PagedPhy::Locate(u32 address, u32 reg) {
  if (spec_.two_addresses && address == kHighPagesAddress) return LocateHighPage(reg);
  const u32 page = reg < kFirstVendorRegister ? 0 : SelectedPage(reg);
  // Here one register holds an address and the next one is the data behind it. An indirect
  // register of 0 means there is no such pair.
  if (page == 0 && spec_.indirect_register != 0 && reg == spec_.indirect_register + 1) {
    return {kIndirectPage, registers_[spec_.indirect_register]};
  }
  return {page, reg};
}

PagedPhy::Place PagedPhy::LocateHighPage(u32 reg) {
  // The selector holds 32 times the page, so 0x6020 selects 769. After a reset it is 0, which
  // leads to the first high page.
  const u32 page = paged_[{kFirstHighPage, kOffsetRegister}] / kRegistersPerPage;
  if (reg == kOffsetRegister || page == 0) return {kFirstHighPage, reg};
  if (page != kWakeUpPage && page != kHostWakeUpPage) return {page, reg};

  // Wake-up registers take two steps: with access open, writing 5 to register 17 and then using
  // register 18 reaches register 5 of the page. Everything else lands in the latches.
  const bool open = IsSet(Peek(kPortControlPage, kWakeUpControl), kWakeUpAccess);
  if (open && reg == kWakeUpData) return {page, paged_[{kWindowLatches, kWakeUpAddress}]};
  return {kWindowLatches, reg};
}

// The selecting registers themselves lie on page 0.
u32 PagedPhy::SelectedPage(u32 reg) const {
  switch (spec_.paging) {
    case PhyPaging::kOffsetIn31:
      return reg == kOffsetRegister ? 0 : registers_[kOffsetRegister] / kRegistersPerPage;
    case PhyPaging::kPageIn22And29:
      // Register 29 selects the page for 30 and 31, and register 22 that for 16 to 28. Each
      // selector resolves to page 0, or software could not find it again after changing the page.
      if (reg >= kSecondPageRegister) return reg == kSecondPageRegister ? 0 : registers_[kSecondPageRegister];
      [[fallthrough]];
    case PhyPaging::kPageIn22:
      return reg == kPageRegister ? 0 : registers_[kPageRegister];
    case PhyPaging::kNone:
      break;
  }
  return 0;
}

u16 PagedPhy::WithLinkStatus(u32 reg, u16 value) const {
  const StatusLayout& layout = spec_.status == PhyStatus::kM88 ? kM88Status : k82577Status;
  if (spec_.status == PhyStatus::kNone || reg != layout.reg) return value;
  // Without a link the whole register reads 0. At 1000 Mb/s and full duplex the M88 layout gives
  // 0xAC00, the other 0x12C0.
  if (!HasLink()) return 0;
  return static_cast<u16>(layout.link | BitsIf(FullDuplex(), layout.full_duplex) |
                          BitsIf(Speed() == 100, layout.speed_100) |
                          BitsIf(Speed() == 1000, layout.speed_1000));
}

}  // namespace sim::gigabit

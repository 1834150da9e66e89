// The PHYs of the gigabit adapters: the standard registers plus each vendor's pages and windows.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include "sim/hardware/phy.h"

namespace sim::gigabit {

// A register is named by page and number. Registers 0 to 15 are the same on every page. Those behind
// an address and a data register count as this page, and the wake-up registers as pages 800 and 801.
constexpr u32 kIndirectPage = 0x10000;

struct PhyBits {
  u32 page = 0;
  u32 reg = 0;
  u16 mask = 0;
  u16 value = 0;
};

enum class PhyPaging {
  kNone,
  kOffsetIn31,     // register 31 holds page * 32
  kPageIn22,       // register 22 holds the page
  kPageIn22And29,  // the same, but register 29 holds the page of registers 30 and 31
};
enum class PhyStatus { kNone, kM88, k82577 };  // the vendor's register of resolved speed and duplex

struct PhySpec {
  u32 id;  // with the revision
  bool gigabit = true;
  PhyPaging paging = PhyPaging::kNone;
  bool two_addresses = false;    // pages from 768 up at management address 1, the rest at address 2
  bool needs_slow_mdio = false;  // without link, address 2 answers in slow mode only
  u32 indirect_register = 0;     // the address register; the data register follows it
  PhyStatus status = PhyStatus::kNone;
  PhyBits plug_mode = {};  // what lets the PHY hear its own signal at 1000 Mb/s
  std::span<const PhyBits> fixed = {};
};

class PagedPhy : public Phy {
 public:
  using Observer = std::function<void(u32 page, u32 reg, u16 value)>;

  explicit PagedPhy(const PhySpec& spec);

  // Management transactions. Nothing and false when the PHY does not answer at the address.
  std::optional<u16> ReadAt(u32 address, u32 reg);
  bool WriteAt(u32 address, u32 reg, u16 value);
  void Reset() override;

  // Whether frames sent into a loopback plug come back at the present speed.
  bool HearsItself();

  // What software would read, without touching the page selection.
  u16 Peek(u32 page, u32 reg);
  // From now on the masked bits read as in `value`, across resets. A mask of 0 frees the register.
  void StickBits(const PhyBits& bits) { stuck_[{bits.page, bits.reg}] = bits; }
  // Sees every write, page selections included, after it took effect.
  void set_observer(Observer observer) { observer_ = std::move(observer); }
  // Moves a PHY that has one address; it starts at 1.
  void set_address(u32 address) { address_ = address; }
  u64 reset_count() const { return reset_count_; }

 private:
  using Place = std::pair<u32, u32>;  // page and register

  bool Answers(u32 address) const;
  bool IsTooFast(u32 address);
  Place Locate(u32 address, u32 reg);
  Place LocateHighPage(u32 reg);
  u32 SelectedPage(u32 reg) const;
  u16 WithLinkStatus(u32 reg, u16 value) const;

  const PhySpec& spec_;
  std::map<Place, u16> paged_;  // all but page 0
  std::map<Place, PhyBits> stuck_;
  Observer observer_;
  u32 address_ = 1;
  u64 reset_count_ = 0;
};

}  // namespace sim::gigabit

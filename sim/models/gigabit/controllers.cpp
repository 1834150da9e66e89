// The tables of PHYs, controllers and devices.
#include "sim/models/gigabit/controllers.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace sim::gigabit {
namespace {

// The four channels' gains on a cable of middling length.
constexpr PhyBits kIgpCable[] = {{0x8B, 18, 0xFF80, 40 << 7},
                                 {0x93, 18, 0xFF80, 41 << 7},
                                 {0xA3, 18, 0xFF80, 42 << 7},
                                 {0xC3, 18, 0xFF80, 43 << 7}};
// The same channels for kIgp2 and kIgp3, with a field of seven bits from bit 9 in place of nine
// from bit 7. A row gives page, register, mask and value: 40 << 9 is 0x5000, which lies within
// 0xFE00. A gain must stay below 128 to fit the field.
constexpr PhyBits kIgp2Cable[] = {{0x8D, 17, 0xFE00, 40 << 9},
                                  {0x95, 17, 0xFE00, 41 << 9},
                                  {0xA5, 17, 0xFE00, 42 << 9},
                                  {0xC5, 17, 0xFE00, 43 << 9}};
// The mask takes in the upper byte only, so that byte is held at zero and the lower one is left
// alone.
constexpr PhyBits kNoDownshiftCounters[] = {{0, 20, 0xFF00, 0}};
// Here the mask covers all 16 bits, so the register as a whole is fixed.
constexpr PhyBits kTwoQueueBoard[] = {{776, 19, 0xFFFF, 0x01FF}};

// Builds the M88 PHYs that differ only in ID and fixed bits. Paging and whatever else is not named
// keep the defaults of PhySpec. Plug mode is bit 0 of register 18 on the indirect page.
constexpr PhySpec M88(u32 id, std::span<const PhyBits> fixed = {}) {
  // The span points at the caller's rows and does not copy them, so a table passed here needs
  // static storage, as the constexpr arrays above have.
  return {.id = id,
          .indirect_register = 29,
          .status = PhyStatus::kM88,
          .plug_mode = {kIndirectPage, 18, 0x0001, 0x0001},
          .fixed = fixed};
}
// Builds the PHYs that select their page through register 31. Plug mode and fixed bits have no
// defaults here, because they vary from one of these PHYs to the next.
constexpr PhySpec Igp(u32 id, PhyBits plug_mode, std::span<const PhyBits> fixed) {
  return {.id = id, .paging = PhyPaging::kOffsetIn31, .plug_mode = plug_mode, .fixed = fixed};
}
// Bit 5 of register 16 on page 6, shared by kGg82563 and the two BM PHYs.
constexpr PhyBits kStubLoopback = {6, 16, 0x0020, 0x0020};
// Bit 7 of register 19, shared by the 82577 and the 82580.
constexpr PhyBits kLoopbackControl = {0, 19, 0x0080, 0x0080};

constexpr PhySpec kM88Discrete = M88(0x01410C52, kNoDownshiftCounters);
constexpr PhySpec kM88Of82544 = M88(0x01410C31);
constexpr PhySpec kM88Of82540 = M88(0x01410C23);
constexpr PhySpec kM88Of82573 = M88(0x01410CC2);
constexpr PhySpec kM88OfPrototype = M88(0x01410CD0);
// The plug mode's mask is the whole register, so all 16 bits count, not a single one as with M88.
constexpr PhySpec kIgp = Igp(0x02A80380, {0xF9, 23, 0xFFFF, 0x0076}, kIgpCable);
// Has the same ID as kIgp, so the ID alone does not tell them apart; the plug mode and the cable
// registers differ. A change to one must not be carried over to the other unthinkingly.
constexpr PhySpec kIgp2 = Igp(0x02A80380, {0x89, 23, 0xFFFF, 0x3FDC}, kIgp2Cable);
// Has an ID of its own but shares the cable table of kIgp2, so an edit to that table changes both.
constexpr PhySpec kIgp3 = Igp(0x02A80390, {0xF9, 23, 0xFFFF, 0x3F1C}, kIgp2Cable);
// The one PHY here without gigabit. It has no plug mode and no fixed bits either.
constexpr PhySpec kIfe = {.id = 0x02A80330, .gigabit = false, .paging = PhyPaging::kOffsetIn31};
constexpr PhySpec kGg82563 = {.id = 0x01410CA0,
                              .paging = PhyPaging::kPageIn22And29,
                              .status = PhyStatus::kM88,
                              .plug_mode = kStubLoopback};
// Near to kBm, with an ID one higher, but without the second address and the fixed register.
constexpr PhySpec kBmOf82574 = {.id = 0x01410CB1,
                                .paging = PhyPaging::kPageIn22,
                                .indirect_register = 29,
                                .status = PhyStatus::kM88,
                                .plug_mode = kStubLoopback};
// Answers at two addresses, as do the 82577 and 82578 below; in the device table these three
// belong to chipset controllers only.
constexpr PhySpec kBm = {.id = 0x01410CB0,
                         .paging = PhyPaging::kPageIn22,
                         .two_addresses = true,
                         .indirect_register = 29,
                         .status = PhyStatus::kM88,
                         .plug_mode = kStubLoopback,
                         .fixed = kTwoQueueBoard};
// The only PHY here that asks for slow MDIO. Its indirect register is 16, where the others that
// name one have 29.
constexpr PhySpec kPhy82577 = {.id = 0x01540053,
                               .two_addresses = true,
                               .needs_slow_mdio = true,
                               .indirect_register = 16,
                               .status = PhyStatus::k82577,
                               .plug_mode = kLoopbackControl};
// Plug mode is bit 0 on the indirect page as with M88, but in register 17, not 18, so the M88
// helper does not fit.
constexpr PhySpec kPhy82578 = {.id = 0x004DD042,
                               .two_addresses = true,
                               .indirect_register = 29,
                               .status = PhyStatus::kM88,
                               .plug_mode = {kIndirectPage, 0x11, 0x0001, 0x0001}};
// Takes the status layout and plug mode of the 82577, but neither its second address nor its
// indirect register.
constexpr PhySpec kPhy82580 = {.id = 0x015403A0, .status = PhyStatus::k82577, .plug_mode = kLoopbackControl};

// Kind, size in 16-bit words, address bits. Microwire addresses whole words, so 6 bits reach 64
// words and 8 bits reach 256; size and width must change together.
constexpr NvmSpec kMicrowire64 = {NvmKind::kMicrowire, 64, 6};
constexpr NvmSpec kMicrowire256 = {NvmKind::kMicrowire, 256, 8};
constexpr NvmSpec kSpi256 = {NvmKind::kSpi, 256, 8};
// SPI addresses bytes: 4096 words are 8192 bytes, which need 13 of the 16 address bits.
constexpr NvmSpec kSpi4096 = {NvmKind::kSpi, 4096, 16};
constexpr NvmSpec kOwnFlash = {NvmKind::kShadowedFlash, 2048};
// 2048 words are 4096 bytes, exactly one bank of ChipsetFlash, which takes its word count from
// here. A larger figure would make the first bank run into the second.
constexpr NvmSpec kTwoBanks = {NvmKind::kChipsetFlash, 2048};

// Shared by controllers of several families, the PCH and the 82580 among them, so a change here
// reaches well beyond the 82540.
constexpr u32 kCommonCauses = 0x000196DF;
constexpr u32 k82573Causes = 0x000782D7;
// For ICH8 to ICH10 only; the PCH is of the same family but takes the common set.
constexpr u32 kIchCauses = 0x003F92FF;

using enum Family;
using enum BootFlashKind;
using enum BufferAccess;

// clang-format off
constexpr Controller
  //                name           family    causes         queues, buffer                  NVM            boot flash     features
  kType82542     = {"82542",       k82542,   0x000001FF,    1,  {64, 48},                   kMicrowire64,  kParallel,     0},
  kType82543     = {"82543",       k82543,   0x000006DF,    1,  {64, 48},                   kMicrowire64,  kParallel,     kMdioPins},
  kType82544     = {"82544",       k82543,   0x000006DF,    1,  {64, 48},                   kMicrowire64,  kParallel,     kIoWindow},
  kType82540     = {"82540",       k82540,   kCommonCauses, 1,  {64, 48},                   kMicrowire64,  kSerialOnPins, kIoWindow},
  kType82545     = {"82545",       k82540,   kCommonCauses, 1,  {64, 48},                   kMicrowire256, kParallel,     kIoWindow},
  kType82545Rev3 = {"82545 rev 3", k82540,   kCommonCauses, 1,  {64, 48},                   kMicrowire64,  kParallel,     kIoWindow | kResetAlias},
  kType82546     = {"82546",       k82540,   kCommonCauses, 1,  {64, 48},                   kMicrowire256, kParallel,     kIoWindow},
  kType82546Rev3 = {"82546 rev 3", k82540,   kCommonCauses, 1,  {64, 48},                   kMicrowire256, kParallel,     kIoWindow | kResetAlias},
  kType82541     = {"82541",       k82541,   kCommonCauses, 1,  {64, 48},                   kMicrowire64,  kSerial,       kIoWindow},
  kType82541Rev2 = {"82541 rev 2", k82541,   kCommonCauses, 1,  {64, 48},                   kSpi256,       kSerial,       kIoWindow},
  kType82547     = {"82547",       k82541,   kCommonCauses, 1,  {40, 30},                   kMicrowire256, kSerial,       kIoWindow},
  kType82547Rev2 = {"82547 rev 2", k82541,   kCommonCauses, 1,  {40, 30},                   kSpi4096,      kSerial,       kIoWindow},
  kType82571     = {"82571",       k82571,   kCommonCauses, 2,  {48, 32},                   kSpi4096,      kSerial,       kIoWindow},
  kType82572     = {"82572",       k82571,   kCommonCauses, 2,  {48, 32},                   kSpi256,       kSerial,       kIoWindow},
  kType82573     = {"82573",       k82573,   k82573Causes,  2,  {32, 12},                   kOwnFlash,     kSerial,       kIoWindow},
  kType82574     = {"82574",       k82573,   k82573Causes,  2,  {40, 20},                   kOwnFlash,     kSerial,       kIoWindow | kMsiX},
  kType82583     = {"82583",       k82573,   k82573Causes,  2,  {40, 20},                   kSpi4096,      kNone,         kIoWindow},
  kType80003     = {"80003ES2LAN", k80003,   kCommonCauses, 2,  {48, 32},                   kSpi4096,      kSerial,       kIoWindow},
  kTypeIch8      = {"ICH8",        kChipset, kIchCauses,    2,  {16, 8},                    kTwoBanks,     kNone,         kIoWindow | kReportsBank},
  kTypeIch9      = {"ICH9",        kChipset, kIchCauses,    2,  {24, 10},                   kTwoBanks,     kNone,         kIoWindow | kReportsBank},
  kTypeIch10     = {"ICH10",       kChipset, kIchCauses,    2,  {24, 10},                   kTwoBanks,     kNone,         kIoWindow},
  kTypePch       = {"PCH",         kChipset, kCommonCauses, 2,  {24, 14},                   kTwoBanks,     kNone,         kIoWindow},
  kType82575     = {"82575",       k82575,   0x17F47EDF,    4,  {48, 34, kPagedWindow},     kSpi4096,      kSerial,       kIoWindow | kMsiX},
  kType82576     = {"82576",       k82575,   0x57D4FBFD,    16, {124, 64, kIndirect},       kSpi4096,      kSerial,       kIoWindow | kMsiX | kMailbox},
  kType82580     = {"82580",       k82575,   kCommonCauses, 8,  {56, 36, kIndirectShared},  kSpi4096,      kSerial,       kIoWindow | kMsiX | kMdicConfig | kOneWindow};
// clang-format on

struct Row {
  // Controller, media and PHY. The PHY is null on some fibre boards but not on all: the 82545's
  // fibre board has one. Code that uses it must check the pointer, not the media.
  Device device;
  // Slots that a row does not fill are zero, which is why FindDevice turns device 0 away before it
  // searches. A ninth ID would not compile; it needs another row.
  std::array<u16, 8> ids;
};

using enum Media;

// The search stops at the first row that holds the ID, so an ID belongs in one row only. A
// controller has a row for each pairing with a media and a PHY: ICH9 has three, for kIgp3, kIfe
// and kBm.
constexpr Row kDevices[] = {
    {{kType82542, kFibre, nullptr}, {0x1000}},
    {{kType82543, kFibre, nullptr}, {0x1001}},
    {{kType82543, kCopper, &kM88Discrete}, {0x1004}},
    {{kType82544, kCopper, &kM88Of82544}, {0x1008, 0x100C, 0x100D}},
    {{kType82544, kFibre, nullptr}, {0x1009}},
    {{kType82540, kCopper, &kM88Of82540}, {0x100E, 0x1015, 0x1016, 0x1017, 0x101E}},
    {{kType82545, kCopper, &kM88Of82540}, {0x100F}},
    {{kType82545, kFibre, &kM88Of82540}, {0x1011}},
    {{kType82545Rev3, kCopper, &kM88Of82540}, {0x1026}},
    {{kType82545Rev3, kFibre, &kM88Of82540}, {0x1027, 0x1028}},
    {{kType82546, kCopper, &kM88Of82540}, {0x1010, 0x101D}},
    {{kType82546, kFibre, &kM88Of82540}, {0x1012}},
    {{kType82546Rev3, kCopper, &kM88Of82540}, {0x1079, 0x108A, 0x1099, 0x10B5}},
    {{kType82546Rev3, kFibre, &kM88Of82540}, {0x107A, 0x107B, 0x109B}},
    {{kType82541, kCopper, &kIgp}, {0x1013, 0x1014, 0x1018}},
    {{kType82541Rev2, kCopper, &kIgp}, {0x1076, 0x1077, 0x1078, 0x107C}},
    {{kType82547, kCopper, &kIgp}, {0x1019, 0x101A}},
    {{kType82547Rev2, kCopper, &kIgp}, {0x1075}},
    {{kType82571, kCopper, &kIgp2}, {0x105E, 0x10A0, 0x10A4, 0x10BC, 0x10D5}},
    {{kType82571, kFibre, nullptr}, {0x105F, 0x1060, 0x10A1, 0x10A5, 0x10C1, 0x10D9, 0x10DA}},
    {{kType82572, kCopper, &kIgp2}, {0x107D, 0x10B9}},
    {{kType82572, kFibre, nullptr}, {0x107E, 0x107F}},
    {{kType82573, kCopper, &kM88Of82573}, {0x108B, 0x108C, 0x109A}},
    {{kType82574, kCopper, &kBmOf82574}, {0x10D3, 0x10F6}},
    {{kType82574, kCopper, &kM88OfPrototype}, {0xF0F3}},
    {{kType82583, kCopper, &kBmOf82574}, {0x150C}},
    {{kType80003, kCopper, &kGg82563}, {0x1096, 0x10BA, 0x10BB}},
    {{kType80003, kFibre, nullptr}, {0x1098}},
    {{kTypeIch8, kCopper, &kIgp3}, {0x1049, 0x104A, 0x104B, 0x104D, 0x1501}},
    {{kTypeIch8, kCopper, &kIfe}, {0x104C, 0x10C4, 0x10C5}},
    {{kTypeIch9, kCopper, &kIgp3}, {0x10BD, 0x10BE, 0x10BF, 0x10CB, 0x10F5, 0x294C}},
    {{kTypeIch9, kCopper, &kIfe}, {0x10C0, 0x10C2, 0x10C3}},
    {{kTypeIch9, kCopper, &kBm}, {0x10CC, 0x10CD, 0x10CE, 0x10E5}},
    {{kTypeIch10, kCopper, &kBm}, {0x10DE, 0x10DF, 0xF0FC, 0xF0FD, 0xF0FE}},
    {{kTypePch, kCopper, &kPhy82577}, {0x10EA, 0x10EB}},
    {{kTypePch, kCopper, &kPhy82578}, {0x10EF, 0x10F0}},
    {{kType82575, kCopper, &kIgp3}, {0x10A7, 0x10AA, 0x10AC, 0x10D6, 0x10E2, 0xF0E0, 0xFF20}},
    {{kType82575, kFibre, nullptr}, {0x10A9}},
    {{kType82576, kCopper, &kIgp3}, {0x10C9, 0x10E8, 0x150A, 0xF0E1}},
    {{kType82576, kFibre, nullptr}, {0x10E6, 0x10E7, 0x150D, 0x1518}},
    {{kType82580, kCopper, &kPhy82580}, {0x1509, 0x150E, 0x1516, 0xF0E2}},
    {{kType82580, kFibre, nullptr}, {0x150F, 0x1510}},
    {{kType82580, kSgmii, &kM88Of82573}, {0x1511}},
};

}  // namespace

// Gives no value for a device that the table does not know, and throws only when the device is
// known but cannot have the fibre asked for.
std::optional<Device> FindDevice(const AdapterConfig& config) {
  // Without the test for zero, device 0 would match the empty slots of the first row and pass for
  // an 82542.
  if (config.vendor != kIntel || config.device == 0) return std::nullopt;
  for (const auto& [device, ids] : kDevices) {
    if (std::find(ids.begin(), ids.end(), config.device) == ids.end()) continue;
    // A fibre device stays one even if the configuration does not ask for it; the request matters
    // only for other media.
    if (!config.fibre || device.media == kFibre) return device;
    // In this family one ID can serve for either media, so the row is turned into a fibre board
    // without a PHY: 0x10C9 with fibre becomes an 82576 whose PHY pointer is null.
    if (device.controller.family == k82575) return Device{device.controller, kFibre, nullptr};
    // For example, 0x100E with fibre ends here, since the 82540 is of another family. The error is
    // an invalid_argument, the type that Machine documents for a bad description.
    throw std::invalid_argument("this " + std::string(device.controller.name) +
                                " is a copper adapter; one with fibre has another device ID");
  }
  return std::nullopt;
}

}  // namespace sim::gigabit

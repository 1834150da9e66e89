// The register test: two complementary patterns through each read/write register.
#include <span>

#include "intel/adapters/module3/ixgbe_d.h"
#include "intel/adapters/module3/ixgbe_i.h"

using namespace ixgbe;

namespace {

struct Pattern {
  u32 written;
  u32 expected;
};

struct Check {
  u32 offset;  // 0 for none
  Pattern patterns[2];
  u32 mask = kAllBits;
};

// The checks of a step run in turn on each of `count` registers, `stride` bytes apart.
struct Step {
  Check checks[2];
  u32 count = 1;
  u32 stride = 4;
};

constexpr u32 kPatternA = 0xAAAAAAAA;
constexpr u32 kPatternB = 0x55555555;

// A register that keeps every bit unless the expectations say otherwise.
constexpr Check Usual(u32 offset, u32 after_a = kPatternA, u32 after_b = kPatternB) {
  return {offset, {{kPatternA, after_a}, {kPatternB, after_b}}};
}

// A register that is given only values that it keeps.
constexpr Check Exact(u32 offset, u32 a, u32 b, u32 mask = kAllBits) {
  return {offset, {{a, a}, {b, b}}, mask};
}

constexpr u32 kTxBase = reg::TxQueue(0) + reg::kRingBaseLow;
constexpr u32 kRxBase = reg::RxQueue(0) + reg::kRingBaseLow;
constexpr u32 kTxBaseHigh = reg::TxQueue(0) + reg::kRingBaseHigh;
constexpr u32 kRxBaseHigh = reg::RxQueue(0) + reg::kRingBaseHigh;
constexpr Step kTxRingBases = {{Usual(kTxBaseHigh), Usual(kTxBase, 0xAAAAAA80, 0x55555500)}, 32, 0x40};

constexpr Step k82598Steps[] = {
    {{Usual(0x200, 0x8A8A8AAA, 0x45454545)}},
    {{Usual(0x810)}},
    {{Usual(0x3200)}, 4},
    {{Usual(0x5008, 0x00020AAA, 0x00014555)}},
    {{Usual(0x3D04)}},
    kTxRingBases,
    {{Usual(kRxBaseHigh), Usual(kRxBase, 0xAAAAAA80, 0x55555500)}, 64, 0x40},
    {{Usual(reg::TxPacketBuffer(0), 0x000AA800, 0x00055400),
      Usual(reg::RxPacketBuffer(0), 0x000AA800, 0x00055400)},
     8},
    {{Usual(0x4298)}},
    {{Usual(0x11010, 0xA800000A, 0x50000005)}},
};

constexpr Step k82599Steps[] = {
    {{Usual(0x810)}},
    {{Usual(0x3200)}, 4},
    kTxRingBases,
    {{Usual(kRxBaseHigh), Exact(kRxBase, 0xAAAAAA80, 0x55555580)}, 64, 0x40},
    {{Exact(reg::TxPacketBuffer(0), 0x000AAC00, 0x00055C00, 0xFFFFFF80),
      Exact(reg::RxPacketBuffer(0), 0x000AAC00, 0x00055C00)},
     8},
    {{Usual(0x4298)}},
    {{Usual(0x11010, 0xA80000AA, 0x50000055)}},
};

constexpr u32 kMissingOnX540 = 0x4298;

NAL_STATUS AddLines(_ADAPTER_LIST* node, const Check& check, u32 offset) {
  const auto add = [&](CUDL_SCRIPT_OPERATION operation, u32 value) {
    return _CudlAddRegisterScriptNode(node, operation, CUDL_REGISTER_TYPE::kMac, offset, value, check.mask,
                                      0);
  };
  for (const Pattern& pattern : check.patterns) {
    if (const NAL_STATUS error = add(CUDL_SCRIPT_OPERATION::kWrite, pattern.written)) return error;
    if (const NAL_STATUS error = add(CUDL_SCRIPT_OPERATION::kCompare, pattern.expected)) return error;
  }
  return NAL_SUCCESS;
}

NAL_STATUS BuildScript(_ADAPTER_LIST* node, std::span<const Step> steps, u32 left_out) {
  for (const Step& step : steps) {
    for (u32 i = 0; i < step.count; ++i) {
      for (const Check& check : step.checks) {
        if (check.offset == 0 || check.offset == left_out) continue;
        if (const NAL_STATUS error = AddLines(node, check, check.offset + i * step.stride)) return error;
      }
    }
  }
  return NAL_SUCCESS;
}

NAL_STATUS TestRegisters(_ADAPTER_LIST* node, u32* failingRegister, std::span<const Step> steps,
                         u32 left_out = 0) {
  // The resets turn the queues off before their addresses are overwritten, and wipe the patterns.
  ixgbe_hw* hw = Hw(node->AdapterHandle);
  ixgbe_reset_hw(hw);
  const ScopeGuard clean_up([&] {
    _CudlFreeRegisterScriptStructure(node);
    ixgbe_reset_hw(hw);
  });
  if (failingRegister != nullptr) *failingRegister = 0;
  if (const NAL_STATUS error = BuildScript(node, steps, left_out)) return error;
  return CudlTestRegistersFromScriptStructure(node, failingRegister, nullptr, nullptr);
}

}  // namespace

NAL_STATUS _CudlIxgbeTestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* /*cancel*/) {
  return TestRegisters(node, failingRegister, k82598Steps);
}

NAL_STATUS _CudlIxgbe82599TestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* /*cancel*/) {
  return TestRegisters(node, failingRegister, k82599Steps);
}

NAL_STATUS _CudlIxgbeX540TestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* /*cancel*/) {
  return TestRegisters(node, failingRegister, k82599Steps, kMissingOnX540);
}

// The test of message-signalled interrupts: the adapter is pointed at a page of ours and made to fire.
#include "intel/src/cudlmsi.h"

#include <array>
#include <bit>

#include "intel/src/cudl.h"

namespace {

constexpr u32 kPageSize = 4096;
constexpr u16 kMessage = 0xBEEF;

// In a capability's first dword.
constexpr u32 kMsiEnable = 1u << 16;
constexpr u32 kMsiXEnable = 1u << 31;

// The dwords after the first of an MSI capability: address low, address high, data.
using MsiMessage = std::array<u32, 3>;

// A word that will not take its value is left as it is: the test then finds no message.
void WriteControlWord(NAL_DEVICE_LOCATION location, u32 capability, u32 value) {
  NalPoll(5, Milliseconds{10}, [&] {
    u32 read = 0;
    NalWritePciConfig32(capability / 4, value, location);
    NalReadPciConfig32(capability / 4, &read, location);
    return read == value;
  });
}

void SwitchCapability(NAL_DEVICE_LOCATION location, u32 capability, u32 enableBit, bool on, u32* saved) {
  u32 control = 0;
  if (capability == 0 || NalReadPciConfig32(capability / 4, &control, location) != NAL_SUCCESS) return;
  if (saved != nullptr) *saved = control;
  WriteControlWord(location, capability, on ? control | enableBit : control & ~enableBit);
}

// The word holds the capability's ID, so a 0 was never read from it.
void RestoreCapability(NAL_DEVICE_LOCATION location, u32 capability, const u32* saved) {
  if (capability != 0 && saved != nullptr && *saved != 0) WriteControlWord(location, capability, *saved);
}

u32 FirstMessageDword(const _ADAPTER_LIST* node) { return node->MsiCapabilityOffset / 4 + 1; }

bool ReadMessage(const _ADAPTER_LIST* node, MsiMessage& message) {
  u32 index = FirstMessageDword(node);
  for (u32& dword : message) {
    if (NalReadPciConfig32(index++, &dword, node->AdapterHandle->DeviceLocation) != NAL_SUCCESS) return false;
  }
  return true;
}

// A write that fails shows as a message that does not come.
void WriteMessage(const _ADAPTER_LIST* node, const MsiMessage& message) {
  u32 index = FirstMessageDword(node);
  for (const u32 dword : message) NalWritePciConfig32(index++, dword, node->AdapterHandle->DeviceLocation);
}

void PrepareMsiXVectors(_ADAPTER_LIST* node, u32 vectorMask) {
  auto vectors = NalNewArray<CUDL_MSIX_VECTOR>(std::popcount(vectorMask));
  NalDmaBlock page(kPageSize, kPageSize);
  if (vectors == nullptr || !page) return;

  for (u32 bit = 1; bit != 0; bit <<= 1) {
    if ((vectorMask & bit) == 0) continue;
    const u64 offset = sizeof(u32) * node->MsiXVectorCount;
    vectors[node->MsiXVectorCount++] = {page.PhysicalAddress() + offset, page.Address() + offset, ~bit, bit};
  }
  node->MsiXVectors = std::move(vectors);
  node->MsiXMessagePage = std::move(page);
}

}  // namespace

NAL_STATUS CudlSetExtendedInterruptCapabilities(_ADAPTER_LIST* node) {
  _CudlFreeExtendedInterruptResources(node);
  u32 vectorMask = 0;
  bool capable = false;
  NAL_STATUS status = NalGetMsiXCapabilities(node->AdapterHandle, &vectorMask, &node->MsiXTableAddress,
                                             &node->MsiXTableOffset, &node->MsiXCapabilityOffset, &capable);
  if (status == NAL_SUCCESS && capable) PrepareMsiXVectors(node, vectorMask);

  status = NalGetMsiCapabilities(node->AdapterHandle, &node->MsiCapabilityOffset, &capable);
  if (status != NAL_SUCCESS || !capable) return status;
  node->MsiMessagePage = NalDmaBlock(kPageSize, kPageSize);
  node->MsiMessagePagePhysical = node->MsiMessagePage.PhysicalAddress();
  return node->MsiMessagePage ? NAL_SUCCESS : AllocationFailed();
}

void _CudlFreeExtendedInterruptResources(_ADAPTER_LIST* node) {
  node->MsiXVectorCount = 0;
  node->MsiXVectors.reset();
  node->MsiXMessagePage = {};
  node->MsiMessagePage = {};
  node->MsiMessagePagePhysical = 0;
}

NAL_STATUS _CudlGenericSetMsiTypeInterrupts(_ADAPTER_LIST* node, CUDL_INTERRUPT_TYPE type, bool enable,
                                            u32* savedMsi, u32* savedMsiX) {
  const NAL_DEVICE_LOCATION location = node->AdapterHandle->DeviceLocation;
  if (!enable) {
    RestoreCapability(location, node->MsiXCapabilityOffset, savedMsiX);
    RestoreCapability(location, node->MsiCapabilityOffset, savedMsi);
  } else if (type == CUDL_INTERRUPT_TYPE::kMsi) {
    SwitchCapability(location, node->MsiXCapabilityOffset, kMsiXEnable, false, savedMsiX);
    SwitchCapability(location, node->MsiCapabilityOffset, kMsiEnable, true, savedMsi);
  } else {
    SwitchCapability(location, node->MsiCapabilityOffset, kMsiEnable, false, savedMsi);
    SwitchCapability(location, node->MsiXCapabilityOffset, kMsiXEnable, true, savedMsiX);
  }
  return NAL_SUCCESS;
}

NAL_STATUS _CudlGenericTestMsiInterrupts(_ADAPTER_LIST* node, u32 causeRead, u32 causeSet, u32 maskClear,
                                         u32 maskSet, u32 causes) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  const NalDmaBlock& page = node->MsiMessagePage;
  MsiMessage savedMessage{};
  if (!page || !ReadMessage(node, savedMessage)) return InterruptTestFailed();

  u32 savedMsi = 0;
  u32 savedMsiX = 0;
  _CudlGenericSetMsiTypeInterrupts(node, CUDL_INTERRUPT_TYPE::kMsi, true, &savedMsi, &savedMsiX);
  WriteMessage(node,
               {NalLow32(node->MsiMessagePagePhysical), NalHigh32(node->MsiMessagePagePhysical), kMessage});
  const ScopeGuard restore([&] {
    _CudlGenericSetMsiTypeInterrupts(node, CUDL_INTERRUPT_TYPE::kMsi, false, &savedMsi, &savedMsiX);
    WriteMessage(node, savedMessage);
  });

  for (u32 bit = 1; bit != 0; bit <<= 1) {
    if ((causes & bit) == 0) continue;
    NalKMemset(page.Address(), 0, sizeof kMessage);
    NalWriteMacRegister32(adapter, maskClear, NAL_ALL_ONES);
    NalDelayMilliseconds(10);
    _NalReadMacReg(adapter, causeRead);  // reading clears what is pending

    NalWriteMacRegister32(adapter, maskSet, bit);
    NalDelayMicroseconds(1);
    NalWriteMacRegister32(adapter, causeSet, bit);
    NalDelayMilliseconds(10);
    const u32 latched = _NalReadMacReg(adapter, causeRead);
    const bool signalled = NalReadDma<u16>(page.Address()) == kMessage;

    NalWriteMacRegister32(adapter, maskClear, bit);
    if ((latched & bit) == 0 || latched == NAL_ALL_ONES || !signalled) return InterruptTestFailed();
    NalDelayMilliseconds(10);
  }
  return NAL_SUCCESS;
}

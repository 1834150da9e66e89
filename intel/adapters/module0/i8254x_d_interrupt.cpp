// The interrupt test of the gigabit family.
#include "intel/adapters/module0/i8254x_d.h"
#include "intel/adapters/module0/i8254x_i.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr CUDL_CAUSE_REGISTERS kCauseRegisters{reg::ICR, reg::ICS, reg::IMC};

// The causes that software can raise on each controller.
constexpr u32 _CudlI8254xDetermineInterruptBits(NAL_MAC_TYPE type) {
  switch (type) {
    case NAL_MAC_82542:
      return 0x000001FF;
    case NAL_MAC_82543:
    case NAL_MAC_82544:
      return 0x000006DF;
    case NAL_MAC_82573:
    case NAL_MAC_82574:
      return 0x000782D7;
    case NAL_MAC_ICH8:
    case NAL_MAC_ICH9:
    case NAL_MAC_ICH10:
      return 0x003F92FF;
    case NAL_MAC_82575:
      return 0x17F47EDF;
    case NAL_MAC_82576:
      return 0x57D4FBFD;
    default:
      return type > NAL_MAC_82544 ? 0x000196DF : 0x000000DF;
  }
}

void _CudlI8254xClearInterruptMask(NAL_ADAPTER_HANDLE adapter) {
  _CudlMaskAndClearCauses(adapter, kCauseRegisters);
}

bool _CudlI8254xTestInterruptOnAdapter(_ADAPTER_LIST* node) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  return _CudlCausesLatch(adapter, kCauseRegisters, _CudlI8254xDetermineInterruptBits(adapter->MacType));
}

}  // namespace

NAL_STATUS _CudlI8254xTestAdapterInterrupt(_ADAPTER_LIST* node) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  _CudlI8254xClearInterruptMask(adapter);
  NalResetAdapter(adapter);  // Its only failure is a lack of rings, which are not needed here.
  const NAL_STATUS causes = _CudlI8254xTestInterruptOnAdapter(node) ? NAL_SUCCESS : InterruptTestFailed();
  if (adapter->MacType == NAL_MAC_PCH) return causes;

  ScopeGuard finish([&] {
    _CudlFreeExtendedInterruptResources(node);
    NalStopAdapter(adapter);
  });
  const NAL_STATUS prepared = CudlSetExtendedInterruptCapabilities(node);
  node->MsiXCapabilityOffset = 0;  // Keeps the MSI test away from that capability.
  if (causes != NAL_SUCCESS) return causes;
  // Without MSI the causes are all there is to test; a lack of memory for the message earns no pass.
  if (!node->MsiMessagePage) return prepared == AllocationFailed() ? prepared : NAL_SUCCESS;
  return _CudlGenericTestMsiInterrupts(node, reg::ICR, reg::ICS, reg::IMC, reg::IMS,
                                       _CudlI8254xDetermineInterruptBits(adapter->MacType));
}

// Virtual-function locations, and register writes by way of the parent.
#include "intel/adapters/module3/ixgbe_virt.h"

#include "intel/adapters/module3/ixgbe_ring.h"
#include "intel/shared/ixgbe/ixgbe_vf.h"

bool _NalIxgbeVirtIsVirtualDevice(const NAL_DEVICE_LOCATION* location) {
  return NalIsDeviceLocationANalDeviceLocation(location) && location->IsVirtual == 1;
}

NAL_STATUS _NalIxgbeVirtWriteMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value) {
  return NalWriteMacRegister32(adapter->Parent, ixgbe_virt_get_mac_register_offset(offset), value);
}

void _NalIxgbeVirtGiveRxDescToHardware(NAL_ADAPTER_HANDLE adapter, u32 q, u32 index) {
  NAL_IXGBE_RX_QUEUE& queue = ixgbe::Block(adapter).RxQueues[q];
  ixgbe::RecycleReceiveDescriptor(ixgbe::Form::kUpright, queue, index);
  _NalIxgbeVirtWriteMacRegister32(adapter, queue.TailRegister, index);
}

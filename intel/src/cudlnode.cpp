// Building the list of nodes, and opening and closing one.
#include "intel/src/cudlnode.h"

#include "intel/src/cudl.h"

namespace {

bool BelongsInList(u32 mode, const NAL_DEVICE& device, const NAL_DEVICE_LOCATION& location) {
  switch (mode) {
    case CUDL_SCAN_ALL:
      return true;
    case CUDL_SCAN_NETWORK:
      return device.BaseClass == NAL_PCI_CLASS_NETWORK;
    case CUDL_SCAN_SUPPORTED:
      return NalIsSupportedDeviceLocation(&location);
    default:
      return false;
  }
}

void _CudlAddAdapterToList(std::unique_ptr<_ADAPTER_LIST> node, _ADAPTER_LIST** head) {
  while (*head != nullptr) head = &(*head)->Next;
  *head = node.release();
}

void _CudlScanForAdapters(u32 mode, bool initialize, _ADAPTER_LIST** head) {
  CudlFreeAdapterList(head);
  u32 count = NalGetDeviceCount();
  if (count == 0) return;
  const auto locations = NalNewArray<NAL_DEVICE_LOCATION>(count);
  if (locations == nullptr || NalScanForDevices(locations.get(), &count) != NAL_SUCCESS) {
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Unable to scan the bus");
    return;
  }

  for (const NAL_DEVICE_LOCATION& location : std::span(locations.get(), count)) {
    NAL_DEVICE device{};
    if (NalGetDeviceInformation(&device, location) != NAL_SUCCESS || !BelongsInList(mode, device, location))
      continue;
    auto node = NalNew<_ADAPTER_LIST>();
    if (node == nullptr) return;
    // A node that cannot be opened is listed all the same, closed.
    CudlInitializeAdapterNode(&device, initialize, 0, node.get(), location);
    _CudlAddAdapterToList(std::move(node), head);
  }
}

// Returns the record to open the adapter with.
const void* StoreDevice(const void* device, _ADAPTER_LIST* node) {
  if (device == nullptr) {
    if (NalIsDeviceLocationANalDeviceLocation(&node->DeviceLocation)) return &node->NalDevice;
    return &node->DeviceInfo;
  }
  if (NalIsDeviceANalDevice(device)) {
    node->NalDevice = *static_cast<const NAL_DEVICE*>(device);
    NalGetPciDeviceFromNalDevice(&node->NalDevice, &node->DeviceInfo);
    return &node->NalDevice;
  }
  node->DeviceInfo = *static_cast<const PCI_DEVICE*>(device);
  return &node->DeviceInfo;
}

NAL_STATUS CloseAdapter(_ADAPTER_LIST* node) {
  return NalReleaseAdapter(std::exchange(node->AdapterHandle, nullptr));
}

void PrepareTransfers(_ADAPTER_LIST* node) {
  _CudlShuffleRandomTable(node, true);
  _CudlInitializePacketInfo(node);
  const u32 queues = NalGetRxQueueCount(node->AdapterHandle);
  node->RxQueueInfo = NalNewArray<CUDL_RX_QUEUE_INFO>(queues);
  node->RxQueueInfoCount = node->RxQueueInfo != nullptr ? queues : 0;
}

// A node is usable without tests, statistics or address, so only the family's own set-up can fail.
NAL_STATUS SetUpOpenedNode(_ADAPTER_LIST* node, u32 initFlags) {
  const CUDL_FUNC_POINTERS& slots = node->FunctionPointers;
  NalSetAdapterAppContext(node->AdapterHandle, node);
  _CudlInitFuncPointers(&node->DeviceLocation, node);
  if (slots.CudlFuncAllocateHwStats != nullptr) slots.CudlFuncAllocateHwStats(node);
  if (initFlags & (NAL_INIT_EEPROM | NAL_INIT_HARDWARE))
    NalReadAdapterMacAddress(node->AdapterHandle, node->PermanentNetAddress);

  CudlUnregisterTxRxCallback(node);
  node->CurrentTestStatus = CUDL_TEST_STATUS::kIdle;
  node->CorruptedPacketData = {};
  if (initFlags & NAL_INIT_HARDWARE) PrepareTransfers(node);
  node->CachedLinkState = {};
  return slots.CudlFuncAdapterSpecificInit != nullptr ? slots.CudlFuncAdapterSpecificInit(node, initFlags)
                                                      : NAL_SUCCESS;
}

}  // namespace

NAL_STATUS CudlGenerateAdapterList(u32 mode, bool initialize, _ADAPTER_LIST** head) {
  if (head == nullptr) return NAL_INVALID_PARAMETER;
  _CudlScanForAdapters(mode, initialize, head);
  return *head != nullptr ? NAL_SUCCESS : AdapterListNotGenerated();
}

void CudlFreeAdapterList(_ADAPTER_LIST** head) {
  while (head != nullptr && *head != nullptr) {
    const std::unique_ptr<_ADAPTER_LIST> node(std::exchange(*head, (*head)->Next));
    CudlReleaseAdapter(node.get());
  }
}

u32 CudlGetNumberOfAdaptersInList(const _ADAPTER_LIST* head) {
  u32 count = 0;
  for (; head != nullptr; head = head->Next) ++count;
  return count;
}

_ADAPTER_LIST* CudlGetNthAdapter(_ADAPTER_LIST* head, u32 n) {
  for (; head != nullptr && n != 0; --n) head = head->Next;
  return head;
}

NAL_STATUS CudlInitializeAdapter(u32 initFlags, _ADAPTER_LIST* node) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  return CudlInitializeAdapterNode(nullptr, true, initFlags, node, node->DeviceLocation);
}

NAL_STATUS CudlInitializeAdapterNode(const void* device, bool initialize, u32 initFlags, _ADAPTER_LIST* node,
                                     NAL_DEVICE_LOCATION location) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  node->NalInitFlags = initFlags;
  const bool locationGiven = !location.IsSameFunction({}) || location.Signature != 0;
  if (locationGiven) node->DeviceLocation = location;
  const void* record = StoreDevice(device, node);
  if (!initialize) return NAL_SUCCESS;

  if (node->AdapterHandle != nullptr) CloseAdapter(node);
  const NAL_STATUS status =
      NalInitializeAdapter(record, &node->AdapterHandle, initFlags, node->DeviceLocation);
  if (status != NAL_SUCCESS) {
    // Even a failed open may hold the claim, and may have taken the interface down. And the tests
    // of an earlier open must not be left to run without an adapter.
    CudlReleaseAdapter(node);
    return status;
  }
  return SetUpOpenedNode(node, initFlags);
}

NAL_STATUS CudlReleaseAdapter(_ADAPTER_LIST* node) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  const NAL_STATUS status = CloseAdapter(node);
  _CudlInitFuncPointersToNull(node);
  _CudlFreeExtendedInterruptResources(node);
  _CudlFreeRegisterScriptStructure(node);
  node->HardwareStats.reset();
  node->RxQueueInfo.reset();
  node->HardwareStatsSize = node->RxQueueInfoCount = 0;
  return status == NAL_SUCCESS ? NAL_SUCCESS : NAL_INVALID_PARAMETER;
}

NAL_STATUS CudlUnregisterTxRxCallback(_ADAPTER_LIST* node) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  return std::exchange(node->TxRxCallback, {}).IsRegistered() ? NAL_SUCCESS : CallbackNotRegistered();
}

NAL_ADAPTER_HANDLE CudlGetAdapterHandle(_ADAPTER_LIST* node) {
  return node != nullptr ? node->AdapterHandle : nullptr;
}

CUDL_VUDUZ_STATS* CudlGetVuduzStatsStruct(_ADAPTER_LIST* node) {
  return node != nullptr ? &node->VuduzStats : nullptr;
}

NAL_DEVICE_LOCATION* CudlGetDeviceLocationStruct(_ADAPTER_LIST* node) {
  return node != nullptr ? &node->DeviceLocation : nullptr;
}

NAL_STATUS _CudlAllocateHardwareStats(_ADAPTER_LIST* node, u32 bytes) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  node->HardwareStats = NalNewArray<u64>((bytes + sizeof(u64) - 1) / sizeof(u64));
  node->HardwareStatsSize = node->HardwareStats != nullptr ? bytes : 0;
  return NAL_SUCCESS;
}

void _CudlInitFuncPointersToNull(_ADAPTER_LIST* node) { node->FunctionPointers = {}; }

NAL_STATUS _CudlInitFuncPointers(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  _CudlInitFuncPointersToNull(node);
  for (const CUDL_FAMILY fill : Global_CudlFamilies) {
    if (fill(location, node) == NAL_SUCCESS) return NAL_SUCCESS;
  }
  return FunctionTableInitFailure();
}

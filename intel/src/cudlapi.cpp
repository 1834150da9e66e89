// The entries of the tests: each prepares the node and hands the work to the family.
#include "intel/src/cudlapi.h"

#include <algorithm>

#include "intel/src/cudl.h"

namespace {

using Slots = CUDL_FUNC_POINTERS;

// One run of an entry: the node is busy, and the family gets a cleared cancel word that is never null.
class TestRun {
 public:
  explicit TestRun(_ADAPTER_LIST* node, u32* cancel = nullptr)
      : node_(node), cancel_(cancel != nullptr ? cancel : &ownCancel_) {
    __atomic_store_n(cancel_, 0, __ATOMIC_RELAXED);
    node_->CurrentTestStatus = CUDL_TEST_STATUS::kRunning;
  }
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;
  ~TestRun() { node_->CurrentTestStatus = CUDL_TEST_STATUS::kIdle; }

  u32* Cancel() const { return cancel_; }

 private:
  _ADAPTER_LIST* node_;
  u32 ownCancel_ = 0;
  u32* cancel_;
};

// A reset that found no memory for the rings says so; any other failed reset is an adapter not ready.
template <typename Slot, typename... Arguments>
NAL_STATUS ResetAndCall(Slot slot, _ADAPTER_LIST* node, Arguments... arguments) {
  if (const NAL_STATUS status = NalResetAdapter(node->AdapterHandle); status != NAL_SUCCESS) {
    return status == AllocationFailed() ? status : AdapterNotReady();
  }
  return _CudlCallSlot(slot, node, arguments...);
}

NAL_STATUS RunLoopback(CUDL_LOOPBACK_TEST Slots::*slot, _ADAPTER_LIST* node, NAL_LINK_SETTINGS* settings,
                       u16 dataLength, const u8* data, u32* cancel, CUDL_TXRX_PARAMETERS* params) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  const TestRun run(node, cancel);
  // A failure of these shows in the run itself, so their statuses are ignored.
  if (!params->DontResetAdapter) NalResetAdapter(node->AdapterHandle);
  NalSetCurrentTxQueue(node->AdapterHandle, params->TxQueueNumber);
  NalSetCurrentRxQueue(node->AdapterHandle, params->RxQueueNumber);
  if (params->ClearStatsCounts) CudlClearAdapterStatistics(node);

  const NAL_STATUS status = _CudlCallSlot(slot, node, params, settings, dataLength, data, run.Cancel());
  return params->VerifyReceiveData && node->VuduzStats.VerificationErrors != 0 ? PacketFailedValidation()
                                                                               : status;
}

}  // namespace

NAL_STATUS CudlTestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* cancel) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  const TestRun run(node, cancel);
  u32 unwanted = 0;
  return ResetAndCall(&Slots::CudlFuncTestAdapterRegisters, node,
                      failingRegister != nullptr ? failingRegister : &unwanted, run.Cancel());
}

NAL_STATUS CudlTestFifo(_ADAPTER_LIST* node, u32* cancel) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  const TestRun run(node, cancel);
  return ResetAndCall(&Slots::CudlFuncTestFifo, node, run.Cancel());
}

NAL_STATUS CudlTestEeprom(_ADAPTER_LIST* node) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  const TestRun run(node);
  return ResetAndCall(&Slots::CudlFuncTestEeprom, node);
}

NAL_STATUS CudlTestAdapterInterrupt(_ADAPTER_LIST* node) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  const TestRun run(node);
  return _CudlCallSlot(&Slots::CudlFuncTestAdapterInterrupt, node);
}

NAL_STATUS CudlTestExternalLoopback(_ADAPTER_LIST* node, const u32* counts, char* text, u32* cancel) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  const TestRun run(node, cancel);
  CudlClearAdapterStatistics(node);
  return _CudlCallSlot(&Slots::CudlFuncExternalLoopbackTest, node, counts, text, run.Cancel());
}

NAL_STATUS CudlPreconfiguredPhyLoopbackTest(_ADAPTER_LIST* node, u32* cancel) {
  if (node == nullptr || cancel == nullptr || CudlIsCancelled(cancel)) return NAL_INVALID_PARAMETER;
  const NAL_STATUS status = _CudlCallSlot(&Slots::CudlFuncPreconfiguredLoopbackTest, node, true, cancel);
  if (status != NotImplemented()) return status;

  CUDL_TXRX_PARAMETERS params = _CudlRandomFrameParameters(50000, 100, 1024);
  params.ContinueOnMissingPacket = true;
  params.MaxRestarts = 0;
  return _CudlRunPreconfiguredLoopback(node, true, cancel, params);
}

NAL_STATUS CudlTestPhyLoopback(_ADAPTER_LIST* node, NAL_LINK_SETTINGS* settings, u16 dataLength,
                               const u8* data, u32* cancel, CUDL_TXRX_PARAMETERS params) {
  return RunLoopback(&Slots::CudlFuncTestPhyLoopback, node, settings, dataLength, data, cancel, &params);
}

NAL_STATUS CudlTestMacLoopback(_ADAPTER_LIST* node, NAL_LINK_SETTINGS* settings, u16 dataLength,
                               const u8* data, u32* cancel, CUDL_TXRX_PARAMETERS params) {
  return RunLoopback(&Slots::CudlFuncTestMacLoopback, node, settings, dataLength, data, cancel, &params);
}

NAL_STATUS CudlTestTcvrLoopback(_ADAPTER_LIST* node, NAL_LINK_SETTINGS* settings, u16 dataLength,
                                const u8* data, u32* cancel, CUDL_TXRX_PARAMETERS params) {
  return RunLoopback(&Slots::CudlFuncTestTcvrLoopback, node, settings, dataLength, data, cancel, &params);
}

NAL_STATUS CudlClearAdapterStatistics(_ADAPTER_LIST* node) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  node->VuduzStats = {};
  NalClearAdapterStatistics(node->AdapterHandle);  // not every module has any
  std::fill_n(node->RxQueueInfo.get(), node->RxQueueInfoCount, CUDL_RX_QUEUE_INFO{});
  return NAL_SUCCESS;
}

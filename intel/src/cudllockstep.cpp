// The two lock-step engines, and the compare of a frame with its echo.
#include "intel/src/cudllockstep.h"

#include <algorithm>
#include <cstring>

#include "intel/src/cudl.h"

namespace {

// Addresses, signature, length and sequence number are not compared.
constexpr u32 kFirstComparedByte = 44;

constexpr u32 kMostMissingFrames = 10;
constexpr u32 kMostInvalidCopies = 500;
constexpr u32 kMostForeignFramesInARow = 500;

// The offset of the first compared byte that differs, or `length`.
u32 FindDifference(const u8* a, const u8* b, u32 length, u32 step) {
  if (length <= kFirstComparedByte) return length;
  if (std::memcmp(a + kFirstComparedByte, b + kFirstComparedByte, length - kFirstComparedByte) == 0)
    return length;
  u32 offset = kFirstComparedByte;
  while (offset < length && a[offset] == b[offset]) offset += step;
  return std::min(offset, length);
}

void KeepCorruptedFrame(CUDL_CORRUPTED_PACKET_DATA& record, const u8* received, const u8* sent, u32 length,
                        u32 badOffset) {
  record = {.Stored = true, .BadOffset = badOffset, .CompareSize = length};
  length = std::min(length, CUDL_MAX_FRAME_SIZE);
  std::memcpy(record.RxPacket, received, length);
  std::memcpy(record.TxPacket, sent, length);
}

bool IsLimit(u64 count) { return count != 0 && count != CUDL_NO_LIMIT; }

// One run of either engine.
class LockStepRun {
 public:
  enum class Kind { kStandard, kTolerant };

  LockStepRun(Kind kind, _ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, const u8* destination,
              u16 dataLength, const u8* data)
      : kind_(kind),
        node_(node),
        params_(params),
        destination_(destination),
        dataLength_(dataLength),
        data_(data) {}

  // The status of the last frame.
  NAL_STATUS Run(u32* cancel) {
    if (!_CudlPollForValidLinkState(node_, cancel, 0, params_->FixedLinkWait)) return NoLink();
    node_->CurrentTestStatus = CUDL_TEST_STATUS::kTransferring;
    if (CudlIsCancelled(cancel) || sent_ == nullptr || received_ == nullptr) return PacketNotReceived();

    while (true) {
      _CudlDetermineAndRunTxRxCallback(node_);
      if (const NAL_STATUS status = Send(); status != NAL_SUCCESS) return status;
      const NAL_STATUS status = kind_ == Kind::kStandard ? ReceiveStrictly() : ReceiveTolerantly();
      if (EndsTheRun(status) || HasReachedCounts() || CudlIsCancelled(cancel)) return status;
    }
  }

 private:
  NAL_STATUS Build() {
    if (kind_ == Kind::kStandard) {
      NAL_STATUS status = _CudlSetIpSec(node_, params_, built_);
      if (status == NAL_SUCCESS) status = _CudlSetTuplePacket(node_, params_, built_);
      if (status != NAL_SUCCESS) return status;
    }
    ++built_;
    sentLength_ = _CudlBuildPacket(node_, params_, destination_, dataLength_, data_, sent_.get());
    return sentLength_ != 0 ? NAL_SUCCESS : NotImplemented();
  }

  NAL_STATUS Send() {
    if (built_ == 0 || params_->HasRandomData() || params_->GenerateRandomPacketSize ||
        params_->OffloadMode != 0) {
      if (const NAL_STATUS status = Build(); status != NAL_SUCCESS) return status;
    }
    if (kind_ == Kind::kStandard) _CudlSetVlanTxFlag(node_, params_, &txFlags_, &vlanId_);
    _CudlSetTxRxQueue(node_, params_, true);
    return _CudlSendOnePacket(node_, params_, NalGetCurrentTxQueue(node_->AdapterHandle), sent_.get(),
                              sentLength_, &txFlags_);
  }

  // The compare reads no further than the sent frame's length.
  NAL_STATUS Receive() {
    receivedLength_ = CUDL_MAX_FRAME_SIZE;
    const NAL_STATUS status =
        _CudlPollForAndReceivePacket(node_, params_, NalGetCurrentRxQueue(node_->AdapterHandle),
                                     received_.get(), &receivedLength_, &rxFlags_, sentLength_);
    foreignInARow_ = status == PacketFailedValidation() ? foreignInARow_ + 1 : 0;
    return status;
  }

  bool Verify() {
    return !params_->VerifyReceiveData ||
           _CudlFastCheckPacketData(node_, received_.get(), receivedLength_, sent_.get(), sentLength_,
                                    params_->PacketVerifyPercentage);
  }

  // A bad copy may be left over from an earlier frame, so it counts only if no good one follows.
  NAL_STATUS ReceiveStrictly() {
    u64& errors = node_->VuduzStats.VerificationErrors;
    for (u32 copy = 0; copy < kMostInvalidCopies; ++copy) {
      NAL_STATUS status = Receive();
      if (status != NAL_SUCCESS && copy != 0) break;
      if (status == NAL_SUCCESS)
        status = _CudlGetVlanResult(node_, params_, txFlags_, rxFlags_, vlanId_, status);
      if (status != NAL_SUCCESS) return status;
      if (params_->StopOnCrcError && (rxFlags_ & NAL_RX_FLAG_CRC_ERROR)) continue;
      if (Verify()) return NAL_SUCCESS;
      --errors;
    }
    ++errors;
    return PacketFailedValidation();
  }

  NAL_STATUS ReceiveTolerantly() {
    const NAL_STATUS status = Receive();
    if (status == PacketFailedValidation()) {
      NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Unexpected packet detected, possibly MNG packet. Ignoring");
      return NAL_SUCCESS;
    }
    return status == NAL_SUCCESS && !Verify() ? PacketFailedValidation() : status;
  }

  bool EndsTheRun(NAL_STATUS status) {
    if (foreignInARow_ == kMostForeignFramesInARow) return true;
    if (status == NAL_SUCCESS) return false;
    if (status == PacketNotReceived())
      return !params_->ContinueOnMissingPacket || ++missing_ > kMostMissingFrames;
    return !params_->ContinueAfterVerifyError;
  }

  bool HasReachedCounts() const {
    const CUDL_VUDUZ_STATS& counted = node_->VuduzStats;
    const bool sentAll = IsLimit(params_->PacketsToSend) && counted.PacketsSent >= params_->PacketsToSend;
    return sentAll &&
           (!IsLimit(params_->PacketsToReceive) || counted.PacketsReceived >= params_->PacketsToReceive);
  }

  const Kind kind_;
  _ADAPTER_LIST* const node_;
  CUDL_TXRX_PARAMETERS* const params_;
  const u8* const destination_;
  const u16 dataLength_;
  const u8* const data_;

  const std::unique_ptr<u8[]> sent_ = NalNewArray<u8>(CUDL_MAX_FRAME_SIZE);
  const std::unique_ptr<u8[]> received_ = NalNewArray<u8>(CUDL_MAX_FRAME_SIZE);
  u32 built_ = 0;
  u32 sentLength_ = 0;
  u32 receivedLength_ = 0;
  u32 txFlags_ = NAL_TX_FLAG_END_OF_PACKET;
  u32 rxFlags_ = 0;
  u32 vlanId_ = 0;
  u32 missing_ = 0;
  u32 foreignInARow_ = 0;
};

}  // namespace

bool _CudlFastCheckPacketData(_ADAPTER_LIST* node, const u8* received, u32 receivedLength, const u8* sent,
                              u32 sentLength, u32 percentage) {
  const u32 length = std::min(receivedLength, sentLength);
  const u32 step = percentage == 0 || percentage > 100 ? 1 : 100 / percentage;
  const u32 difference = FindDifference(received, sent, length, step);
  if (difference < sentLength) {
    ++node->VuduzStats.VerificationErrors;
    KeepCorruptedFrame(node->CorruptedPacketData, received, sent, length, difference);
    return false;
  }
  ++node->VuduzStats.VerificationSuccess;
  node->CorruptedPacketData.Stored = false;
  return true;
}

NAL_STATUS _CudlGenericTestTransmitAndReceiveLockStep(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                                      const u8* destination, u16 dataLength, const u8* data,
                                                      u32* cancel) {
  if (node == nullptr || params == nullptr) return NAL_INVALID_PARAMETER;
  if (_CudlCheckIfTxOffloadIsRequired(node, params) || params->SegmentedFrameLength != 0)
    return NotImplemented();
  return LockStepRun(LockStepRun::Kind::kStandard, node, params, destination, dataLength, data).Run(cancel);
}

NAL_STATUS _CudlGenericTestTransmitAndReceiveLockStepWithMngTolerance(_ADAPTER_LIST* node,
                                                                      CUDL_TXRX_PARAMETERS* params,
                                                                      const u8* destination, u16 dataLength,
                                                                      const u8* data, u32* cancel) {
  if (node == nullptr || params == nullptr) return NAL_INVALID_PARAMETER;
  return LockStepRun(LockStepRun::Kind::kTolerant, node, params, destination, dataLength, data).Run(cancel);
}

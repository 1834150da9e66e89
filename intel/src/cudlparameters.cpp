// The parameter blocks that several families use, and the listing of one.
#include "intel/src/cudlparameters.h"

#include <cinttypes>

#include "intel/src/naldebug.h"

namespace {

constexpr u32 kFixedFrameSize = 1008;

}  // namespace

CUDL_TXRX_PARAMETERS _CudlRandomFrameParameters(u64 count, u32 minSize, u32 maxSize) {
  return {.PacketsToSend = count,
          .PacketSize = kFixedFrameSize,
          .MinRandomPacketSize = minSize,
          .MaxRandomPacketSize = maxSize,
          .HwErrorTolerance = 1,
          .MaxRestarts = 10,
          .PacketFormat = CUDL_FORMAT_RANDOM,
          .PacketVerifyPercentage = 100,
          .ClearStatsCounts = true,
          .StopOnCrcError = true,
          .ConfirmEveryTransmit = true,
          .GenerateRandomPacketData = true,
          .GenerateRandomPayloadData = true,
          .GenerateRandomPacketSize = true,
          .CheckHwErrors = true,
          .VerifyReceiveData = true};
}

CUDL_TXRX_PARAMETERS _CudlExternalLoopbackParameters(u64 count) {
  return {.PacketsToSend = count,
          .PacketsToReceive = count,
          .PacketSize = kFixedFrameSize,
          .PacketFormat = CUDL_FORMAT_INCREMENTING,
          .ClearStatsCounts = true,
          .VerifyReceiveData = true};
}

void CudlDebugPrintTxrxParametersStructure(const CUDL_TXRX_PARAMETERS* params) {
  struct Field {
    const char* Name;
    u64 Value;
  };
#define FIELD(name) \
  Field { #name, params->name }
  const Field fields[] = {FIELD(PacketCountLimit),
                          FIELD(PacketsToSend),
                          FIELD(PacketsToReceive),
                          FIELD(UseCustomDescriptor),
                          FIELD(PacketSize),
                          FIELD(MinRandomPacketSize),
                          FIELD(MaxRandomPacketSize),
                          FIELD(HwErrorTolerance),
                          FIELD(PacketPacingMicrosecondValue),
                          FIELD(TxQueueNumber),
                          FIELD(RxQueueNumber),
                          FIELD(MaxRestarts),
                          FIELD(OffloadMode),
                          FIELD(PacketFormat),
                          FIELD(PacketVerifyPercentage),
                          FIELD(SegmentedFrameLength),
                          FIELD(ClearStatsCounts),
                          FIELD(StopOnCrcError),
                          FIELD(FixedLinkWait),
                          FIELD(UseCudlHardwareStats),
                          FIELD(ContinueAfterVerifyError),
                          FIELD(ConfirmEveryTransmit),
                          FIELD(DontResetAdapter),
                          FIELD(DontStartAdapter),
                          FIELD(ContinueOnMissingPacket),
                          FIELD(AcceptBroadcastPackets),
                          FIELD(CalculatePacketDataCrc),
                          FIELD(GenerateRandomPacketData),
                          FIELD(GenerateRandomPayloadData),
                          FIELD(GenerateRandomPacketSize),
                          FIELD(GenerateRandomPayloadSize),
                          FIELD(SmartEchoDisabled),
                          FIELD(TxPacketPacingDisabled),
                          FIELD(CheckHwErrors),
                          FIELD(VlanStrippingEnabled),
                          FIELD(VlanFilterintEnabled),
                          FIELD(VerifyHwGeneratedCrc),
                          FIELD(VerifyPacketDataCrc),
                          FIELD(VerifyReceiveData),
                          FIELD(CheckSourceAddress)};
#undef FIELD
  for (const Field& field : fields) {
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "TxrxParameters->%s = %" PRIu64 "\n", field.Name, field.Value);
  }
}

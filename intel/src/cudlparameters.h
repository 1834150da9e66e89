// The parameter block of a transfer test: how many frames of which kind, and how strictly to check them.
#pragma once

#include "intel/src/nalrecords.h"

// Payload patterns; any other number gives zeros.
inline constexpr u16 CUDL_PAYLOAD_INCREMENTING = 0;
inline constexpr u16 CUDL_PAYLOAD_RANDOM = 1;
inline constexpr u16 CUDL_PAYLOAD_CALLER_DATA = 2;
inline constexpr u16 CUDL_PAYLOAD_ZEROS = 3;
inline constexpr u16 CUDL_PAYLOAD_ONES = 4;
inline constexpr u16 CUDL_PAYLOAD_AA = 5;
inline constexpr u16 CUDL_PAYLOAD_5A = 6;
inline constexpr u16 CUDL_PAYLOAD_FIVE_BYTE_CYCLE = 7;
inline constexpr u16 CUDL_PAYLOAD_LENGTH = 8;
inline constexpr u16 CUDL_PAYLOAD_THREE_BYTE_CYCLE = 9;
inline constexpr u16 CUDL_PAYLOAD_55 = 10;

// The header types that can be built.
inline constexpr u8 CUDL_HEADER_NONE = 0;
inline constexpr u8 CUDL_HEADER_RAW_802_3 = 1;
inline constexpr u8 CUDL_HEADER_DIAGNOSTIC = 2;

constexpr u64 CudlPacketFormat(u8 headerType, u16 payload) {
  return 0xFFFFFFFFFF000000 | u64{headerType} << 16 | payload;
}
inline constexpr u64 CUDL_FORMAT_INCREMENTING =
    CudlPacketFormat(CUDL_HEADER_DIAGNOSTIC, CUDL_PAYLOAD_INCREMENTING);
inline constexpr u64 CUDL_FORMAT_RANDOM = CudlPacketFormat(CUDL_HEADER_DIAGNOSTIC, CUDL_PAYLOAD_RANDOM);

// As a frame count; 0 means the same.
inline constexpr u64 CUDL_NO_LIMIT = 0xFFFFFFFF;
// As a queue number: each frame takes the next queue.
inline constexpr u32 CUDL_ROUND_ROBIN = 0xFFFFFFFF;

struct CUDL_CUSTOM_DESCRIPTOR {
  NAL_GENERIC_DESCRIPTOR Data;     // used unless High is 0; the low 16 bits of High are the length
  NAL_GENERIC_DESCRIPTOR Context;  // placed first unless it is all 0
};

struct CUDL_TXRX_PARAMETERS {
  u64 PacketCountLimit;
  u64 PacketsToSend;
  u64 PacketsToReceive;
  CUDL_CUSTOM_DESCRIPTOR CustomDescriptor;
  bool UseCustomDescriptor;
  u32 PacketSize;  // when it is not random
  u32 MinRandomPacketSize;
  u32 MaxRandomPacketSize;
  u32 HwErrorTolerance;              // receive errors after which a family stops restarting
  u32 PacketPacingMicrosecondValue;  // the wait after each frame; 0 means 2
  u32 TxQueueNumber;
  u32 RxQueueNumber;
  u8 ExpectedSourceAddress[NAL_MAC_ADDRESS_LENGTH];  // all 0 means any
  u32 MaxRestarts;
  u32 OffloadMode;
  u64 PacketFormat;
  u32 PacketVerifyPercentage;  // 0 and above 100 mean 100
  u32 SegmentedFrameLength;    // must be 0
  bool ClearStatsCounts;
  bool StopOnCrcError;        // a frame with a CRC error is not valid
  bool FixedLinkWait;         // wait six seconds and do not look at the link
  bool UseCudlHardwareStats;  // the family counts the frames sent
  bool ContinueAfterVerifyError;
  bool ConfirmEveryTransmit;
  bool DontResetAdapter;
  bool DontStartAdapter;
  bool ContinueOnMissingPacket;
  bool AcceptBroadcastPackets;
  bool CalculatePacketDataCrc;
  bool GenerateRandomPacketData;  // this and the next two have every frame built anew
  bool GenerateRandomPayloadData;
  bool GenerateRandomPacketSize;
  bool GenerateRandomPayloadSize;
  bool SmartEchoDisabled;
  bool TxPacketPacingDisabled;
  bool CheckHwErrors;
  bool VlanStrippingEnabled;
  bool VlanFilterintEnabled;
  bool VerifyHwGeneratedCrc;
  bool VerifyPacketDataCrc;
  bool VerifyReceiveData;
  bool CheckSourceAddress;

  bool HasRandomData() const { return GenerateRandomPacketData || GenerateRandomPayloadData; }
};

// The block of the preconfigured loopbacks: `count` random frames of `minSize` to `maxSize` bytes,
// each confirmed and compared whole; ten restarts and one hardware error are tolerated.
CUDL_TXRX_PARAMETERS _CudlRandomFrameParameters(u64 count, u32 minSize, u32 maxSize);

// The block of the external loopbacks: `count` equal frames of 1,008 bytes, each compared whole.
CUDL_TXRX_PARAMETERS _CudlExternalLoopbackParameters(u64 count);

void CudlDebugPrintTxrxParametersStructure(const CUDL_TXRX_PARAMETERS* params);

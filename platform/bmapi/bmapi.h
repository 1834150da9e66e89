// What the component uses of Broadcom's management library, libbmapi_x64.so.6.
//
// Every function returns a status, 0 for success. BmapiInitialize precedes all other calls, and
// BmapiInitDiag precedes a test. The caller sets a record's version. A text field need not be
// terminated when it is full.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kBmapiOk = 0;

enum BmapiAdapterKind : uint32_t {
  kBmapiKind5700 = 2,
  kBmapiKind5706 = 4,
  kBmapiKind57710 = 5,
  kBmapiKind5706Variant = 101
};
enum BmapiLinkStatus : uint32_t { kBmapiLinkUp = 4, kBmapiLinkDown = 5 };
enum BmapiLoopback : uint16_t { kBmapiMacLoopback = 0, kBmapiPhyLoopback = 1, kBmapiExternalLoopback = 3 };

struct BmapiAdapterInfo {
  static constexpr uint32_t kVersion = 7;
  uint32_t version = kVersion;
  uint32_t unused1[20] = {};
  uint32_t line_speed = 0;  // 0 unknown; 1, 2 and 3 are 10, 100 and 1000 Mb/s
  uint32_t unused2 = 0;
  uint32_t link_status = 0;
  uint32_t unused3[19] = {};
};
static_assert(sizeof(BmapiAdapterInfo) == 172 && offsetof(BmapiAdapterInfo, line_speed) == 84 &&
              offsetof(BmapiAdapterInfo, link_status) == 92);

// The library decides how much of the next two records it fills, so each ends in ample room.
struct BmapiPhysicalAdapter {
  static constexpr uint32_t kVersion = 7;
  uint32_t version = kVersion;
  uint32_t unused = 0;
  uint32_t kind = 0;
  char room[8180] = {};
};
static_assert(offsetof(BmapiPhysicalAdapter, kind) == 8);

struct BmapiBootCodeInfo {
  static constexpr uint32_t k5706Version = 3;
  static constexpr uint32_t k57710Version = 2;
  uint32_t version = 0;
  char boot_code_1[16] = {};
  char boot_code_2[16] = {};
  char pxe_code[16] = {};
  char room[8140] = {};
};
static_assert(offsetof(BmapiBootCodeInfo, boot_code_1) == 4 &&
              offsetof(BmapiBootCodeInfo, boot_code_2) == 20 && offsetof(BmapiBootCodeInfo, pxe_code) == 36);

struct BmapiFirmwareInfo {
  static constexpr uint32_t kVersion = 5;
  uint32_t version = kVersion;
  char unused[512] = {};
  char firmware[16] = {};
  char pxe_code[60] = {};
};
static_assert(sizeof(BmapiFirmwareInfo) == 592 && offsetof(BmapiFirmwareInfo, firmware) == 516 &&
              offsetof(BmapiFirmwareInfo, pxe_code) == 532);

struct BmapiAsfTable {
  uint32_t unused[394] = {};
  char firmware[28] = {};
};
static_assert(sizeof(BmapiAsfTable) == 1604 && offsetof(BmapiAsfTable, firmware) == 1576);

#pragma GCC visibility push(default)
extern "C" {

uint32_t BmapiGetVersion(uint32_t* major, uint32_t* minor, uint32_t* build);
uint32_t BmapiInitialize();
uint32_t BmapiUninitialize();
uint32_t BmapiGetHandleByServiceName(const char* interfaceName, uint32_t* handle);

uint32_t BmapiInitDiag(uint32_t handle);
uint32_t BmapiUnInitDiag(uint32_t handle);
uint32_t BmapiSuspendDriverEx(uint32_t handle);
uint32_t BmapiResumeDriverEx(uint32_t handle);

uint32_t BmapiGetPhyNic(uint32_t handle, BmapiPhysicalAdapter* record);
uint32_t BmapiGetBRCMNicInfoEx(uint32_t handle, BmapiAdapterInfo* record);
uint32_t BmapiGet5706FwInfo(uint32_t handle, BmapiBootCodeInfo* record);
uint32_t BmapiGet57710FwInfo(uint32_t handle, BmapiBootCodeInfo* record);
uint32_t BmapiGetFirmwareInfo(uint32_t handle, BmapiFirmwareInfo* record);
uint32_t BmapiGetASFTable(uint32_t handle, BmapiAsfTable* table);

uint32_t BmapiTestControlRegistersEx(uint32_t handle);
uint32_t BmapiTestMIIRegistersEx(uint32_t handle);
uint32_t BmapiTestEEPROMEx(uint32_t handle);
uint32_t BmapiTestInternalMemoryEx(uint32_t handle);
uint32_t BmapiTestInterruptEx(uint32_t handle);
uint32_t BmapiTestCPUEx(uint32_t handle);
uint32_t BmapiTestASF(uint32_t handle);
uint32_t BmapiTestLoopBackEx(uint32_t handle, uint16_t loopback);
uint32_t BmapiTestLEDsEx(uint32_t handle, uint16_t blinks);

}  // extern "C"
#pragma GCC visibility pop

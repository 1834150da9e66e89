// Handles, adapter kinds and marker files.
#include "network/vendors/broadcomqueries.h"

#include <optional>

#include "framework/fileutil.h"
#include "network/vendors/bmapierrors.h"
#include "platform/bmapi/bmapi.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/trace.h"

namespace {

std::optional<uint32_t> AdapterKind(unsigned int handle) {
  BmapiPhysicalAdapter record;
  if (!BmapiSucceeded("BmapiGetPhyNic", BmapiGetPhyNic(handle, &record))) return std::nullopt;
  return record.kind;
}

}  // namespace

void GetDeviceHandle(const char* interfaceName, unsigned int* handle) {
  uint32_t found = 0;
  if (const uint32_t status = BmapiGetHandleByServiceName(interfaceName, &found); status != kBmapiOk) {
    dbgprintf("BmapiGetHandleByServiceName(%s) failed! %u\n", interfaceName, status);
    throw ZelError("Could not get device handle using BMAPI", FindBmapiErrorMessage(status));
  }
  dbgprintf("BmapiGetHandleByServiceName(%s) succeeded\n", interfaceName);
  *handle = found;
}

bool Is57710Nic(unsigned int handle) { return AdapterKind(handle) == kBmapiKind57710; }

bool Is5706Nic(unsigned int handle) {
  if (!FileExists("/root/extloopbacktest")) return false;
  const std::optional<uint32_t> kind = AdapterKind(handle);
  return kind && (*kind == kBmapiKind5706 || *kind == kBmapiKind5706Variant);
}

bool IsBNX2MountPoint() { return FileExists("/tmp/bnx2.log"); }

bool IsBCM5700MountPoint() { return FileExists("/tmp/bcm5700.log"); }

bool BmapiSucceeded(const char* function, uint32_t status) {
  if (status != kBmapiOk) dbgprintf("%s() failed! %u\n", function, status);
  return status == kBmapiOk;
}

BmapiUse::BmapiUse() {
  const uint32_t status = BmapiInitialize();
  started_ = status == kBmapiOk;
  if (!started_) dbgprintf("BmapiInitialize() return %u\n", status);
}

BmapiUse::~BmapiUse() {
  if (!started_) return;
  if (const uint32_t status = BmapiUninitialize(); status != kBmapiOk) {
    dbgprintf("BmapiUninitialize() return %u\n", status);
  }
}

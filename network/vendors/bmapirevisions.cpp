// What the library tells of an adapter outside the self-tests: its family and its revisions.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string_view>

#include "framework/scopeexit.h"
#include "network/networkdevice.h"
#include "network/vendors/bmapibackend.h"
#include "network/vendors/broadcomqueries.h"
#include "platform/bmapi/bmapi.h"

namespace {

constexpr std::string_view kBcm57DeviceIds[] = {"1678", "1679", "165A", "165B", "163A", "16AA", "1648"};

template <size_t kSize>
std::string TextOf(const char (&field)[kSize]) {
  return {field, strnlen(field, kSize)};
}

// An adapter without boot code answers with arbitrary bytes.
void StorePxeRevision(const std::string& text, NetworkDevice& device) {
  const bool readable = std::all_of(
      text.begin(), text.end(), [](char c) { return (c >= ' ' && c <= '~') || (c >= '\t' && c <= '\r'); });
  device.SetPXECodeRev(readable ? text : "unavailable");
}

void StoreBootCodeRevisions(const BmapiBootCodeInfo& info, NetworkDevice& device) {
  std::istringstream words(TextOf(info.boot_code_1));
  if (std::string kind, revision; words >> kind >> revision) device.SetFWRev(revision);
  StorePxeRevision(TextOf(info.pxe_code), device);
}

void ReadFirmwareRevisions(unsigned int handle, NetworkDevice& device) {
  if (Is5706Nic(handle)) {
    BmapiBootCodeInfo info{.version = BmapiBootCodeInfo::k5706Version};
    if (BmapiSucceeded("BmapiGet5706FwInfo", BmapiGet5706FwInfo(handle, &info)))
      StoreBootCodeRevisions(info, device);
  } else if (Is57710Nic(handle)) {
    BmapiBootCodeInfo info{.version = BmapiBootCodeInfo::k57710Version};
    if (BmapiSucceeded("BmapiGet57710FwInfo", BmapiGet57710FwInfo(handle, &info)))
      StoreBootCodeRevisions(info, device);
  } else if (BmapiFirmwareInfo info;
             BmapiSucceeded("BmapiGetFirmwareInfo", BmapiGetFirmwareInfo(handle, &info))) {
    device.SetFWRev(TextOf(info.firmware));
    StorePxeRevision(TextOf(info.pxe_code), device);
  }
}

}  // namespace

bool BMAPI::IsBCM57Family() const {
  const NetworkDevice* device = GetNetworkDevice();
  return device != nullptr && device->GetVenID() == "14E4" &&
         std::count(std::begin(kBcm57DeviceIds), std::end(kBcm57DeviceIds), device->GetDevID()) > 0;
}

void BMAPI::AddBmapiInfo() {
  TraceVersion();
  const BmapiUse library;
  if (!library.Started()) return;

  NetworkDevice& device = *GetNetworkDevice();
  unsigned int handle = 0;
  GetDeviceHandle(device.GetInterface().c_str(), &handle);
  BmapiSucceeded("BmapiInitDiag", BmapiInitDiag(handle));
  const ScopeExit leaveDiagnosticMode([&] { BmapiSucceeded("BmapiUnInitDiag", BmapiUnInitDiag(handle)); });

  BmapiPhysicalAdapter physical;
  BmapiSucceeded("BmapiGetPhyNic", BmapiGetPhyNic(handle, &physical));
  if (!BmapiSucceeded("BmapiResumeDriverEx", BmapiResumeDriverEx(handle))) return;

  ReadFirmwareRevisions(handle, device);
  BmapiAsfTable table;
  if (BmapiSucceeded("BmapiGetASFTable", BmapiGetASFTable(handle, &table)))
    device.SetASFRev(TextOf(table.firmware));
}

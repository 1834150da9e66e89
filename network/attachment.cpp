// Which tests an adapter gets. This is the one file in which a device names its tests.
#include <algorithm>
#include <string_view>

#include "network/networkdevice.h"
#include "network/netxml.h"
#include "network/stack/dupmactest.h"
#include "network/stack/filetransfertest.h"
#include "network/stack/firmwaretest.h"
#include "network/stack/heartbeattest.h"
#include "network/stack/linktest.h"
#include "network/stack/macformattest.h"
#include "network/stack/maclisttests.h"
#include "network/stack/pingtest.h"
#include "network/stack/speedtest.h"
#include "network/stack/woltest.h"
#include "network/vendors/broadcomqueries.h"
#include "network/vendors/selftests.h"
#include "platform/zelcommon/platform.h"

namespace {

// Build settings.
constexpr std::string_view OemSubsystemVendorId = LANPROBE_OEM_VENDOR;
constexpr std::string_view OemSubsystemDeviceIds[] = {LANPROBE_OEM_DEVICES};

bool IsExcludedOemAdapter(const NetworkDevice& adapter) {
  return adapter.GetVenID() == "15B3" && adapter.GetDevID() == "673C" &&
         adapter.GetSubVenID() == OemSubsystemVendorId &&
         std::ranges::count(OemSubsystemDeviceIds, adapter.GetSubDevID()) > 0;
}

// What the skip list takes out of an adapter's self-tests.
struct Skipped {
  bool extLoopback = false;
  bool led = false;
};

void AttachSelfTests(NetworkDevice& adapter, Skipped skipped, XmlObject& deviceXml) {
  const auto attach = [&](std::initializer_list<MAPITestId> ids) {
    for (const MAPITestId id : ids) {
      if ((id == kExternalLoopbackTest && skipped.extLoopback) || (id == kLedTest && skipped.led)) continue;
      adapter.AddTestAndId(NewSelfTest(id, &adapter), deviceXml);
    }
  };

  if (adapter.GetManufacturer() == netxml::Intel) {
    attach(
        {kMacRegisterTest, kInterruptTest, kPhyLoopbackTest, kExternalLoopbackTest, kFifoTest, kEepromTest});
  } else if (adapter.GetManufacturer() == netxml::NetXen) {
    attach({kMacRegisterTest, kInterruptTest, kEepromTest, kExternalLoopbackTest});
  } else if (adapter.GetManufacturer() == netxml::Broadcom) {
    const BmapiUse library;
    if (!library.Started()) return;
    unsigned int handle = 0;
    GetDeviceHandle(adapter.GetInterface().c_str(), &handle);

    attach({kMacRegisterTest, kMiiRegisterTest, kEepromTest, kInternalMemoryTest, kInterruptTest,
            kMacLoopbackTest, kPhyLoopbackTest, kExternalLoopbackTest, kLedTest, kFifoTest});
    adapter.AddTestAndId(new NICFirmwareTest(&adapter), deviceXml);
    if (kovIsFactory() && Is5706Nic(handle) && !IsBNX2MountPoint()) {
      attach({kPciExpressBusTest, kNvramChecksumTest});
    } else {
      attach({kLinkTest, kSpeedTest});
    }
    attach({kCpuTest});
  }
}

}  // namespace

void NetworkDevice::AttachTests(XmlObject& deviceXml, bool catalog) {
  if (!catalog && (!kovIsFactory() || IsExcludedOemAdapter(*this))) return;

  if (kovIsFactory() && (catalog || !GetIPAddress().empty())) {
    AddTestAndId(new NetCableTest(this), deviceXml);
    AddTestAndId(new NICWolTest(this), deviceXml);
    AddTestAndId(new NetHeartbeatTest(this), deviceXml);
    AddTestAndId(new NetFileTransferTest(this), deviceXml);
  }

  AddTestAndId(new MACaddrVerifyTest(this), deviceXml);
  AddTestAndId(new NetLinkTest(this), deviceXml);
  AddTestAndId(new NICSpeedTest(this), deviceXml);
  AddTestAndId(new MacBadAddrCheckTest(this), deviceXml);

  bool skipMacRange = false;
  Skipped skipped;
  CheckTestsToSkip(skipMacRange, skipped.extLoopback, skipped.led);
  if (!skipMacRange) AddTestAndId(new MacRangeCheckTest(this), deviceXml);
  AddTestAndId(new DupMACTest(this), deviceXml);
  AttachSelfTests(*this, skipped, deviceXml);
}

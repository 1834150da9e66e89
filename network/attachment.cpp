// Which tests an adapter gets. This is the one file in which a device names its tests.
#include <algorithm>
#include <string_view>

#include "network/networkdevice.h"
#include "network/tests/linktest.h"
#include "network/tests/speedtest.h"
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

}  // namespace

void NetworkDevice::AttachTests(XmlObject& deviceXml, bool catalog) {
  if (!catalog && (!kovIsFactory() || IsExcludedOemAdapter(*this))) return;

  AddTestAndId(new NetLinkTest(this), deviceXml);
  AddTestAndId(new NICSpeedTest(this), deviceXml);
}

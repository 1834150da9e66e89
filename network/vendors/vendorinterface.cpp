// The way from identification to the vendors' back-ends.
#include "network/vendorinterface.h"

#include "network/networkdevice.h"
#include "network/pcifunction.h"
#include "network/vendors/bmapibackend.h"
#include "platform/zelcommon/text.h"

// Reads the vendor id as hexadecimal and, for a Broadcom adapter outside the BCM57 family, has a
// BMAPI back-end add its information.
void VendorInterface::UpdateVendorSpecificInformation() {
  if (StringParseUtility::ParseLong(device_->GetVenID(), 16) != pcivendor::kBroadcom) return;
  BMAPI backEnd(device_);
  if (!backEnd.IsBCM57Family()) backEnd.AddBmapiInfo();
}

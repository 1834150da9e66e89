// Refreshes what only an adapter's vendor can tell about it.
#pragma once

class NetworkDevice;

class VendorInterface {
 public:
  explicit VendorInterface(NetworkDevice* device) : device_(device) {}

  // Reads the revisions of a Broadcom adapter outside the BCM57 family; other adapters stay as they
  // are. Throws ZelError when Broadcom's library does not know the adapter.
  void UpdateVendorSpecificInformation();

 private:
  NetworkDevice* device_;
};

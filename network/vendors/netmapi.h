// The hardware self-tests' numbers, and what every vendor's back-end offers.
#pragma once

class NetworkDevice;

enum MAPITestId : unsigned short {
  kMacRegisterTest = 0,
  kMiiRegisterTest = 1,
  kEepromTest = 2,
  kInternalMemoryTest = 3,
  kInterruptTest = 4,
  kMacLoopbackTest = 5,
  kPhyLoopbackTest = 6,
  kExternalLoopbackTest = 7,
  kCpuTest = 8,
  kLedTest = 9,
  kAsfTest = 10,
  kLinkTest = 11,
  kFifoTest = 12,
  kSpeedTest = 13,
  kPciExpressBusTest = 14,
  kNvramChecksumTest = 15,
};

// A back-end lives for one run, on a device that it does not own.
class NetMAPI {
 public:
  explicit NetMAPI(NetworkDevice* device) : device_(device) {}
  virtual ~NetMAPI() = default;

  // Initialize throws ZelError, and then needs no Uninitialize. Uninitialize never throws.
  virtual void Initialize() = 0;
  virtual void Uninitialize() = 0;

  // Returns when the test passed and throws ZelError when it failed. `result` brings the LED test's
  // blink count in and takes the speed test's Mb/s out.
  virtual void RunDiagnostics(unsigned short testId, unsigned short& result) = 0;

  NetworkDevice* GetNetworkDevice() const { return device_; }

 private:
  NetworkDevice* device_;
};

// The row of a back-end's table that has the test's `id`, or null.
template <class Row, auto kCount>
const Row* FindTestRow(const Row (&table)[kCount], unsigned short testId) {
  for (const Row& row : table) {
    if (row.id == testId) return &row;
  }
  return nullptr;
}

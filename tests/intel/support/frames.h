// Sending and receiving single frames on an open adapter.
#pragma once

#include <numeric>
#include <vector>

#include "tests/intel/support/selftest.h"

namespace inteltest {

using Frame = std::vector<u8>;

// A frame to the adapter's own address, whose other bytes count up from `first`.
inline Frame FrameTo(const sim::Adapter& adapter, size_t length, u8 first = 0) {
  Frame frame(length);
  std::iota(frame.begin(), frame.end(), first);
  std::copy(adapter.config().mac.begin(), adapter.config().mac.end(), frame.begin());
  return frame;
}

// The outcome's text.
inline std::string Send(NAL_ADAPTER_HANDLE adapter, const Frame& frame) {
  return Text(NalTransmitDataAndConfirm(adapter, frame.data(), frame.size(), 0, nullptr));
}

// Empty when there is none.
inline Frame Receive(NAL_ADAPTER_HANDLE adapter, u32 room = CUDL_MAX_FRAME_SIZE) {
  Frame frame(room);
  frame.resize(NalReceiveData(adapter, frame.data(), &room, nullptr) == NAL_SUCCESS ? room : 0);
  return frame;
}

// Starts the adapter and both its units.
inline void StartUnits(NAL_ADAPTER_HANDLE adapter) {
  ASSERT_EQ(Text(NalStartAdapter(adapter)), kPassed);
  ASSERT_EQ(Text(NalSetTransmitUnit(adapter, true)), kPassed);
  ASSERT_EQ(Text(NalSetReceiveUnit(adapter, true)), kPassed);
}

inline sim::MacAddress MacAddressOf(NAL_ADAPTER_HANDLE adapter) {
  sim::MacAddress address{};
  EXPECT_EQ(Text(NalReadAdapterMacAddress(adapter, address.data())), kPassed);
  return address;
}

}  // namespace inteltest

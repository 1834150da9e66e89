// A Broadcom adapter, as the stand-in for the vendor's library sees it.
#pragma once

#include <memory>

#include "platform/bmapi/simulatedadapter.h"
#include "sim/hardware/adapter.h"

namespace sim {

class BroadcomAdapter : public Adapter {
 public:
  BroadcomAdapter(const AdapterConfig& config, HostMemory& memory);

  BmapiSimulatedAdapter& library_view() { return library_view_; }

 private:
  BmapiSimulatedAdapter library_view_;
};

std::unique_ptr<Adapter> MakeBroadcomAdapter(const AdapterConfig& config, HostMemory& memory);

}  // namespace sim

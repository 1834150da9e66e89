// The driver's bookkeeping: users, claims, regions and configuration space.
#include "sim/driver/driver.h"

#include <algorithm>

#include "sim/driver/requests.h"
#include "sim/hardware/adapter.h"

namespace sim {
namespace {

constexpr u32 kRefused = 1;
constexpr u32 kConfigSpaceSize = 4096;
constexpr size_t kVersionSize = 32;
constexpr u32 kIoResource = 1;
constexpr u32 kMemoryResource = 2;

bool Contains(const std::vector<PciAddress>& list, PciAddress address) {
  return std::find(list.begin(), list.end(), address) != list.end();
}

u64 HandleOf(const PciFunction& function) { return reinterpret_cast<u64>(&function); }

}  // namespace

// A caller that sends a field where the layout has none, or leaves out a preset, would have its
// request misread by the real driver. Such a request aborts the run.
void Driver::CheckLayout(unsigned long group, const RequestLayout& layout, const Request& request) const {
  const auto fail = [&](const char* what, size_t offset) {
    MachineCheck("driver request %#lx function %lu: %s at byte %zu", group, layout.function, what, offset);
  };
  if (request.size() != layout.size) {
    MachineCheck("driver request %#lx function %lu: %u bytes of data where it takes %u", group,
                 layout.function, request.size(), layout.size);
  }
  if (request.Get<u32>(field::kHeaderUnused) != 0) {
    fail("a header field that is not used is set", field::kHeaderUnused);
  }
  if (layout.status_preset_to_one && request.Get<u32>(field::kResult) != 1) {
    fail("a status that is not preset to 1", field::kData);
  }

  const u8* block = request.Field(0, field::kData + layout.size);
  const std::optional<size_t> stray =
      checks_as_before_ ? StrayByteEachByte(layout, block) : StrayByte(layout, block);
  if (stray) fail("a byte where nothing is passed is set", *stray);
}

bool Driver::Serve(unsigned long request, void* block) {
  if (block == nullptr) return false;
  const Request parsed(block);
  const RequestLayout* layout =
      checks_as_before_ ? SearchLayout(request, parsed.function()) : LayoutOf(request, parsed.function());
  if (layout == nullptr) return false;
  CheckLayout(request, *layout, parsed);
  switch (request) {
    case kSystemGroup:
      return ServeSystem(parsed);
    case kConfigurationGroup:
      return ServeConfiguration(parsed);
    default:
      return ServeDevice(parsed);
  }
}

PciFunction* Driver::FunctionAt(const Request& request, size_t offset) const {
  const auto [bus, slot, unused, segment] = request.Get<std::array<u8, 4>>(offset);
  return segment == 0 ? bus_.Find({bus, static_cast<u8>(slot & 31), static_cast<u8>(slot >> 5)}) : nullptr;
}

bool Driver::ServeConfiguration(const Request& request) {
  if (request.function() < kReadDword || request.function() > kWriteMasked) return false;
  const u32 index = request.Get<u32>(field::kIndex);
  const bool in_range = index < kConfigSpaceSize / 4;
  PciFunction* function = in_range ? FunctionAt(request, field::kLocation) : nullptr;
  request.Set<u32>(field::kResult, in_range ? 0 : kRefused);

  if (request.function() == kReadDword) {
    request.Set<u32>(field::kValue, function != nullptr ? function->ReadConfig(4 * index, 4) : 0xFFFFFFFF);
  } else if (function != nullptr && request.function() == kWriteDword) {
    bus_.WriteConfig(*function, 4 * index, 4, request.Get<u32>(field::kValue));
  } else if (function != nullptr) {
    for (u32 byte = 0; byte < 4; ++byte) {
      if ((request.Get<u8>(field::kByteMask) >> byte & 1) == 0) continue;
      bus_.WriteConfig(*function, 4 * index + byte, 1, request.Get<u8>(field::kMaskedValue + byte));
    }
  }
  return true;
}

bool Driver::ServeDevice(const Request& request) {
  switch (request.function()) {
    case kIsInUse: {
      const PciFunction* function = FunctionAt(request, field::kClaimLocation);
      request.Set<u8>(field::kClaimAnswer, function != nullptr && IsClaimed(function->address()) ? 1 : 0);
      return true;
    }
    case kMarkInUse:
      MarkInUse(request);
      return true;
    case kRequestRegions:
      RequestRegions(request);
      return true;
    case kReleaseRegions: {
      const PciFunction* function = FunctionAt(request, field::kLocation);
      const bool known = function != nullptr && request.Get<u64>(field::kDeviceHandle) == HandleOf(*function);
      if (known) std::erase(regions_, function->address());
      request.Set<u32>(field::kResult, known ? 0 : kRefused);
      return true;
    }
    case kGetUsers:
      request.Set<u32>(field::kResult, users_ + other_users_);
      return true;
    case kAddUser:
      ++users_;
      return true;
    case kRemoveUser:
      if (users_ == 0) MachineCheck("the driver's user count fell below zero");
      --users_;
      return true;
    case kGetVersion:
      version_.copy(reinterpret_cast<char*>(request.Field(field::kResult, kVersionSize)), kVersionSize);
      return true;
    case kReadExpressByte:
    case kWriteExpressByte:
      AccessExpressByte(request);
      return true;
    default:
      return false;
  }
}

void Driver::AccessExpressByte(const Request& request) {
  PciFunction* function = FunctionAt(request, field::kLocation);
  const u32 offset = request.Get<u32>(field::kIndex);
  const bool valid = function != nullptr && offset < kConfigSpaceSize;
  request.Set<u32>(field::kResult, valid ? 0 : kRefused);
  if (!valid) return;
  if (request.function() == kReadExpressByte) {
    request.SetValue(field::kValue, 1, function->ReadConfig(offset, 1));
  } else {
    bus_.WriteConfig(*function, offset, 1, request.Get<u8>(field::kValue));
  }
}

bool Driver::IsClaimed(PciAddress address) const {
  return Contains(claims_, address) || Contains(other_claims_, address);
}

void Driver::MarkInUse(const Request& request) {
  bool accepted = false;
  if (const PciFunction* function = FunctionAt(request, field::kClaimLocation)) {
    if (request.Get<u8>(field::kClaimWanted) == 0) {
      accepted = std::erase(claims_, function->address()) != 0;
    } else if (!IsClaimed(function->address())) {
      claims_.push_back(function->address());
      accepted = true;
    }
  }
  request.Set<u8>(field::kClaimAnswer, accepted ? 1 : 0);
}

void Driver::RequestRegions(const Request& request) {
  const PciFunction* function = FunctionAt(request, field::kLocation);
  const bool granted = function != nullptr && grants_regions_;
  request.Set<u32>(field::kResult, granted ? 0 : kRefused);
  if (!granted) return;

  for (int bar = 0; bar < PciFunction::kRomBar; ++bar) {
    const PciFunction::BarKind kind = function->bar(bar).kind;
    if (kind == PciFunction::BarKind::kNone) continue;
    const size_t resource = field::kResources + bar * field::kResourceSize;
    request.Set<u32>(resource, kind == PciFunction::BarKind::kIo ? kIoResource : kMemoryResource);
    request.Set<u64>(resource + sizeof(u32), function->BarAddress(bar));
  }
  request.Set<u64>(field::kDeviceHandle, HandleOf(*function));

  // The regions of an adapter with a network driver are that driver's: there is nothing to give back.
  const auto* adapter = dynamic_cast<const Adapter*>(function);
  if (adapter == nullptr || !adapter->config().has_driver) regions_.push_back(function->address());
}

std::vector<std::string> Driver::Leftovers() const {
  const std::pair<size_t, const char*> held[] = {
      {users_, " users"},
      {claims_.size(), " claims"},
      {regions_.size(), " regions"},
      {kernel_mappings_.size(), " kernel mappings"},
      {process_mappings_.size(), " process mappings"},
      {memory_.block_count(), " DMA blocks"},
  };
  std::vector<std::string> lines;
  for (const auto& [count, what] : held) {
    if (count != 0) lines.push_back(std::to_string(count) + what);
  }
  return lines;
}

}  // namespace sim

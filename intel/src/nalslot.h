// The one pattern of the entry points: check the handle, then call a slot. For the core's own use.
#pragma once

#include <type_traits>

#include "intel/src/naladapter.h"
#include "intel/src/nalstatus.h"

namespace nalslot {

using Slots = NAL_ADAPTER_DISPATCH_TABLE;

// The slot's answer, or what stands for an invalid handle or for an empty slot.
template <typename Result, typename... Parameters, typename... Arguments>
Result CallOr(std::type_identity_t<Result> invalid, std::type_identity_t<Result> empty,
              NAL_SLOT<Result, Parameters...> Slots::*slot, NAL_ADAPTER_HANDLE adapter,
              Arguments... arguments) {
  if (!_NalIsHandleValidFunc(adapter)) return invalid;
  const auto operation = adapter->Dispatch.*slot;
  return operation != nullptr ? operation(adapter, arguments...) : empty;
}

// An operation that returns a status.
template <typename Slot, typename... Arguments>
NAL_STATUS Call(Slot slot, NAL_ADAPTER_HANDLE adapter, Arguments... arguments) {
  return CallOr(InvalidHandle(), NotImplemented(), slot, adapter, arguments...);
}

// One whose success is an event that somebody may have registered for.
template <typename Slot, typename... Arguments>
NAL_STATUS CallAndNotify(NAL_EVENT_CALLBACK NAL_ADAPTER_STRUCTURE::*event, Slot slot,
                         NAL_ADAPTER_HANDLE adapter, Arguments... arguments) {
  const NAL_STATUS status = Call(slot, adapter, arguments...);
  if (status == NAL_SUCCESS && (adapter->*event).Function != nullptr)
    (adapter->*event).Function((adapter->*event).Context);
  return status;
}

// One that also needs `result` not to be null.
template <typename Slot, typename... Arguments>
NAL_STATUS CallFor(const void* result, Slot slot, NAL_ADAPTER_HANDLE adapter, Arguments... arguments) {
  if (result == nullptr && _NalIsHandleValidFunc(adapter)) return NAL_INVALID_PARAMETER;
  return Call(slot, adapter, arguments...);
}

// One for which an invalid handle is an invalid parameter like any other that is not `acceptable`.
template <typename Slot, typename... Arguments>
NAL_STATUS CallIf(bool acceptable, Slot slot, NAL_ADAPTER_HANDLE adapter, Arguments... arguments) {
  if (!acceptable) return NAL_INVALID_PARAMETER;
  return CallOr(NAL_INVALID_PARAMETER, NotImplemented(), slot, adapter, arguments...);
}

// An operation that returns a value: 0 or false when there is no answer.
template <typename Slot, typename... Arguments>
auto Ask(Slot slot, NAL_ADAPTER_HANDLE adapter, Arguments... arguments) {
  return CallOr({}, {}, slot, adapter, arguments...);
}

}  // namespace nalslot

// The registry that gives each status its text.
#include <array>

#include "intel/src/nalstatus.h"

namespace {

constexpr u32 kStatusMarker = 0x08600000;

struct StatusText {
  NAL_STATUS Status;
  const char* Text;
};

// Filled from the front and never cleared; a status of 0 marks a free entry.
std::array<StatusText, 1000> Global_CodeStruct;

// The entry of `status`, else the first free one, else null.
StatusText* FindEntry(NAL_STATUS status) {
  for (StatusText& entry : Global_CodeStruct) {
    if (entry.Status == status || entry.Status == 0) return &entry;
  }
  return nullptr;
}

}  // namespace

NAL_STATUS NalMakeCode(u32 type, u32 layer, u32 code, const char* text) {
  if (type == 0 && code == 0) return NAL_SUCCESS;
  const NAL_STATUS status = type << 30 | layer << 16 | code | kStatusMarker;
  StatusText* entry = FindEntry(status);
  if (entry != nullptr && entry->Status == 0) *entry = {status, text};
  return status;
}

const char* NalGetStatusCodeDescription(NAL_STATUS status) {
  if (status == NAL_SUCCESS) return "Success";
  if (status == NAL_INVALID_PARAMETER) return "A parameter was invalid";
  const StatusText* entry = FindEntry(status);
  return entry != nullptr ? entry->Text : nullptr;
}

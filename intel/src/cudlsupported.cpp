// Asking a family for its tests.
#include "intel/src/cudlsupported.h"

#include <algorithm>
#include <span>

namespace {

bool Holds(std::span<const u32> ids, u32 id) { return std::ranges::find(ids, id) != ids.end(); }

}  // namespace

NAL_STATUS CudlGetSupportedTests(_ADAPTER_LIST* node, u32* count, u32* ids) {
  if (node == nullptr || count == nullptr) return NAL_INVALID_PARAMETER;
  if (ids == nullptr) {
    *count = CUDL_MAX_TESTS;
    return NotEnoughSpace();
  }
  const u32 room = std::min(*count, CUDL_MAX_TESTS);
  const NAL_STATUS status = _CudlCallSlot(&CUDL_FUNC_POINTERS::CudlFuncGetSupportedTests, node, count, ids);
  if (status != NAL_SUCCESS || *count >= room) return status;

  const std::span<const u32> listed(ids, *count);
  if (Holds(listed, CUDL_TEST_MAC_LOOPBACK) || Holds(listed, CUDL_TEST_PHY_LOOPBACK))
    ids[(*count)++] = CUDL_TEST_LOOPBACK;
  return NAL_SUCCESS;
}

bool CudlIsTestSupported(_ADAPTER_LIST* node, u32 id) {
  u32 ids[CUDL_MAX_TESTS] = {};
  u32 count = CUDL_MAX_TESTS;
  CudlGetSupportedTests(node, &count, ids);  // what it did not fill stays 0, which names no test
  return id != 0 && Holds(ids, id);
}

NAL_STATUS CudlTestList::Status() const { return *count_ <= room_ ? NAL_SUCCESS : NotEnoughSpace(); }

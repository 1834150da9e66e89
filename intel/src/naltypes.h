// The integer types of the Intel layers, and the status that their operations return.
#pragma once

#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;

// 0 is success and 1 an invalid parameter; any other value is made by NalMakeCode.
using NAL_STATUS = u32;

inline constexpr NAL_STATUS NAL_SUCCESS = 0;
inline constexpr NAL_STATUS NAL_INVALID_PARAMETER = 1;

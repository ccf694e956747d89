#pragma once
// The kernel's status values. A kernel status is 32 bits; values with the top bit set are errors.
#include "platform/kosva/kosvaTypes.h"

namespace nKERNEL {

using tNtStatus = i32;

constexpr tNtStatus ntStatus(u32 value) { return static_cast<tNtStatus>(value); }

inline constexpr tNtStatus kNtStatusSuccess = 0;
inline constexpr tNtStatus kNtStatusPending = 0x103;
inline constexpr tNtStatus kNtStatusUnsuccessful = ntStatus(0xC0000001);
inline constexpr tNtStatus kNtStatusInvalidParameter = ntStatus(0xC000000D);
inline constexpr tNtStatus kNtStatusInvalidDeviceRequest = ntStatus(0xC0000010);
inline constexpr tNtStatus kNtStatusDeletePending = ntStatus(0xC0000056);
inline constexpr tNtStatus kNtStatusInsufficientResources = ntStatus(0xC000009A);
inline constexpr tNtStatus kNtStatusNotSupported = ntStatus(0xC00000BB);
inline constexpr tNtStatus kNtStatusDriverInternalError = ntStatus(0xC0000183);
inline constexpr tNtStatus kNtStatusDriverUnableToLoad = ntStatus(0xC000026C);

constexpr bool ntSuccess(tNtStatus status) { return status >= 0; }

}  // namespace nKERNEL

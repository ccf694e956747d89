#pragma once
// Control codes, event codes and states of the supervisor life cycle.
#include "platform/kosva/kosvaTypes.h"

namespace nRSLAY100 {

// Codes of control, in pairs that undo each other; from kFirstParameterCode up a supervisor's own
// operations, which carry parameter blocks.
enum tSupervisorControlCode : u32 {
  kCommit = 1,
  kStart = 2,
  kStop = 3,
  kUncommit = 4,
  kArm = 4100,
  kDisarm = 4101,
  kForwardToPrimitive = 4102,
  kFirstParameterCode = 257,
};

// Codes with which the other operations open their event guards.
enum tSupervisorEvent : u32 {
  kEventInitialize = 4096,
  kEventLink = 4097,
  kEventReserveResource = 4098,
  kEventLinkResource = 4099,
  kEventUnlinkResource = 4102,
  kEventReleaseResource = 4103,
  kEventUnlink = 4104,
  kEventCommitCancel = 4105,
};

enum tSupervisorState : i32 {
  kStateNone = 0,
  kStateInitialized = 10,
  kStateLinked = 20,
  kStateReserved = 30,
  kStateResourcesLinked = 40,
  kStateCommitted = 50,
  kStateArmed = 60,
  kStateRunning = 70,
};

}  // namespace nRSLAY100

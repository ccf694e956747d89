#pragma once
// The module main, which the platform, the wrapper and the create and cleanup paths call.
#include "platform/kosva/kosvaTypes.h"

enum tModuleMessage : u32 {
  kModuleLoad = 0,
  kModuleUnload = 1,
  kModuleOpen = 2,
  kModuleCleanup = 3,
};

// Load counts one more load of the static objects, unload one less; every other message does nothing.
// Always 0.
extern "C" i32 ssMain(u32 message);

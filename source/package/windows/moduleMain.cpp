/*
 * Turns load and unload messages into one step up or down of the static objects' lifetime count.
 */
#include "source/package/windows/moduleMain.h"

#include "source/package/staticConstruction.h"

extern "C" i32 ssMain(u32 message) {
  switch (message) {
    case kModuleLoad:
      nACQRT100::callStaticConstructors();
      break;
    case kModuleUnload:
      nACQRT100::callStaticDestructors();
      break;
    default:
      break;
  }
  return 0;
}

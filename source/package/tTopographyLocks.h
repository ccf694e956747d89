#pragma once
// The lock records that guard the lazy decompression of each routing topography and of its
// components, and the constructor-table entries that build them with the topography's registration.
// The routing code merges a record's open status into its own before it takes the lock, counts its
// users of the decompressed data under it and cleans up when the count returns to 0; whatever is
// still decompressed at the last unload is cleaned up by the exit list.
#include <array>

#include "platform/kosva/tSync.h"
#include "platform/rtgrf/tDecompressor.h"
#include "source/package/tClassRegistration.h"

namespace nACQRT100 {

struct tTopographyLockRecord {
  i32 openStatus = 0;
  nKOSVA::tSync* lock = nullptr;
  const nRTGRF230::tTopographyInformation* information = nullptr;
  void* buffer = nullptr;
  u64 references = 0;

  void open();
  void close();
};

struct tComponentLockRecord {
  nERTRC100::tStatus2 status;
  nKOSVA::tSync* lock = nullptr;
  nRTGRF230::tComponentConfigurationNode* nodes = nullptr;
  void* buffer = nullptr;
  u64 references = 0;

  void open();
  void close();
};

// The records of topography class T, which lives from the first load to the last unload.
template <class T>
class tTopographyLocks {
 public:
  static tTopographyLockRecord& topography() { return topography_; }
  static tComponentLockRecord& components() { return components_; }

  // Each topography's lock is opened right before its registration.
  static void constructTopography() {
    topography_.open();
    registerStaticDestructor(&closeTopography);
    tClassRegistration<T>::construct();
  }
  static void constructComponents() {
    components_.open();
    registerStaticDestructor(&closeComponents);
  }

 private:
  static void closeTopography() { topography_.close(); }
  static void closeComponents() { components_.close(); }

  static inline tTopographyLockRecord topography_;
  static inline tComponentLockRecord components_;
};

// The constructor-table entries of the topographies: each topography's lock and registration in
// order, then the component locks of all of them.
template <class... T>
constexpr std::array<tStaticFunction, 2 * sizeof...(T)> topographiesOf(tClassList<T...>) {
  return {&tTopographyLocks<T>::constructTopography..., &tTopographyLocks<T>::constructComponents...};
}

}  // namespace nACQRT100

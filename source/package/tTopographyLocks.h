#pragma once
// The constructor-table entries that open each topography's lock records with its registration,
// and close them in the exit list.
#include <array>

#include "source/package/tClassRegistration.h"
#include "source/routing/tLockRecords.h"

namespace nACQRT100 {

// The records of topography class T, which lives from the first load to the last unload.
template <class T>
class tTopographyLocks {
 public:
  static tTopographyLockRecord& topography() { return tLockRecords<T>::topography; }
  static tComponentLockRecord& components() { return tLockRecords<T>::components; }

  // Each topography's lock is opened right before its registration.
  static void constructTopography() {
    topography().open();
    registerStaticDestructor(&closeTopography);
    tClassRegistration<T>::construct();
  }
  static void constructComponents() {
    components().open();
    registerStaticDestructor(&closeComponents);
  }

 private:
  static void closeTopography() { topography().close(); }
  static void closeComponents() { components().close(); }
};

// The constructor-table entries of the topographies: each topography's lock and registration in
// order, then the component locks of all of them.
template <class... T>
constexpr std::array<tStaticFunction, 2 * sizeof...(T)> topographiesOf(tClassList<T...>) {
  return {&tTopographyLocks<T>::constructTopography..., &tTopographyLocks<T>::constructComponents...};
}

}  // namespace nACQRT100

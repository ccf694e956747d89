#pragma once
// The registration of one class, built by its entry in the constructor table and destroyed by the
// exit list: while it lives, the class can be created by its name.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "platform/obmod/tObject.h"
#include "source/package/staticConstruction.h"

namespace nACQRT100 {

template <class T>
class tClassRegistration {
 public:
  static void construct() {
    // The name is built in platform storage and the registry copies it; when that storage is
    // refused the class is registered with an empty name, and cannot be found by it.
    const std::size_t length = std::strlen(T::className());
    char* name = static_cast<char*>(nKOSVA::memNewUsingCRT(length + 1, 0, nullptr));
    if (name != nullptr) std::memcpy(name, T::className(), length + 1);
    new (&storage_) nOBMOD100::tClassImplementation(name != nullptr ? name : "", &T::newInstance,
                                                    T::deleter(), T::classID());
    nKOSVA::memDelete(name);
    // A registration that the exit list cannot remove would outlive the module's code; it is undone
    // at once instead, and the class is not creatable.
    if (registerStaticDestructor(&destroy) != 0) destroy();
  }

 private:
  static void destroy() {
    std::launder(reinterpret_cast<nOBMOD100::tClassImplementation*>(&storage_))->~tClassImplementation();
  }

  alignas(nOBMOD100::tClassImplementation) static inline std::byte
      storage_[sizeof(nOBMOD100::tClassImplementation)];
};

template <class... T>
struct tClassList {};

// The constructor-table entries that register every class of the list.
template <class... T>
constexpr std::array<tStaticFunction, sizeof...(T)> registrationsOf(tClassList<T...>) {
  return {&tClassRegistration<T>::construct...};
}

// Joins groups of constructor-table entries into one table, in order.
template <std::size_t... N>
constexpr auto joinTables(const std::array<tStaticFunction, N>&... groups) {
  std::array<tStaticFunction, (N + ... + 0)> table{};
  std::size_t next = 0;
  ((std::copy(groups.begin(), groups.end(), table.begin() + static_cast<std::ptrdiff_t>(next)), next += N),
   ...);
  return table;
}

}  // namespace nACQRT100

#pragma once
// Creation of heap objects from the platform allocator, with the failure reported into a status.
#include <memory>
#include <new>
#include <utility>

#include "platform/ertrc/tStatus2.h"

namespace nERTRC100 {

// Returns the new object, or null: with an error status at entry nothing is created; when storage is
// refused the status becomes -50352.
template <class T, class... A>
T* newObject(tStatus2& status, A&&... arguments) {
  if (status.isFatal()) return nullptr;
  T* object = new (std::nothrow) T(std::forward<A>(arguments)...);
  if (object == nullptr) status.raise(kStatusAllocationFailed);
  return object;
}

template <class T, class... A>
std::unique_ptr<T> makeOwned(tStatus2& status, A&&... arguments) {
  return std::unique_ptr<T>(newObject<T>(status, std::forward<A>(arguments)...));
}

// Makes `member` from `arguments` and a status of its own, which is merged into `status`: of a set of
// members built one after another, one that fails stays null and the others are still built.
template <class T, class... A>
void makeMember(std::unique_ptr<T>& member, tStatus2& status, A&&... arguments) {
  tStatus2 local;
  member = makeOwned<T>(local, std::forward<A>(arguments)..., local);
  if (local.isFatal()) member.reset();
  status.merge(local);
}

}  // namespace nERTRC100

#pragma once
// The common base of every registered class and the class head that gives a class its identity,
// its casts and its factory in one line:
//
//   class tFoo : public tClassHead<tFoo, "nACQRT100::tFoo", iPrimitiveSupervisor> { ... };
//
// tObject is a virtual base of every head, so an object has one tObject part whatever its
// interfaces. Casts go by class id: dynamicCast(id) answers the sub-object of the class with that
// id, searching the class itself, then its bases in the order the head names them.
#include <atomic>
#include <type_traits>

#include "platform/ertrc/statusCodes.h"
#include "platform/obmod/tClass.h"

namespace nOBMOD100 {

class tObject : public nKOSVA::tAllocated {
 public:
  virtual ~tObject() = default;

  // The sub-object of the class with this id, or null when the object has no such class.
  virtual void* dynamicCast(tClassId id) { return baseCast(this, id); }
  const void* dynamicCast(tClassId id) const { return const_cast<tObject*>(this)->dynamicCast(id); }
  // The object's registered class, bound on first use.
  virtual tClass getClass(i32& status) { return bindClass(classID(), status); }
  virtual tObject* getTObject() { return this; }

  // The class handle kept in this part; invalid until getClass binds it.
  tClass getTObjectClass(i32&) const { return tClass(class_.load()); }

  static tClassId classID() { return &kTag; }
  static void* baseCast(tObject* self, tClassId id) { return id == classID() ? self : nullptr; }

 protected:
  tObject() = default;
  // A copy is a new object: it binds its own class handle.
  tObject(const tObject&) : nKOSVA::tAllocated() {}
  tObject& operator=(const tObject&) { return *this; }

  // Binds the handle to the registration of `id` unless it is bound or the status is an error.
  tClass bindClass(tClassId id, i32& status);

 private:
  static inline const char kTag = 0;
  std::atomic<const tClassImplementation*> class_{nullptr};
};

// Casts an object to T by T's class id; null when the object is null or not a T.
template <class T, class From>
T* cast(From* object) {
  if (object == nullptr) return nullptr;
  return static_cast<T*>(static_cast<tObject*>(object)->dynamicCast(T::classID()));
}
template <class T, class From>
const T* cast(const From* object) {
  if (object == nullptr) return nullptr;
  return static_cast<const T*>(static_cast<const tObject*>(object)->dynamicCast(T::classID()));
}

// A class name as a template argument.
template <std::size_t N>
struct tClassName {
  constexpr tClassName(const char (&name)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
  }
  char text[N]{};
};

// The shared deleter of every concrete class.
void deleteInstance(tObject* object, i32& status);
// Factory and deleter of every abstract class: both answer -88306.
tObject* abstractNewInstance(i32& status);
void abstractDeleteInstance(tObject* object, i32& status);

template <class Self, tClassName kName, class... Bases>
class tClassHead : public virtual tObject, public Bases... {
 public:
  // A derived class builds its bases with their own arguments.
  using Bases::Bases...;
  static constexpr const char* className() { return kName.text; }
  static tClassId classID() { return &kTag; }

  static void* baseCast(Self* self, tClassId id) {
    if (id == classID()) return self;
    void* found = nullptr;
    ((found = found != nullptr ? found : Bases::baseCast(self, id)), ...);
    return found != nullptr ? found : tObject::baseCast(self, id);
  }
  void* dynamicCast(tClassId id) override { return baseCast(static_cast<Self*>(this), id); }
  tClass getClass(i32& status) override { return bindClass(classID(), status); }
  tObject* getTObject() override { return this; }

  // The registration of this class; invalid while it is not registered.
  static tClass staticGetClass(i32&) { return tClass::forId(classID()); }

  // A new complete object from the platform allocator, or null: with an error status at entry, when
  // storage is refused (-50352), or for an abstract class (-88306).
  static tObject* newInstance(i32& status) {
    if constexpr (std::is_abstract_v<Self>) {
      return abstractNewInstance(status);
    } else {
      if (isFatal(status)) return nullptr;
      void* storage = nKOSVA::memNewUsingCRT(sizeof(Self), 0, &status);
      if (storage == nullptr) return nullptr;
      return new (storage) Self();
    }
  }
  static constexpr tDeleter deleter() {
    return std::is_abstract_v<Self> ? &abstractDeleteInstance : &deleteInstance;
  }

 private:
  static bool isFatal(i32 status) { return status < 0; }
  static inline const char kTag = 0;
};

}  // namespace nOBMOD100

namespace nOBMOD100 {

// Registers each of the classes under its name for the lifetime of the object; a library keeps one as
// a constant.
template <class... T>
struct tClassRegistrations {
  tClassImplementation items[sizeof...(T)]{{T::className(), &T::newInstance, T::deleter(), T::classID()}...};
};

}  // namespace nOBMOD100

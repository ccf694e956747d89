#pragma once
// The class registry: every creatable class registers one tClassImplementation under its qualified
// name, and a tClass is a handle to such a registration.
#include <string_view>

#include "platform/kosva/tVector.h"

namespace nOBMOD100 {

class tObject;
class tClassImplementation;

// A class's identity is the address of a tag that belongs to it alone.
using tClassId = const void*;
using tFactory = tObject* (*)(i32& status);
using tDeleter = void (*)(tObject* object, i32& status);

class tClass {
 public:
  tClass() = default;
  explicit tClass(const tClassImplementation* implementation) : implementation_(implementation) {}

  // The registered class of that name; an invalid handle and -88300 when there is none.
  static tClass forName(std::string_view name, i32& status);
  // The registered class with that id; an invalid handle when there is none.
  static tClass forId(tClassId id);

  // Calls the registered factory: the new object's tObject part, or null.
  tObject* newInstance(i32& status) const;
  // Calls the registered deleter.
  void deleteInstance(tObject* object, i32& status) const;

  bool isValid() const { return implementation_ != nullptr; }
  std::string_view getName() const;
  tClassId getClassId() const;
  const tClassImplementation* getImplementation() const { return implementation_; }
  bool operator==(const tClass&) const = default;

 private:
  const tClassImplementation* implementation_ = nullptr;
};

// One registration: the class is creatable by name from construction to destruction.
class tClassImplementation : public nKOSVA::tAllocated {
 public:
  // The registry keeps its own copy of the name; when that copy cannot be allocated the class is
  // registered with an empty name and cannot be found by name.
  tClassImplementation(std::string_view name, tFactory factory, tDeleter deleter, tClassId id);
  ~tClassImplementation();
  tClassImplementation(const tClassImplementation&) = delete;
  tClassImplementation& operator=(const tClassImplementation&) = delete;

  std::string_view getName() const { return name_.view(); }
  tClassId getClassId() const { return id_; }
  tFactory getFactory() const { return factory_; }
  tDeleter getDeleter() const { return deleter_; }

  // Calls `visit` for every registration, oldest first, under the registry's lock.
  template <class F>
  static void forEach(F&& visit) {
    lockRegistry();
    for (const tClassImplementation* each = first_; each != nullptr; each = each->next_) visit(*each);
    unlockRegistry();
  }

 private:
  friend class tClass;
  static void lockRegistry();
  static void unlockRegistry();

  nKOSVA::tString name_;
  tFactory factory_;
  tDeleter deleter_;
  tClassId id_;
  tClassImplementation* next_ = nullptr;
  tClassImplementation* previous_ = nullptr;
  static tClassImplementation* first_;
  static tClassImplementation* last_;
};

}  // namespace nOBMOD100

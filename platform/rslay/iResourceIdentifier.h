#pragma once
// Resource identifiers: what a reservation names. An identifier may have a next identifier chained
// behind it (not owned); the resource pool finds the leaf pool by the head and hands the leaf pool
// the next identifier of the chain, or the head when there is none. Assigning an identifier copies
// its value and keeps its own chain.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/iExternalizable.h"

namespace nRSLAY100 {

using nERTRC100::tStatus2;

class iResourceIdentifier
    : public nOBMOD100::tClassHead<iResourceIdentifier, "nRSLAY100::iResourceIdentifier",
                                   nOBMOD100::iCloneableExternalizable> {
 public:
  virtual u32 hash() const = 0;
  // 1 when `other` is an identifier of the same class with the same value, else 0 (also for null).
  virtual u32 equalTo(const iResourceIdentifier* other) const = 0;
  const iResourceIdentifier* getNextIdentifier() const { return next_; }
  iResourceIdentifier* getNextIdentifier() { return next_; }
  void setNextIdentifier(iResourceIdentifier* next) { next_ = next; }

 protected:
  iResourceIdentifier() = default;
  iResourceIdentifier(const iResourceIdentifier& other) : tObject(other), tClassHead(other) {}
  // Copies nothing: an assigned identifier keeps its own chain.
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
  iResourceIdentifier& operator=(const iResourceIdentifier&) { return *this; }

 private:
  iResourceIdentifier* next_ = nullptr;
};

// The common part of a concrete identifier: its class head, equality by class and value, and a clone
// made through the class registry. Self gives `bool sameValue(const Self&) const`, an assignment that
// copies the value, and, when it can fail to copy, `bool allocationFailed() const`.
template <class Self, nOBMOD100::tClassName kName>
class tIdentifierHead : public nOBMOD100::tClassHead<Self, kName, iResourceIdentifier> {
 public:
  u32 equalTo(const iResourceIdentifier* other) const override {
    const Self* same = nOBMOD100::cast<Self>(other);
    return same != nullptr && self().sameValue(*same) ? 1 : 0;
  }
  // A copy of the value without the chain; null with -50352 when the copy could not take the value.
  nOBMOD100::tObject* clone(i32& status) const override {
    Self* copy = nOBMOD100::newRegisteredInstance<Self>(status);
    if (copy == nullptr) return nullptr;
    *copy = self();
    if (copy->allocationFailed()) {
      nOBMOD100::deleteObject(copy);
      nERTRC100::mergeCode(status, nERTRC100::kStatusAllocationFailed);
      return nullptr;
    }
    return copy;
  }
  bool allocationFailed() const { return false; }

 private:
  const Self& self() const { return static_cast<const Self&>(*this); }
};

// Decides whether a reservation of a leaf pool's resource may be granted.
class iReservationStrategy {
 public:
  virtual ~iReservationStrategy() = default;
  // Nonzero when granted. `identifier` is the one the leaf pool was handed.
  virtual u32 reserve(const iResourceIdentifier* identifier, tStatus2& status) = 0;
  virtual void release(const iResourceIdentifier* identifier, tStatus2& status) = 0;
};

}  // namespace nRSLAY100

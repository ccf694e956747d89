#pragma once
// The one base of the module's settings classes. A class is its members and its item list:
//
//   class tFooSettings : public tSettings<tFooSettings, "nACQRT100::tFooSettings"> {
//    public:
//     u32 key = 0xFFFFFFFF;
//     nRSLAY100::tGeneralIdentifier identifier;
//     template <class Self, class Stream>
//     static void items(Self& self, Stream& stream) { stream(self.key, self.identifier, base(self)); }
//   };
//
// and writing, reading and cloning follow from the list (source/records/itemStream.h). Each does
// nothing when the status already holds an error, and reports -50352 first, doing nothing more,
// while a container or an identifier of the object has failed to allocate. Copying is the class's copy
// assignment, which copies exactly the members of the external form; a class whose members say otherwise
// writes its own.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/tObject.h"
#include "platform/rslay/tPrimitiveSettings.h"
#include "source/records/itemStream.h"

namespace nACQRT100 {

using nOBMOD100::tObject;

template <class Self, nOBMOD100::tClassName kName>
class tSettings : public nOBMOD100::tClassHead<Self, kName, nRSLAY100::tPrimitiveSettings> {
 public:
  void writeExternal(iObjectWriter& writer, i32& status) const override {
    const Self& self = static_cast<const Self&>(*this);
    if (!nERTRC100::isFatal(status) && self.checkContainers(status)) writeItems(self, writer, status);
  }
  void readExternal(iObjectReader& reader, i32& status) override {
    Self& self = static_cast<Self&>(*this);
    if (!nERTRC100::isFatal(status) && self.checkContainers(status)) readItems(self, reader, status);
  }
  // A new object of the class, assigned from this one; null when the status holds an error, when
  // this object's containers or the copy's failed to allocate (-50352), or when the registry's
  // object is of another class (-89000).
  tObject* clone(i32& status) const override {
    const Self& self = static_cast<const Self&>(*this);
    if (nERTRC100::isFatal(status) || !self.checkContainers(status)) return nullptr;
    Self* copy = nOBMOD100::newRegisteredInstance<Self>(status);
    if (copy == nullptr) return nullptr;
    *copy = self;
    if (!copy->checkContainers(status)) {
      nOBMOD100::deleteObject(copy);
      return nullptr;
    }
    return copy;
  }

  // The base part as an item: the runtime primitive id.
  template <class Settings>
  struct tBasePart {
    Settings& settings;
    void write(iObjectWriter& writer, i32& status) const { settings.writeBase(writer, status); }
    void read(iObjectReader& reader, i32& status) const { settings.readBase(reader, status); }
  };
  static tBasePart<const tSettings> base(const Self& self) { return {self}; }
  static tBasePart<tSettings> base(Self& self) { return {self}; }

  // Whether a container or an identifier of the object failed to allocate, so that the object holds
  // less than it was given.
  bool allocationFailed() const { return anyAllocationFailed(static_cast<const Self&>(*this)); }
  // The check before writing, reading and cloning; a class with a stored status replaces it.
  bool checkContainers(i32& status) const { return checkAllocation(static_cast<const Self&>(*this), status); }
};

}  // namespace nACQRT100

namespace nACQRT100 {

// A settings class that keeps the outcome of its allocation checks: the checks run at the first write,
// read or clone after construction, a copy or a read, and a failure they find is stored and reported
// by every later write, read and clone. A copy does not take the stored status; it starts with its
// checks pending.
template <class Self, nOBMOD100::tClassName kName>
class tCheckedSettings : public tSettings<Self, kName> {
 public:
  tCheckedSettings() = default;
  tCheckedSettings(const tCheckedSettings& other)
      : nOBMOD100::tObject(other), tSettings<Self, kName>(other) {}
  tCheckedSettings& operator=(const tCheckedSettings& other) {
    if (this == &other) return *this;
    tSettings<Self, kName>::operator=(other);
    checkPending_ = true;
    return *this;
  }

  // Runs the pending checks and stores what they find, or hands the stored status on.
  void checkStatus(nERTRC100::tStatus2& status) const {
    if (!checkPending_) {
      status.merge(stored_);
      return;
    }
    if (!status.isFatal() && this->allocationFailed()) {
      status.raise(nERTRC100::kStatusAllocationFailed);
    }
    if (!status.isSuccess()) stored_.merge(status);
    checkPending_ = false;
  }

  bool checkContainers(i32& status) const {
    nERTRC100::tStatus2 local;
    checkStatus(local);
    nERTRC100::mergeCode(status, local.getCode());
    return !nERTRC100::isFatal(status);
  }

  void readExternal(iObjectReader& reader, i32& status) override {
    if (nERTRC100::isFatal(status) || !checkContainers(status)) return;
    readItems(static_cast<Self&>(*this), reader, status);
    checkPending_ = true;
    // A list that could not be had (refused for its count, or not allocated) leaves the object emptied
    // or stale, so the failure is kept for every later operation. Any other failed read leaves the
    // checks to the next operation.
    if (status == nERTRC100::kStatusAllocationFailed) {
      nERTRC100::tStatus2 failure;
      failure.raise(nERTRC100::kStatusAllocationFailed);
      stored_.merge(failure);
      checkPending_ = false;
    } else if (!nERTRC100::isFatal(status)) {
      checkContainers(status);
    }
  }

 private:
  mutable nERTRC100::tStatus2 stored_;
  mutable bool checkPending_ = true;
};

}  // namespace nACQRT100

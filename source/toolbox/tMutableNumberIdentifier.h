#pragma once
// Names one member of an interchangeable pool: the index asked for (-1 for any free member) and the
// index in force, which the pool sets when it picks a member for -1 and resets at the release.
// External form: requested, then current, each as an i32.
#include "platform/rslay/iResourceIdentifier.h"

namespace nACQRT100 {

class tMutableNumberIdentifier
    : public nRSLAY100::tIdentifierHead<tMutableNumberIdentifier, "nACQRT100::tMutableNumberIdentifier"> {
 public:
  static constexpr i32 kAnyMember = -1;

  tMutableNumberIdentifier() = default;
  explicit tMutableNumberIdentifier(i32 requested) : requested_(requested), current_(requested) {}

  i32 getRequested() const { return requested_; }
  // Asks for `index` from now on, and puts it in force.
  void setRequested(i32 index) { requested_ = current_ = index; }
  i32 getCurrent() const { return current_; }
  // The pool tells a reservation's identifier, which it sees as constant, which member it got.
  void setCurrent(i32 index) const { current_ = index; }

  u32 hash() const override { return 0; }
  bool sameValue(const tMutableNumberIdentifier& other) const {
    return requested_ == other.requested_ && current_ == other.current_;
  }
  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override {
    writer.writeI32(requested_, status);
    writer.writeI32(current_, status);
  }
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override {
    requested_ = reader.readI32(status);
    current_ = reader.readI32(status);
  }

 private:
  i32 requested_ = kAnyMember;
  mutable i32 current_ = kAnyMember;
};

}  // namespace nACQRT100

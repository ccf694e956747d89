#pragma once
// An item of a settings class's list that a pair of its own member functions writes and reads: the
// base part, an optional object behind a flag.
#include <type_traits>

#include "platform/obmod/iExternalizable.h"

namespace nGENPX4ACQRT100 {

template <class S, auto kWrite, auto kRead>
struct tSettingsPart {
  S& settings;
  void write(nOBMOD100::iObjectWriter& writer, i32& status) const { (settings.*kWrite)(writer, status); }
  void read(nOBMOD100::iObjectReader& reader, i32& status) const { (settings.*kRead)(reader, status); }
};

// The part of `settings`, as its class or base T, that the two members of T write and read; const
// settings give a part that is only written.
template <class T, auto kWrite, auto kRead, class S>
auto partOf(S& settings) {
  using tHolder = std::conditional_t<std::is_const_v<S>, const T, T>;
  return tSettingsPart<tHolder, kWrite, kRead>{settings};
}

}  // namespace nGENPX4ACQRT100

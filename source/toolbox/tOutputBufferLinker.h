#pragma once
// The singular linker of an output primitive to the buffer-readable stream supervisor that supplies
// its samples: kLinked is that supervisor's accessor of its readable buffer, kSetLinked the target's
// output-buffer setter.
#include "source/toolbox/tSingularLinker.h"

namespace nACQRT100 {

template <auto kLinked, auto kSetLinked>
class tOutputBufferLinker final : public tSingularLinker<kLinked, kSetLinked> {
 public:
  tOutputBufferLinker() : tSingularLinker<kLinked, kSetLinked>(tSourceLocation::here()) {}
};

}  // namespace nACQRT100

#pragma once
// Builds and owns the static digital primitives of a USB board of the second family: the two line
// groups with their latching twins and, on most boards, the line-state image that change detection
// fills; on a board with a signal-conditioning extension, the link's routing and its inert stand-ins.
// Population takes the primitives by the getters; they stay owned here.
#include <array>
#include <memory>

#include "source/acqpm/zarvo/tImmedDigLatchingPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPlovexPrimitives.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoImmedDigPrimitives.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

class tVanticZarvoDIOSubsystem final : public nKOSVA::tAllocated {
 public:
  static constexpr u32 kGroupCount = 2;
  static constexpr u32 kLineStateBytes = 6;

  // Nothing under an error. Each primitive gets a reserver of its own on `context.pool`. A failure
  // stays in the status and skips what follows; what was built is released by the destructor.
  tVanticZarvoDIOSubsystem(const tVanticPrimitiveContext& context,
                           const nACQRT100::tOrvikBoardDescription& board, tStatus2& status);
  // Releases the stand-ins, the routing, the twins and the groups, each from the last to the first,
  // and then the image.
  ~tVanticZarvoDIOSubsystem() = default;
  tVanticZarvoDIOSubsystem(const tVanticZarvoDIOSubsystem&) = delete;
  tVanticZarvoDIOSubsystem& operator=(const tVanticZarvoDIOSubsystem&) = delete;

  // Null on the first-generation board.
  tLineStateImage* lineStateImage() const { return image_.get(); }
  nDIGPM100::iImmedDigPrim* group(u32 index) const {
    return index < kGroupCount ? groups_[index].get() : nullptr;
  }
  tImmedDigLatchingPrimitive* latching(u32 index) const {
    return index < kGroupCount ? latching_[index].get() : nullptr;
  }
  // Null without the signal-conditioning extension.
  tVanticPlovexImmedDigStub* immedDig() const { return immedDig_.get(); }
  tVanticPlovexZarvoCommRoutingPrimitive* commRouting() const { return commRouting_.get(); }
  tVanticPlovexSWTimingControllerStub* swTimingController() const { return swTiming_.get(); }
  tVanticPlovexHWTimingControllerStub* hwTimingController() const { return hwTiming_.get(); }

 private:
  std::unique_ptr<tLineStateImage> image_;
  std::array<std::unique_ptr<nDIGPM100::iImmedDigPrim>, kGroupCount> groups_;
  std::array<std::unique_ptr<tImmedDigLatchingPrimitive>, kGroupCount> latching_;
  std::unique_ptr<tVanticPlovexZarvoCommRoutingPrimitive> commRouting_;
  std::unique_ptr<tVanticPlovexImmedDigStub> immedDig_;
  std::unique_ptr<tVanticPlovexHWTimingControllerStub> hwTiming_;
  std::unique_ptr<tVanticPlovexSWTimingControllerStub> swTiming_;
};

}  // namespace nACQPM

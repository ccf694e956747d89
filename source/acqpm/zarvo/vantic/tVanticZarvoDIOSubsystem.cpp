/*
 * Builds the digital primitives once, in the constructor, by what the board's description says.
 * One board tag gets an input and an output group without a line-state image; the others get two
 * groups that share one image, which therefore has to exist first. The latching twins are built on
 * the groups, so they come after them.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoDIOSubsystem.h"

#include "platform/ertrc/newObject.h"

namespace nACQPM {

tVanticZarvoDIOSubsystem::tVanticZarvoDIOSubsystem(const tVanticPrimitiveContext& context,
                                                   const nACQRT100::tOrvikBoardDescription& board,
                                                   tStatus2& status) {
  if (status.isFatal()) return;
  using nERTRC100::makeOwned;
  if (board.boardTag == nACQRT100::kTagPyrrin) {
    groups_[0] = makeOwned<tVanticPyrrinImmedDigInputPrimitive>(status, context, status);
    groups_[1] = makeOwned<tVanticPyrrinImmedDigOutputPrimitive>(status, context, status);
  } else {
    image_ = makeOwned<tLineStateImage>(status, kLineStateBytes, status);
    const u32 port0Lines = board.digital != nullptr ? board.digital->ports[0].lineCount : 0;
    // The group's share of the image is counted in whole bytes: 32 lines on port 0 give 4, 8 lines
    // give 1, and a board without a digital description gives 0.
    groups_[0] =
        makeOwned<tVanticZarvoImmedDigGroup0Primitive>(status, context, image_.get(), port0Lines / 8, status);
    groups_[1] = makeOwned<tVanticZarvoImmedDigGroup1Primitive>(status, context, image_.get(), status);
  }
  for (u32 i = 0; i < kGroupCount; ++i)
    latching_[i] = makeOwned<tImmedDigLatchingPrimitive>(status, groups_[i].get());
  // A slot without the base functions takes the place of the board's own lines.
  if (board.cartridgeSlot != nullptr && board.cartridgeSlot->baseFunctions == 0)
    refuseOnUSB("tVanticZarvoDIOSubsystem", &status);
  if (status.isFatal() || board.digital == nullptr || board.digital->signalConditioning == 0) return;
  hwTiming_ = makeOwned<tVanticPlovexHWTimingControllerStub>(status);
  swTiming_ = makeOwned<tVanticPlovexSWTimingControllerStub>(status);
  commRouting_ = makeOwned<tVanticPlovexZarvoCommRoutingPrimitive>(status);
  immedDig_ = makeOwned<tVanticPlovexImmedDigStub>(status);
}

}  // namespace nACQPM

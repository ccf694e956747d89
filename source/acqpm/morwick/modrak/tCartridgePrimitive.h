#pragma once
// The cartridge primitives of one slot, one per firmware object: miscellaneous control, processor and
// SPI controller. Several tasks share a primitive as long as they ask for the same prim data: it counts
// its users, configures the firmware at the first commit and releases it at the last uncommit, and
// refuses other data while it is in use. Configure, commit and uncommit hold the primitive's lock.
#include "source/acqpm/morwick/modrak/iCartridgeBatchPrimitive.h"
#include "source/acqpm/morwick/modrak/tCartridgeBasePrimitive.h"
#include "source/acqpm/zarvo/orvik/tDriverDeviceContext.h"
#include "source/records/tModrakCartridgePrimData.h"

namespace nACQPM {

using nACQRT100::tDriverDeviceContext;
using nVNTLB100::tAutoDeletingVanticBatch;

template <class Data>
class tCartridgePrimitive : public tCartridgeBasePrimitive, public iCartridgeBatchPrimitive {
 public:
  using tData = Data;

  // `slot` is the firmware instance of every request; `context` is the driver's and outlives the
  // primitive. -50352 when the lock cannot be opened.
  tCartridgePrimitive(u16 slot, nVNTLB100::iMessageDispatcher* dispatcher,
                      nVNTLB100::iEventDispatcher* events, nVNTLB100::iVTIDPool* pool,
                      const tDriverDeviceContext* context, tStatus2& status)
      : tCartridgeBasePrimitive(dispatcher, events, pool, status),
        slot_(slot),
        context_(context),
        lock_(status) {}

  // Takes `data` as the configuration of the next first commit. -224603, keeping the current data,
  // when the primitive is in use and `data` differ.
  void configure(const Data& data, tStatus2& status) {
    if (status.isFatal()) return;
    tCartridgeLock::tHeld locked(lock_, status);
    if (!locked.held()) return;
    if (users_ != 0 && !(data == data_)) {
      status.raise(nERTRC100::kStatusCartridgeDataConflict);
      return;
    }
    accept(data, status);
  }

  // The first commit sends the set-up; when that fails the release is sent under a scratch status and
  // the commit is not counted.
  void commit(tAutoDeletingVanticBatch* batch, tStatus2& status) override {
    if (status.isFatal()) return;
    tCartridgeLock::tHeld locked(lock_, status);
    if (!locked.held()) return;
    if (users_++ != 0) return;
    setUp(batch, status);
    if (status.isNotFatal()) return;
    tStatus2 scratch;
    tearDown(batch, scratch);
    --users_;
  }

  // The last uncommit sends the release, under an error at entry too, so that a failed task still gives
  // the firmware back; its error is merged. Nothing without a user.
  void uncommit(tAutoDeletingVanticBatch* batch, tStatus2& status) override {
    tStatus2 scratch;
    tCartridgeLock::tHeld locked(lock_, scratch);
    if (locked.held() && users_ != 0 && --users_ == 0) tearDown(batch, scratch);
    status.merge(scratch);
  }

  void arm(tAutoDeletingVanticBatch*, tStatus2& status) override { refuse(status); }
  void start(tAutoDeletingVanticBatch*, tStatus2& status) override { refuse(status); }
  void stop(tAutoDeletingVanticBatch*, tStatus2& status) override { refuse(status); }
  void disarm(tAutoDeletingVanticBatch*, tStatus2& status) override { refuse(status); }

  u16 slot() const { return slot_; }
  const tDriverDeviceContext* deviceContext() const { return context_; }
  const Data& data() const { return data_; }
  u32 users() const { return users_; }

 protected:
  // The requests of the first commit and of the last uncommit (and of a failed commit's rollback).
  virtual void setUp(tAutoDeletingVanticBatch* batch, tStatus2& status) = 0;
  virtual void tearDown(tAutoDeletingVanticBatch* batch, tStatus2& status) = 0;
  // Stores configured data; under the lock.
  virtual void accept(const Data& data, tStatus2& /*status*/) { data_ = data; }

  // Sends the packer of `Packer`'s method to this slot, with this primitive's dispatcher and reserver.
  template <class Packer, class... A>
  void sendPacker(tAutoDeletingVanticBatch* batch, tStatus2& status, A... arguments) {
    send(batch, new (std::nothrow) Packer(getMessageDispatcher(), reserver(), slot_, std::move(arguments)...),
         status);
  }

  Data data_;

 private:
  static void refuse(tStatus2& status) {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusUnsupported);
  }

  u16 slot_;
  const tDriverDeviceContext* context_;
  tCartridgeLock lock_;
  u32 users_ = 0;
};

class tCartridgeMiscPrimitive final
    : public nOBMOD100::tClassHead<tCartridgeMiscPrimitive, "nACQPM::tCartridgeMiscPrimitive",
                                   tCartridgePrimitive<tModrakCartridgeMiscPrimData>> {
 public:
  using tClassHead::tClassHead;

 protected:
  // The width goes as the code (width - 8) / 2 of the even widths 8 to 32; any other is -50005.
  void setUp(tAutoDeletingVanticBatch* batch, tStatus2& status) override;
  void tearDown(tAutoDeletingVanticBatch* batch, tStatus2& status) override;
};

class tCartridgeProcessorPrimitive final
    : public nOBMOD100::tClassHead<tCartridgeProcessorPrimitive, "nACQPM::tCartridgeProcessorPrimitive",
                                   tCartridgePrimitive<tModrakCartridgeProcessorPrimData>> {
 public:
  // `maxRequestSize` bounds each program request; a chunk holds (maxRequestSize - 8) / 4 words.
  tCartridgeProcessorPrimitive(u16 slot, nVNTLB100::iMessageDispatcher* dispatcher,
                               nVNTLB100::iEventDispatcher* events, nVNTLB100::iVTIDPool* pool,
                               const tDriverDeviceContext* context, u32 maxRequestSize, tStatus2& status)
      : tClassHead(slot, dispatcher, events, pool, context, status), maxRequestSize_(maxRequestSize) {}

  // Writes `words` from `address` on, a method-8 request per chunk; the first error ends it. -50005 for a
  // request size that holds no word, -50352 when a chunk cannot be stored, -50175 for an address past
  // 32 bits.
  void writeProgram(tAutoDeletingVanticBatch* batch, std::span<const u32> words, u32 address,
                    tStatus2& status);
  // Sends method 9, the processor supervisor's control code 770.
  void restart(tAutoDeletingVanticBatch* batch, tStatus2& status);

  bool programChanged() const { return programChanged_ != 0; }

 protected:
  // The program is written only when it changed since it was last written or a resend is pending.
  void setUp(tAutoDeletingVanticBatch* batch, tStatus2& status) override;
  void tearDown(tAutoDeletingVanticBatch* batch, tStatus2& status) override;
  // -50352 for a program vector of either side that failed to grow, or a copy that fails, which keeps
  // the current data.
  void accept(const tModrakCartridgeProcessorPrimData& data, tStatus2& status) override;

 private:
  u32 maxRequestSize_;
  u32 programChanged_ = 1;
  u32 pendingForceSend_ = 0;
};

class tCartridgeSPIPrimitive final
    : public nOBMOD100::tClassHead<tCartridgeSPIPrimitive, "nACQPM::tCartridgeSPIPrimitive",
                                   tCartridgePrimitive<tModrakCartridgeSPIPrimData>> {
 public:
  // A device that is not simulated is asked to reset the slot's controller (method 8) at once, under an
  // id of the primitive's reserver; -50004 without a reserver or a dispatcher.
  tCartridgeSPIPrimitive(u16 slot, nVNTLB100::iMessageDispatcher* dispatcher,
                         nVNTLB100::iEventDispatcher* events, nVNTLB100::iVTIDPool* pool,
                         const tDriverDeviceContext* context, tStatus2& status);

 protected:
  // -50256 for a clock mode or frame mode outside the accepted values.
  void setUp(tAutoDeletingVanticBatch* batch, tStatus2& status) override;
  void tearDown(tAutoDeletingVanticBatch* batch, tStatus2& status) override;
};

}  // namespace nACQPM

#pragma once
// The supervisor through which the framework drives the USB digitizer as one acquisition: it keeps
// the deployed settings, reserves the digitizer's primitive, and turns the life-cycle operations and
// its own control codes into calls on the primitive and its data fetcher. It keeps its own state
// (below) rather than the framework's tracker.
//
// Every operation does nothing when the status is already an error, except releaseResource, unlink,
// requestCancel and commitCancel, which run whatever it holds.
#include <atomic>
#include <memory>

#include "platform/kosva/tSync.h"
#include "platform/rslay/tLeafResourcePool.h"
#include "source/acqpm/digitizer/tHarloMacroPrimitive.h"
#include "source/acqrn/digitizer/tGroupedKSettings.h"
#include "source/acqrn/digitizer/tSerializedParameters.h"
#include "source/acqrn/digitizer/tSingleResourcePool.h"
#include "source/toolbox/tSingularReserver.h"

namespace nDGZRT4ACQRT100 {

enum tHarloState : i32 {
  kHarloCreated = 0,
  kHarloInitialized = 1,
  kHarloLinked = 2,
  kHarloReserved = 3,
  kHarloResourceLinked = 4,
  kHarloCommitted = 5,
  kHarloRunning = 6,
};

enum tHarloControlCode : u32 {
  kHarloCommit = 1,
  kHarloStart = 2,
  kHarloStop = 3,
  kHarloUncommit = 4,
  kQueryAcquisition = 257,
  kClearRunFlags = 258,
  kFetch = 261,
  kIsComplete = 262,
  kReadEEPROM = 263,
  kWriteEEPROM = 264,
  kReadRegister = 266,
  kWriteRegister = 267,
  kPulseRoutingLine = 268,
  kStopAcquisition = 269,
  kUnsupported271 = 271,
  kUnsupported279 = 279,
  kQueryFetchReady = 286,
};

// A control code's row: the state it needs and its parameter records, 0 for a code that takes no
// blocks.
struct tHarloCodeRow {
  u32 code;
  i32 leastState;
  u32 inRecord;
  u32 outRecord;
  i32 tooSmall;
};

class tHarloMacroSupervisor
    : public nOBMOD100::tClassHead<tHarloMacroSupervisor, "nDGZRT4ACQRT100::tHarloMacroSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  tHarloMacroSupervisor() = default;
  ~tHarloMacroSupervisor() override;
  tHarloMacroSupervisor(const tHarloMacroSupervisor&) = delete;
  tHarloMacroSupervisor& operator=(const tHarloMacroSupervisor&) = delete;

  // The table of the control codes; null for a code it does not list.
  static const tHarloCodeRow* codeRow(u32 code);

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Keeps a clone of settings of the digitizer's class; -89000, and none kept, for any other.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // From states 1 and 2: the primitive named by the settings' identifier and its data fetcher.
  // -223409 in another state, -50004 without settings, -89000 for a resource of another kind, and
  // whatever the primitive says when it makes no fetcher; nothing stays reserved after a failure.
  void reserveResource(tStatus2& status) override;
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  // Stops the acquisition, destroys the fetcher and gives back the reservation made; state 2.
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  // -223409 in state 0 or below a code's state, -223421 for an unknown code, -200452 for 271 and
  // 279, -50004 for a code that needs a primitive while none is held; a block smaller than its
  // record fails with the status of the code's row.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  void requestCancel(tStatus2& status) override;
  void commitCancel(tStatus2& status) override;

  // From state 1: the fetcher's view of the acquisition; -223420 before.
  virtual void queryAcquisition(tHarloAcquisitionRecord& record, tStatus2& status);
  virtual void fetchAcquisition(u32 waitLimit, tHarloAcquisitionRecord& record, u32 reserved,
                                u64& userAddressCache, u64& userAddressOut, u32& completeOut, u32& countOut,
                                tStatus2& status);

  i32 state() const { return state_; }
  tHarloMacroPrimitive* primitive() const { return reserver_.getPrimitive(); }
  const tGroupedKSettings* settings() const { return settings_; }

 protected:
  void setState(i32 state) { state_ = state; }
  nRSLAY100::iRuntimeFacade* runtimeFacade() const { return runtimeFacade_; }
  // The primitive's stop, on a scratch status that is handed back.
  tStatus2 stopAcquisition();

 private:
  void runCode(const tHarloCodeRow& row, const tSerializedParameters& blocks, tStatus2& status);
  // The codes that act on the reserved primitive: -50004 without one.
  void runPrimitiveCode(u32 code, const tSerializedParameters& blocks, tStatus2& status);
  void fetch(const tSerializedParameters& blocks, tStatus2& status);
  void forgetSettings();

  nKOSVA::tSync* lock_ = nullptr;
  u64 dataBlockUserAddress_ = 0;
  iHarloDataFetcher* fetcher_ = nullptr;
  nRSLAY100::iRuntimeFacade* runtimeFacade_ = nullptr;
  tGroupedKSettings* settings_ = nullptr;  // owned
  // Set by requestCancel from any thread, read by a fetch that waits.
  std::atomic<u32> cancelRequested_{0};
  i32 state_ = kHarloCreated;
  // The identifier the reservation was made under, kept until it is given back.
  nACQRT100::tOwnedIdentifier reservedIdentifier_;
  nACQRT100::tSingularReserver<tMacroPool> reserver_;
};

}  // namespace nDGZRT4ACQRT100

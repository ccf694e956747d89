#pragma once
// The lab station's multimeter: a cartridge of the cartridge firmware, driven through its action bits
// and its data memory. Commit writes the function to measure, each read pass takes one reading, and
// the readings leave through the input-stream interface. The device sets the references, the instance
// id, the dispatcher and a transaction-id reserver of the multimeter's own after construction.
#include "platform/obmod/tGUID.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqpm/morwick/modrak/tModrakCartridgePrimitive.h"
#include "source/records/tDMMCaps.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

// The life-cycle operations of the multimeter, which its supervisor's control codes reach, and the
// abort of a call another thread is blocked in.
class iDMMPrimitive {
 public:
  virtual ~iDMMPrimitive() = default;
  virtual void setFunction(const u32& function, tStatus2& status) = 0;
  virtual void commit(tStatus2& status) = 0;
  virtual void arm(tStatus2& status) = 0;
  virtual void start(tStatus2& status) = 0;
  virtual void stop(tStatus2& status) = 0;
  virtual void disarm(tStatus2& status) = 0;
  virtual void uncommit(tStatus2& status) = 0;
  virtual void abort(tStatus2& status) = 0;
};

// Casts answer for the multimeter and its input stream.
class tSaldorDMM final
    : public iDMMPrimitive,
      public nOBMOD100::tClassHead<tSaldorDMM, "nACQRT100::tSaldorDMM", nSTRMA100::iInputStream,
                                   nACQPM::tModrakCartridgePrimitive> {
 public:
  tSaldorDMM() = default;
  ~tSaldorDMM() override = default;
  tSaldorDMM(const tSaldorDMM&) = delete;
  tSaldorDMM& operator=(const tSaldorDMM&) = delete;

  // Set by the device; the GUID names the device in a read's time-out. Both outlive the multimeter.
  void setDeviceGUID(const nOBMOD100::tGUID* guid) { guid_ = guid; }
  void setCapabilities(const tDMMCaps* caps) { caps_ = caps; }
  // The firmware instance commit addresses; the other operations address instance 0.
  void setInstanceId(u32 instance) { instance_ = instance; }

  // Stored only under a good status.
  void setFunction(const u32& function, tStatus2& status) override;
  // Writes the function to the firmware and takes the cartridge primitives in use once. -50004 without
  // a reserver or a dispatcher, -50150 for a function the capability record does not list (or without
  // a list), -50352 when the word cannot be stored. Any failure ends with an uncommit.
  void commit(tStatus2& status) override;
  void arm(tStatus2& /*status*/) override {}
  void start(tStatus2& /*status*/) override {}
  void stop(tStatus2& /*status*/) override {}
  void disarm(tStatus2& /*status*/) override {}
  // Clears what a cancel left in the reserver, resets the firmware's action bits and gives the
  // cartridge primitives back. -50004 without a reserver or a dispatcher.
  void uncommit(tStatus2& status) override;
  // Ends the firmware call that another thread waits in, if one holds the transaction id. -50004
  // without a reserver.
  void abort(tStatus2& status) override;

  // Takes up to `count` readings into `destination` (u32 each) within `timeout` ms, 0xFFFFFFFF for
  // none, and answers how many it stored. -200474, naming the device, when the time ran out first or
  // the firmware's own wait did (-225202); -50004 without a reserver or a dispatcher, or without a
  // destination for a count above 0; -50150 for a reply without a reading; -50352 when no room for
  // the reading is left. The first failure ends the read. `timeRecord`, when given and a reading was
  // stored, gets the read's start time.
  u32 read(u32 count, u32 timeout, void* destination, void* options, nSTRMA100::iTimeRecord* timeRecord,
           tStatus2& status) override;
  // Answers 0 and, under a good status, raises -200455.
  u32 rejectUnsupported(tStatus2& status) override;

  u32 function() const { return function_; }
  bool cartridgesTaken() const { return cartridgesTaken_ != 0; }

 private:
  // One reading, under an id reserved for the pass. False when the read must end.
  bool takeReading(u32 remaining, u32& reading, tStatus2& status);
  void raiseTimedOut(tStatus2& status) const;

  const nOBMOD100::tGUID* guid_ = nullptr;
  const tDMMCaps* caps_ = nullptr;
  u32 instance_ = 0;
  u32 cartridgesTaken_ = 0;
  u32 function_ = 0;
  tDeadlineTimer timer_{nKOSVA::tTimerTimebasePrecise::instance(), nKOSVA::tTimerTimeWasterSpin::instance()};
};

}  // namespace nACQRT100

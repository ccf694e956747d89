#pragma once
// The supervisor of a board's analog-output FIFO: it reserves the primitive, configures it from its
// settings, connects it to its data source (a DMA channel with its transfer coordinator, a readable
// stream, or none), runs the life-cycle codes, answers five queries and lets the framework write
// samples through its output stream.
#include <memory>

#include "platform/rslay/supervisorCodes.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqrn/ao/tAOSupervisor.h"
#include "source/acqrn/ao/tAO_FIFOSampleAdaptor.h"
#include "source/acqrn/ao/tAO_FIFOSettings.h"

namespace nACQRT100 {

class tBaseAO_FIFOSupervisor
    : public nOBMOD100::tClassHead<
          tBaseAO_FIFOSupervisor, "nACQRT100::tBaseAO_FIFOSupervisor",
          tAOSupervisor<tAO_FIFOSettings, nSTRMA100::iOutputStreamPrimitiveSupervisor>,
          nSTRMA100::iOutputStream> {
 public:
  enum tCode : u32 { kIsCommitted = 257, kIsArmed = 258, kIsFull = 259, kIsEmpty = 260, kIsHalfFull = 261 };

  tBaseAO_FIFOSupervisor() = default;
  ~tBaseAO_FIFOSupervisor() override;
  tBaseAO_FIFOSupervisor(const tBaseAO_FIFOSupervisor&) = delete;
  tBaseAO_FIFOSupervisor& operator=(const tBaseAO_FIFOSupervisor&) = delete;

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // A grant that is no FIFO, or one that cannot be configured, goes back at once.
  void reserveResource(tStatus2& status) override;
  // -89000 for a source or channel supervisor of the wrong kind, -50004 without a FIFO.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  nSTRMA100::iOutputStream* getOutputStream(tStatus2& status) override;

  // `count` scans of one sample per channel; answers the scans written.
  u32 write(u32 count, u32 timeout, const void* data, const u16* enableMask, tStatus2& status) override;
  u32 rejectUnsupported(tStatus2& status) override;

  nACQPM::tBaseAO_FIFOPrimitive* getPrimitive() const { return reservation_.get(); }

 private:
  // Stops a running FIFO, disarms an armed one and uncommits a committed one.
  void cancelCommitted(tStatus2& status) override;
  // A channel list longer than the FIFO's capacity, or naming a channel above 15: -50005, nothing
  // copied.
  void configure(tStatus2& status);
  void query(u32 value, nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status);

  tAOReservation<nACQPM::tBaseAO_FIFOPrimitive> reservation_;
  nRSLAY100::tGeneralIdentifier identifier_;
  std::unique_ptr<tAO_FIFOSampleAdaptor> dataSource_;
  nRSLAY100::iPrimitiveSupervisor* sourceSupervisor_ = nullptr;
  nRSLAY100::iPrimitiveSupervisor* dmaChannelSupervisor_ = nullptr;
  u32 dmaChannelNumber_ = 0xFFFFFFFF;
};

}  // namespace nACQRT100

#pragma once
// EEPROM access for the user-mode side: the supervisor reserves a board's EEPROM facade and serves
// control codes whose parameter blocks carry addresses, field ids, coefficient selectors and data;
// reads fill the output block, writes take their bytes from the input block. It keeps a state word of
// its own and checks no state: a client opens (261 or 262), transfers, commits what it wrote cached
// (269) and closes (263). The base holds all of it but the reservation.
#include "source/acqpm/eeprom/tEEPROM.h"
#include "source/acqrn/eeprom/tEEPROMAccessReservationStrategy.h"
#include "source/acqrn/eeprom/tEEPROMSettings.h"
#include "source/toolbox/tCountingSupervisor.h"
#include "source/toolbox/tSingularReserver.h"

namespace nACQRT100 {

// Control codes of the EEPROM supervisor.
namespace nEEPROMControl {
inline constexpr u32 kSelectSection = 255;
inline constexpr u32 kGetCurrentSection = 256;
inline constexpr u32 kGetSection = 257;
inline constexpr u32 kGetAuxiliarySection = 258;
inline constexpr u32 kGetMapInfo = 259;
inline constexpr u32 kCopyMapDescription = 260;
inline constexpr u32 kOpenForRead = 261;
inline constexpr u32 kOpenForWrite = 262;
inline constexpr u32 kClose = 263;
inline constexpr u32 kWriteDevice = 264;
inline constexpr u32 kWriteCached = 265;
inline constexpr u32 kReadDevice = 266;
inline constexpr u32 kReadCached = 267;
inline constexpr u32 kReadCachedArray = 268;
inline constexpr u32 kCommit = 269;
inline constexpr u32 kDiscard = 270;
inline constexpr u32 kCopySection = 271;
// 273 to 284: {coefficient, scalar, text} x {write device, write cached, read device, read cached}.
inline constexpr u32 kFirstFieldCode = 273;
inline constexpr u32 kLastFieldCode = 284;
inline constexpr u32 kReinitialize = 285;
inline constexpr u32 kGetMapRevision = 286;
}  // namespace nEEPROMControl

class tBaseEEPROMSupervisor
    : public nOBMOD100::tClassHead<tBaseEEPROMSupervisor, "nACQRT100::tBaseEEPROMSupervisor",
                                   tCountingSupervisor> {
 public:
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Settings of another class: -89000.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  // Without a reserved facade: -50004. A missing block a code needs: -50004; a block item that cannot
  // be read, a block too small for its count, and an undefined code: -50150.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  nACQPM::tEEPROM* getFacade() const { return facade_; }

 protected:
  tBaseEEPROMSupervisor() = default;

  nACQPM::tEEPROM* facade_ = nullptr;
  nRSLAY100::tGeneralIdentifier identifier_;
  tEEPROMSettings settings_;

 private:
  void controlBlock(u32 code, nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                    tStatus2& status);
  void transferBytes(u32 code, nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                     tStatus2& status);
  void transferField(u32 code, nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                     tStatus2& status);
};

class tEEPROMSupervisor final
    : public nOBMOD100::tClassHead<tEEPROMSupervisor, "nACQRT100::tEEPROMSupervisor", tBaseEEPROMSupervisor> {
 public:
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Another holder of the facade: -50103.
  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;

 private:
  tSingularReserver<tEEPROMLeafPool, nACQPM::tEEPROM> reserver_;
};

}  // namespace nACQRT100

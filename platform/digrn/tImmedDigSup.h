#pragma once
// The digital runtime's immediate-digital supervisor: it reserves the task's lines of a board's port
// by mask, configures them at commit and reads and writes them on request. Codes: 1 commit (presets,
// then the enabled lines in the task's mode), 4 uncommit (nothing), 256 and 257 disable and enable the
// lines of an input block's first word, kControlWriteLines writes the enabled output lines from an
// input block's word, kControlReadLines answers the task's lines in an output block's word.
#include "platform/digrn/iDigReadablePrim.h"
#include "platform/digrn/tImmedDigResources.h"
#include "platform/digrn/tImmedDigSettings.h"
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nDIGRN110 {

inline constexpr u32 kControlDisableLines = 256;
inline constexpr u32 kControlEnableLines = 257;
inline constexpr u32 kControlWriteLines = 512;
inline constexpr u32 kControlReadLines = 513;

class tImmedDigSup
    : public nOBMOD100::tClassHead<tImmedDigSup, "nDIGRN110::tImmedDigSup", nRSLAY100::iPrimitiveSupervisor,
                                   nDIGRN100::iDigReadablePrimSup> {
 public:
  // The state word.
  static constexpr u32 kCreated = 0;
  static constexpr u32 kInitialized = 1;
  static constexpr u32 kReserved = 2;
  static constexpr u32 kCommitted = 3;

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Settings of another class: -89000, nothing changes.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  void link(nRSLAY100::iPrimitiveSupervisorMap&, tStatus2&) override {}
  // Reserves the task's lines. A pool of another class: -89000, a pool without a port: -88708; both
  // hand the grant back.
  void reserveResource(tStatus2& status) override;
  void linkResource(tStatus2&) override {}
  void unlinkResource(tStatus2&) override {}
  // Gives back the lines reserved, whatever the status holds; nothing when none are held.
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2&) override {}
  // Without the port: -50004; a block that is missing: -50004, too short: -50150; an unknown code:
  // -50256.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  void requestCancel(tStatus2&) override {}
  void commitCancel(tStatus2&) override {}

  nDIGPM100::iImmedDigPrim* getImmedDigPrimPtr() const { return immedDigPrim_; }
  // The task's lines of the held port, read without the port's lock.
  nDIGRN100::iDigReadablePrim* getDigReadablePrim(tStatus2& status) override;
  u32 getState() const { return state_; }

 protected:
  // The first word of an input block: false with -50004 without a block, -50150 when it is too short.
  static bool readWord(nRSLAY100::iControlParameterBlock* block, u32& word, tStatus2& status);
  static void writeWord(nRSLAY100::iControlParameterBlock* block, u32 word, tStatus2& status);

  u32 state_ = kCreated;
  nDIGPM100::iImmedDigPrim* immedDigPrim_ = nullptr;
  nOBMOD100::tGUID deviceGUID_;
  nRSLAY100::iRuntimeFacade* runtimeFacade_ = nullptr;
  u32 presetMask_ = 0;
  u32 presetValues_ = 0;
  u32 presetWriteMask_ = 0;
  u32 lineMode_ = kLineModeInput;
  u32 lineMask_ = 0;
  u32 enabledLineMask_ = 0;
  u32 leaveLinesUnconfigured_ = 0;
  nRSLAY100::tGeneralIdentifier identifier_;

 private:
  class tLineReader final
      : public nOBMOD100::tClassHead<tLineReader, "nDIGRN110::tLineReader", nDIGRN100::iDigReadablePrim> {
   public:
    explicit tLineReader(const tImmedDigSup& owner) : owner_(owner) {}
    // Group 0 is the task's lines; there is no other.
    void readLines(u32 group, u8* buffer, u32 bytes, u32 mask, tStatus2& status) override;

   private:
    const tImmedDigSup& owner_;
  };
  void commit(tStatus2& status);

  tLineReader reader_{*this};
  // The lines the pool granted, chained behind the identifier while they are held.
  nDIGRN100::tPlovexMaskedIdentifier reservedLines_;
};

}  // namespace nDIGRN110

#pragma once
// Streams levels to several power-supply channels at once: for each sample the task writes, one level
// to the channel of each power-supply supervisor its settings list, in the list's order, and, when the
// settings ask, an update that the first channel sends and every channel waits for. It takes part in
// no life-cycle code: the power-supply supervisors drive their channels.
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqrn/saldor/tVPSSupervisor.h"
#include "source/acqrn/saldor/tVPSTransferSettings.h"
#include "source/toolbox/tMultiLinker.h"

namespace nACQRT100 {

// Links one power-supply supervisor of the task by its index in the map, and its reserved channel.
class tVPSChannelLinker final : public iLinker, public nKOSVA::tAllocated {
 public:
  explicit tVPSChannelLinker(u32 id) : id_(id) {}

  // -89000 when the map holds no power-supply supervisor under the id.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;

  u32 id() const { return id_; }
  // Null until linkResource found a channel reserved.
  tSaldorVPS* supply() const { return supply_; }

 private:
  u32 id_;
  tVPSSupervisor* supervisor_ = nullptr;
  tSaldorVPS* supply_ = nullptr;
};

class tVPSTransferSupervisor final
    : public nOBMOD100::tClassHead<
          tVPSTransferSupervisor, "nACQRT100::tVPSTransferSupervisor",
          tLifeCycleSupervisor<tVPSTransferSettings, tSaldorVPS, nSTRMA100::iOutputStreamPrimitiveSupervisor>,
          nSTRMA100::iOutputStream> {
 public:
  tVPSTransferSupervisor() { setUp({}, nullptr, &linkers_, tUndoScope::kWholeControl); }

  // Every code is taken and does nothing but move the state.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  nSTRMA100::iOutputStream* getOutputStream(tStatus2&) override { return this; }

  // Writes `count` samples from `data`, each `stride` bytes per channel apart, within `timeoutMs` for
  // the whole write (0xFFFFFFFF: no limit). Answers the samples written whole: the first error ends
  // the write. -50004 for a null `data`, or a channel that holds no power supply.
  u32 write(u32 count, u32 timeoutMs, const void* data, const u16* enableMask, tStatus2& status) override;
  // -200454.
  u32 rejectUnsupported(tStatus2& status) override;

  u32 channelCount() const { return static_cast<u32>(links_.size()); }
  const tVPSChannelLinker* channelLink(u32 index) const { return links_[index].get(); }

 protected:
  tSaldorVPS* getControlledPrimitive() override { return nullptr; }
  // The links follow the settings' list; they are kept only when the list names the same ids.
  void applySettings(tStatus2& status) override;

 private:
  u32 remainingMs(u32 timeoutMs) const;

  nKOSVA::tVector<std::unique_ptr<tVPSChannelLinker>> links_;
  tMultiLinker linkers_;
  tDeadlineTimer writeTimer_;
};

}  // namespace nACQRT100

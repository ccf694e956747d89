#pragma once
// The supervisor of an output stream buffer: the task's data, which its settings carry, wait in it
// until the task's output transfer pulls them, and the transfer tells it how the output ended. Every
// commit refills it from the settings, so that each run outputs the same data. It supports commit
// only.
#include <condition_variable>
#include <mutex>

#include "platform/kosva/tVector.h"
#include "platform/rslay/tPlainSettings.h"
#include "platform/rslay/tPlainSupervisor.h"
#include "platform/strma/iBufferReadable.h"

namespace nSTRMA100 {

class tOutputBufferSettings final
    : public nRSLAY100::tPlainSettings<tOutputBufferSettings, "nSTRMA100::tOutputBufferSettings"> {
 public:
  nKOSVA::tVector<u8> data;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.data);
  }
};

class tOutputBufferSupervisor final
    : public nOBMOD100::tClassHead<
          tOutputBufferSupervisor, "nSTRMA100::tOutputBufferSupervisor",
          nRSLAY100::tPlainSupervisor<tOutputBufferSettings, iReadablePrimitiveSupervisor<u8>>,
          iBufferReadablePrimitiveSupervisor<u8>> {
 public:
  using tBase = nRSLAY100::tPlainSupervisor<tOutputBufferSettings, iReadablePrimitiveSupervisor<u8>>;

  tOutputBufferSupervisor() = default;
  tOutputBufferSupervisor(const tOutputBufferSupervisor&) = delete;
  tOutputBufferSupervisor& operator=(const tOutputBufferSupervisor&) = delete;

  // The class offers two supervisor interfaces; these operations serve both, as the plain ones do.
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* facade,
                  tStatus2& status) override {
    tBase::initialize(settings, facade, status);
  }
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override {
    tBase::deploy(settings, status);
  }
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override { tBase::link(map, status); }
  void linkResource(tStatus2& status) override { tBase::linkResource(status); }
  void unlinkResource(tStatus2& status) override { tBase::unlinkResource(status); }
  void unlink(tStatus2& status) override { tBase::unlink(status); }
  void commitCancel(tStatus2& status) override { tBase::commitCancel(status); }
  // -50352 when the settings' data could not be copied.
  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  // Ends a waiting reader's wait with -50150 from the stream layer.
  void requestCancel(tStatus2& status) override;

  iReadable<u8>* getReadable(tStatus2& status) override;
  iBufferReadable<u8>* getBufferReadable(tStatus2& status) override;

  // Waits at most `timeoutMs` for the output to end; answers whether it did, its outcome in `outcome`.
  bool waitFinished(u32 timeoutMs, tStatus2& outcome);
  // The bytes delivered since the last commit.
  u64 delivered();

 private:
  class tReadable final : public iReadable<u8> {
   public:
    explicit tReadable(tOutputBufferSupervisor& owner) : owner_(owner) {}
    void finish(const tStatus2& outcome, tStatus2& status) override { owner_.finish(outcome, status); }

   private:
    tOutputBufferSupervisor& owner_;
  };
  class tBufferReadable final : public iBufferReadable<u8> {
   public:
    explicit tBufferReadable(tOutputBufferSupervisor& owner) : owner_(owner) {}
    u32 deliver(iByteSink& sink, u32 count, tStatus2& status) override {
      return owner_.deliver(sink, count, status);
    }

   private:
    tOutputBufferSupervisor& owner_;
  };

  void finish(const tStatus2& outcome, tStatus2& status);
  u32 deliver(iByteSink& sink, u32 count, tStatus2& status);

  tReadable readable_{*this};
  tBufferReadable bufferReadable_{*this};

  std::mutex lock_;  // guards everything below
  std::condition_variable finished_;
  nKOSVA::tVector<u8> data_;
  std::size_t next_ = 0;
  bool ended_ = false;
  tStatus2 outcome_;
};

}  // namespace nSTRMA100

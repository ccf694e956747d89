#pragma once
// The supervisor of an input stream buffer: the task's transfer writes acquired data into it and the
// task's reader takes them out. It reserves the buffer of its settings' capacity, and every commit
// and arm empties it, so that each run starts afresh. It supports no other control code.
#include <mutex>

#include "platform/rslay/tPlainSettings.h"
#include "platform/rslay/tPlainSupervisor.h"
#include "platform/strma/tStreamBuffer.h"

namespace nSTRMA100 {

class tInputBufferSettings final
    : public nRSLAY100::tPlainSettings<tInputBufferSettings, "nSTRMA100::tInputBufferSettings"> {
 public:
  u32 capacity = 0x10000;  // bytes

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.capacity);
  }
};

class tInputBufferSupervisor final
    : public nOBMOD100::tClassHead<
          tInputBufferSupervisor, "nSTRMA100::tInputBufferSupervisor",
          nRSLAY100::tPlainSupervisor<tInputBufferSettings, iBufferWriteablePrimitiveSupervisor<u8>>> {
 public:
  tInputBufferSupervisor() = default;
  ~tInputBufferSupervisor() override;
  tInputBufferSupervisor(const tInputBufferSupervisor&) = delete;
  tInputBufferSupervisor& operator=(const tInputBufferSupervisor&) = delete;

  // Creates the buffer; -50005 for a capacity of 0, -50352 when refused.
  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  // Ends the buffer with -50150 from the stream layer, so that a waiting reader returns. Any thread,
  // also while the buffer is reserved or released.
  void requestCancel(tStatus2& status) override;

  iBufferWriteable<u8>* getBuffer(tStatus2& status) override;
  // The reader's side; null while no buffer is reserved.
  tStreamBuffer* getStreamBuffer() { return buffer_; }

 private:
  // Changed under lock_, which a cancel holds while it ends the buffer, so that a release on the
  // task's thread never deletes the buffer beneath it.
  std::mutex lock_;
  tStreamBuffer* buffer_ = nullptr;
};

}  // namespace nSTRMA100

#pragma once
// Requests gathered into one transfer. A packer knows one request: its size, how to write it and how
// to take its reply. A batch collects packers between begin and end and sends them together; outside
// that span a packer goes out alone at once.
#include "platform/kosva/tVector.h"
#include "platform/vntlb/iMessageDispatcher.h"
#include "platform/vntlb/tVTIDPool.h"

namespace nVNTLB100 {

class tVanticPacker : public nKOSVA::tAllocated {
 public:
  tVanticPacker(iMessageDispatcher* dispatcher, iVTIDReserver* reserver, u16 instance)
      : dispatcher_(dispatcher), reserver_(reserver), instance_(instance) {}
  virtual ~tVanticPacker() = default;
  tVanticPacker(const tVanticPacker&) = delete;
  tVanticPacker& operator=(const tVanticPacker&) = delete;

  // Writes the request into the transfer with the batch's flag byte; nothing under an error status.
  virtual void writeRequest(tRequestTransfer& transfer, u32 flag, tStatus2& status) = 0;
  // Takes the reply that the context's reply object has selected for this packer.
  virtual void takeReply(const tRequestContext& context, tStatus2& status) = 0;
  // The declared size of the request; the bare header under an error status.
  virtual u32 size(tStatus2& status) = 0;

  iMessageDispatcher* dispatcher() const { return dispatcher_; }
  iVTIDReserver* reserver() const { return reserver_; }
  u16 instance() const { return instance_; }

 private:
  iMessageDispatcher* dispatcher_;
  iVTIDReserver* reserver_;
  u16 instance_;
};

class tVanticBatch : public nKOSVA::tAllocated {
 public:
  // `flag` is the flag byte every packer of the batch writes.
  tVanticBatch(tStatus2& status, u32 flag);
  virtual ~tVanticBatch();
  tVanticBatch(const tVanticBatch&) = delete;
  tVanticBatch& operator=(const tVanticBatch&) = delete;

  // Opens the batch: later packers wait for end. -50150 when it is open already.
  void begin(tStatus2& status);
  // Queues the packer while the batch is open, else sends it at once. The packer stays the caller's.
  void sendMessage(tVanticPacker* packer, tStatus2& status);
  // Sends the queued packers in order and hands each its reply; the batch is closed even when that
  // fails. Packers go together in one transfer of up to 64 requests while they share a device, each
  // transfer under one transaction id of its first packer's reserver.
  void end(tStatus2& status);
  bool isOpen() const { return open_; }

 protected:
  // What becomes of a packer once it has been sent.
  virtual void done(tVanticPacker* packer);
  std::span<tVanticPacker* const> queuedPackers() const { return queued_.span(); }

 private:
  void sendAll(std::span<tVanticPacker* const> packers, tStatus2& status);

  nKOSVA::tVector<tVanticPacker*> queued_;
  u32 flag_;
  bool open_ = false;
};

// A batch that deletes every packer once it has been sent.
class tAutoDeletingVanticBatch : public tVanticBatch {
 public:
  using tVanticBatch::tVanticBatch;
  ~tAutoDeletingVanticBatch() override;

 protected:
  void done(tVanticPacker* packer) override;
};

}  // namespace nVNTLB100

#pragma once
// Connects the supervisor's primitive (the target) to one peer supervisor of the task: link finds
// the peer in the supervisor map by the link index, linkResource hands the object kLinked gives
// from the peer to the target's setter kSetLinked, and unlinkResource hands it null again. kLinked
// takes the caller's status or nothing.
//
//   tSingularLinker<&iStreamSupervisor::getBuffer, &iAIPrimitive::setOutputBuffer> bufferLinker;
#include "platform/obmod/tObject.h"
#include "source/toolbox/iLinker.h"
#include "source/toolbox/tMemberFunction.h"
#include "source/toolbox/tSourceLocation.h"

namespace nACQRT100 {

template <auto kLinked, auto kSetLinked>
class tSingularLinker : public iLinker {
 public:
  using tPeer = tClassOf<kLinked>;
  using tTarget = tClassOf<kSetLinked>;
  using tLinked = tResultOf<kLinked>;

  tSingularLinker() = default;

  // The peer's index in the supervisor map; all ones until the supervisor sets it.
  void setLinkIndex(u32 index) { linkIndex_ = index; }
  void setTarget(tTarget* target) { target_ = target; }
  tPeer* getPeer() const { return peer_; }
  tLinked getLinked() const { return linked_; }

  // -89000, with no peer kept, when the map has no supervisor of the peer class at the index.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override {
    if (status.isFatal()) return;
    peer_ = nOBMOD100::cast<tPeer>(map.find(linkIndex_));
    if (peer_ == nullptr) status.raise(nERTRC100::kStatusWrongClass);
  }

  // -50004 without a target or a peer.
  void linkResource(tStatus2& status) override {
    if (status.isFatal()) return;
    if (target_ == nullptr || peer_ == nullptr) return missing(status);
    if constexpr (requires { (peer_->*kLinked)(status); }) {
      linked_ = (peer_->*kLinked)(status);
    } else {
      linked_ = (peer_->*kLinked)();
    }
    (target_->*kSetLinked)(linked_, status);
  }

  // -50004 without a target.
  void unlinkResource(tStatus2& status) override {
    if (status.isFatal()) return;
    if (target_ == nullptr) return missing(status);
    tStatus2 scratch;
    (target_->*kSetLinked)(nullptr, scratch);
    status.merge(scratch);
    linked_ = nullptr;
  }

  void unlink(tStatus2& status) override {
    if (status.isFatal()) return;
    peer_ = nullptr;
  }

 protected:
  // For a linker of a particular peer, whose errors come from its own source.
  explicit tSingularLinker(tSourceLocation source) : source_(source) {}

 private:
  void missing(tStatus2& status) const { source_.raise(status, nERTRC100::kStatusMissingObject); }

  tSourceLocation source_ = tSourceLocation::here();
  u32 linkIndex_ = ~0u;
  tTarget* target_ = nullptr;
  tPeer* peer_ = nullptr;
  tLinked linked_ = nullptr;
};

}  // namespace nACQRT100

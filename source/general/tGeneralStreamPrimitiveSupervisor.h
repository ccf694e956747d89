#pragma once
// General primitive supervisors whose primitive is also a data stream: the stream layer finds them by
// their stream supervisor interface and asks them for the stream. The object carries two supervisor
// tables, that of the general supervisor and that of the stream interface; both reach the same
// operations on the same fields.
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/general/tGeneralPrimitiveSupervisor.h"

namespace nGENPX4ACQRT100 {

template <class Self, nOBMOD100::tClassName kName, class StreamSupervisor, class Stream>
class tGeneralStreamPrimitiveSupervisor
    : public nOBMOD100::tClassHead<Self, kName, tGeneralPrimitiveSupervisor, StreamSupervisor> {
  using tGeneral = tGeneralPrimitiveSupervisor;

 public:
  void initialize(const tPrimitiveSettings* settings, iRuntimeFacade* facade, tStatus2& status) override {
    tGeneral::initialize(settings, facade, status);
  }
  void deploy(const tPrimitiveSettings* settings, tStatus2& status) override {
    tGeneral::deploy(settings, status);
  }
  void link(iPrimitiveSupervisorMap& map, tStatus2& status) override { tGeneral::link(map, status); }
  void reserveResource(tStatus2& status) override { tGeneral::reserveResource(status); }
  void linkResource(tStatus2& status) override { tGeneral::linkResource(status); }
  void unlinkResource(tStatus2& status) override { tGeneral::unlinkResource(status); }
  void releaseResource(tStatus2& status) override { tGeneral::releaseResource(status); }
  void unlink(tStatus2& status) override { tGeneral::unlink(status); }
  void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) override {
    tGeneral::control(code, in, out, status);
  }
  void requestCancel(tStatus2& status) override { tGeneral::requestCancel(status); }
  void commitCancel(tStatus2& status) override { tGeneral::commitCancel(status); }

 protected:
  // The held primitive's stream (the primitive's); null and -89000 when none is held or the primitive
  // is no such stream.
  Stream* getStream(tStatus2& status) {
    if (status.isFatal()) return nullptr;
    auto* stream = nOBMOD100::cast<Stream>(this->heldPrimitive());
    if (stream == nullptr) status.merge(tStatus2(nERTRC100::kStatusWrongClass));
    return stream;
  }
};

class tGeneralOutputStreamPrimitiveSupervisor final
    : public tGeneralStreamPrimitiveSupervisor<
          tGeneralOutputStreamPrimitiveSupervisor, "nGENPX4ACQRT100::tGeneralOutputStreamPrimitiveSupervisor",
          nSTRMA100::iOutputStreamPrimitiveSupervisor, nSTRMA100::iOutputStream> {
 public:
  nSTRMA100::iOutputStream* getOutputStream(tStatus2& status) override { return getStream(status); }
};

class tGeneralInputStreamPrimitiveSupervisor final
    : public tGeneralStreamPrimitiveSupervisor<
          tGeneralInputStreamPrimitiveSupervisor, "nGENPX4ACQRT100::tGeneralInputStreamPrimitiveSupervisor",
          nSTRMA100::iInputStreamPrimitiveSupervisor, nSTRMA100::iInputStream> {
 public:
  nSTRMA100::iInputStream* getInputStream(tStatus2& status) override { return getStream(status); }
};

}  // namespace nGENPX4ACQRT100

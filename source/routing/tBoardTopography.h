#pragma once
// The topography classes, one registered class per board kind: the routing library creates them by
// the class name of a device node and takes references on the kind's decompressed route graph
// through them. The objects hold nothing; the graph and its count live in the kind's lock record.
#include "platform/rtgrf/iTopography.h"
#include "source/routing/tBoardKind.h"

namespace nACQRT100 {

// Errors of the record's lock and of the decompressor, as they come.
void addTopographyReference(const tBoardKind& kind, i32& status);
void removeTopographyReference(const tBoardKind& kind, i32& status);

template <tBoardKindIndex kKind, nOBMOD100::tClassName kName>
class tBoardTopography final : public nOBMOD100::tClassHead<tBoardTopography<kKind, kName>, kName,
                                                            nRTGRF230::iReferenceCountingTopography> {
 public:
  // Read without the lock: valid while the caller holds a reference.
  const nRTGRF210::tTopographyInformation* getTopographyInformation() override {
    return boardKind(kKind).topographyLocks->information;
  }
  void addReference(i32& status) override { addTopographyReference(boardKind(kKind), status); }
  void removeReference(i32& status) override { removeTopographyReference(boardKind(kKind), status); }

  nOBMOD100::tObject* clone(i32&) const override {
    i32 fresh = 0;
    return tBoardTopography::newInstance(fresh);
  }
  // A topography has no external form.
  void writeExternal(nOBMOD100::iObjectWriter&, i32&) const override {}
  void readExternal(nOBMOD100::iObjectReader&, i32&) override {}
};

}  // namespace nACQRT100

namespace nNoLintraOrvik37Pin {
using tTopography = nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kNoLintraOrvik37Pin,
                                                "nNoLintraOrvik37Pin::tTopography">;
}
namespace nNoLintraOrvik {
using tTopography =
    nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kNoLintraOrvik, "nNoLintraOrvik::tTopography">;
}
namespace nPXIOrvik37Pin {
using tTopography =
    nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kPXIOrvik37Pin, "nPXIOrvik37Pin::tTopography">;
}
namespace nPXIOrvik {
using tTopography =
    nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kPXIOrvik, "nPXIOrvik::tTopography">;
}
namespace nLintraOrvik37Pin {
using tTopography = nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kLintraOrvik37Pin,
                                                "nLintraOrvik37Pin::tTopography">;
}
namespace nLintraOrvik {
using tTopography =
    nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kLintraOrvik, "nLintraOrvik::tTopography">;
}
namespace nsaldor2chip {
using tTopography =
    nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kSaldor2Chip, "nsaldor2chip::tTopography">;
}
namespace nsaldor2Lintra {
using tTopography =
    nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kSaldor2Lintra, "nsaldor2Lintra::tTopography">;
}
namespace nsaldor2 {
using tTopography =
    nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kSaldor2, "nsaldor2::tTopography">;
}
namespace nUSBPyrrinLintra {
using tTopography = nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kUSBPyrrinLintra,
                                                "nUSBPyrrinLintra::tTopography">;
}
namespace nUSBPyrrin {
using tTopography =
    nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kUSBPyrrin, "nUSBPyrrin::tTopography">;
}
namespace nUSBQuennaLintra {
using tTopography = nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kUSBQuennaLintra,
                                                "nUSBQuennaLintra::tTopography">;
}
namespace nUSBQuenna {
using tTopography =
    nACQRT100::tBoardTopography<nACQRT100::tBoardKindIndex::kUSBQuenna, "nUSBQuenna::tTopography">;
}

#pragma once
// A board kind's topography as the routing library meets it: an object of a class registered by
// name, which hands out the decompressed graph while the library holds a reference on it.
#include "platform/obmod/iExternalizable.h"
#include "platform/rtgrf/tRouteGraph.h"

namespace nRTGRF210 {

class iTopography : public nOBMOD100::tClassHead<iTopography, "nRTGRF210::iTopography", nOBMOD100::iCloneable,
                                                 nOBMOD100::iExternalizable> {
 public:
  // The decompressed topography; valid only while the caller holds a reference.
  virtual const tTopographyInformation* getTopographyInformation() = 0;
};

}  // namespace nRTGRF210

namespace nRTGRF230 {

class iReferenceCountingTopography
    : public nOBMOD100::tClassHead<iReferenceCountingTopography, "nRTGRF230::iReferenceCountingTopography",
                                   nRTGRF210::iTopography> {
 public:
  // The first reference decompresses, the last frees what was decompressed.
  virtual void addReference(i32& status) = 0;
  virtual void removeReference(i32& status) = 0;
};

}  // namespace nRTGRF230

// The object model's own creatable classes. They belong to the platform, which is loaded before any
// module and stays loaded, so they are registered for the platform's lifetime.
#include "platform/obmod/tGUID.h"

namespace nOBMOD100 {
namespace {

const tClassImplementation kGUIDClass(tGUID::className(), &tGUID::newInstance, tGUID::deleter(),
                                      tGUID::classID());

}  // namespace
}  // namespace nOBMOD100

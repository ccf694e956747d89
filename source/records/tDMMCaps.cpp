#include "source/records/tDMMCaps.h"

namespace nACQRT100 {
namespace {

// 0xD740 is listed twice, as the station's firmware lists it.
constexpr tDMMFunction kLabStationFunctions[] = {
    {0xA020, {}}, {0xC120, {}}, {0xD520, {}}, {0xC140, {}}, {0xD740, {}}, {0xC180, {}}, {0xE041, {}},
    {0xE046, {}}, {0xE042, {}}, {0x0040, {}}, {0xE047, {}}, {0xE043, {}}, {0xD920, {}}, {0xDB20, {}},
    {0xDF40, {}}, {0xD540, {}}, {0xD740, {}}, {0xD780, {}}, {0, {}},
};
constexpr tDMMInstance kLabStationInstance{0};

}  // namespace

const tDMMCaps kLabStationDMMCaps{kLabStationFunctions, &kLabStationInstance};

}  // namespace nACQRT100

#include "source/firmware/kerrin/Global_Class.h"

namespace Kerrin {

u32 Global_Class::isFirmwareUpdateNeeded(const nACQRT100::tFirmwareVersionCheck& record, tStatus2& status) {
  const u32 required = record.requiredVersion;
  if (required == 0 || status.isFatal()) return 0;
  Global_Class identity(0, 0, record.dispatcher, status);
  u16 first = 0;
  u16 second = 0;
  u32 version = 0;
  u32 oldest = 0;
  nKOSVA::tVector<u8> description;
  identity.callMethod00(first, second, version, oldest, description, status);
  if (status.isFatal()) return 0;
  return version != required && (version < required || required < oldest) ? 1 : 0;
}

}  // namespace Kerrin

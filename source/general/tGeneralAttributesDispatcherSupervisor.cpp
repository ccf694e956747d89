/*
 * Routes the payloads of one control block to other supervisors by attribute id. deploy stores the
 * id list, link turns it into a table from id to supervisor, and control looks ids up in that
 * table while it reads the block. initialize and unlink empty the table. The id vector and the
 * table record a failure to grow, which is tested after use so that a shortened list ends as an
 * error.
 */
#include "source/general/tGeneralAttributesDispatcherSupervisor.h"

#include "platform/ertrc/newObject.h"
#include "platform/rslay/supervisorCodes.h"
#include "source/toolbox/tSourceLocation.h"

namespace nGENPX4ACQRT100 {
namespace {

using namespace nERTRC100;

constexpr nACQRT100::tSourceLocation kNotLinked{"tGeneralAttributesDispatcherSupervisor", 320};

void raiseBare(tStatus2& status, i32 code) { status.merge(tStatus2(code)); }

// The ids are appended to those held, and the item reader fills a vector afresh: they are read into
// a vector of their own.
struct tReadIds {
  nKOSVA::tVector<u32> ids;
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.ids);
  }
};

// Answers false for an error already in the status as well as for a failed vector, so one test
// covers both for the callers.
bool checkIds(const tGeneralAttributesDispatcherSettings& settings, i32& status) {
  if (settings.attributeIds.allocationFailed()) mergeCode(status, kStatusAllocationFailed);
  return !nERTRC100::isFatal(status);
}

}  // namespace

void tGeneralAttributesDispatcherSettings::writeExternal(iObjectWriter& writer, i32& status) const {
  if (checkIds(*this, status)) nACQRT100::writeItems(*this, writer, status);
}

void tGeneralAttributesDispatcherSettings::readExternal(iObjectReader& reader, i32& status) {
  if (!checkIds(*this, status)) return;
  readBase(reader, status);
  tReadIds read;
  nACQRT100::readItems(read, reader, status);
  // With ids 1 and 2 held and 3 read, the list becomes 1, 2, 3.
  for (u32 id : read.ids) attributeIds.pushBack(id);
  // The loop copies only the ids that arrived, so the failure mark is carried over by hand;
  // without it a shortened list would pass the check below.
  if (read.ids.allocationFailed()) attributeIds.setAllocationFailed();
  checkIds(*this, status);
}

tObject* tGeneralAttributesDispatcherSettings::clone(i32& status) const {
  tStatus2 allocation(status);
  auto* copy = newObject<tGeneralAttributesDispatcherSettings>(allocation, *this);
  mergeCode(status, allocation.getCode());
  // The copy constructor cannot report a vector that failed to grow, so the copy is checked here
  // and deleted rather than returned with ids missing.
  if (copy == nullptr || !checkIds(*copy, status)) {
    delete copy;
    return nullptr;
  }
  return copy->getTObject();
}

void tGeneralAttributesDispatcherSupervisor::checkHandlers(tStatus2& status) const {
  if (handlers_.allocationFailed()) raiseBare(status, kStatusAllocationFailed);
}

void tGeneralAttributesDispatcherSupervisor::clearHandlers(tStatus2& status) {
  handlers_.clear();
  checkHandlers(status);
}

void tGeneralAttributesDispatcherSupervisor::initialize(const tPrimitiveSettings* settings, iRuntimeFacade*,
                                                        tStatus2& status) {
  if (status.isFatal()) return;
  clearHandlers(status);
  deploy(settings, status);
}

void tGeneralAttributesDispatcherSupervisor::deploy(const tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const auto* given = nOBMOD100::cast<tGeneralAttributesDispatcherSettings>(settings);
  if (given == nullptr) return raiseBare(status, kStatusWrongClass);
  settings_ = *given;
  if (settings_.attributeIds.allocationFailed()) raiseBare(status, kStatusAllocationFailed);
}

void tGeneralAttributesDispatcherSupervisor::link(iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  for (u32 id : settings_.attributeIds) {
    iPrimitiveSupervisor* supervisor = map.find(id);
    // An id the map cannot answer is left out, so that code 257 refuses it as an unlinked one.
    if (supervisor == nullptr) {
      handlers_.erase(id);
    } else {
      handlers_.set(id, supervisor);
    }
    checkHandlers(status);
  }
}

void tGeneralAttributesDispatcherSupervisor::reserveResource(tStatus2&) {}

void tGeneralAttributesDispatcherSupervisor::linkResource(tStatus2&) {}

void tGeneralAttributesDispatcherSupervisor::unlinkResource(tStatus2&) {}

void tGeneralAttributesDispatcherSupervisor::releaseResource(tStatus2&) {}

void tGeneralAttributesDispatcherSupervisor::unlink(tStatus2& status) {
  if (status.isNotFatal()) clearHandlers(status);
}

void tGeneralAttributesDispatcherSupervisor::control(u32 code, iControlParameterBlock* inBlock,
                                                     iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal() || code != nRSLAY100::kFirstParameterCode) return;
  if (inBlock == nullptr) return raiseBare(status, kStatusMissingObject);
  i32 read = kStatusSuccess;
  const u32 count = inBlock->readU32(read);
  // With a count of 2 the block holds 2, id, payload, id, payload. Each supervisor must read
  // exactly its own payload, since the next id is read from wherever it stopped. An error from one
  // supervisor ends the loop, but the payloads before it have already been handed over.
  for (u32 i = 0; i < count && read == kStatusSuccess && status.isNotFatal(); ++i) {
    const u32 id = inBlock->readU32(read);
    iPrimitiveSupervisor* const* target = read == kStatusSuccess ? handlers_.find(id) : nullptr;
    // The length of a payload is known only to its supervisor, so the payload of an unlinked id
    // cannot be skipped and the rest of the block is given up.
    if (target == nullptr) return kNotLinked.raise(status, kStatusInvalidRequest);
    (*target)->control(nRSLAY100::kFirstParameterCode, inBlock, nullptr, status);
  }
  // True only when the count itself could not be read; a failed id read has already returned from
  // the loop.
  if (read != kStatusSuccess) kNotLinked.raise(status, kStatusInvalidRequest);
}

void tGeneralAttributesDispatcherSupervisor::requestCancel(tStatus2&) {}

void tGeneralAttributesDispatcherSupervisor::commitCancel(tStatus2&) {}

}  // namespace nGENPX4ACQRT100

/*
 * Ties settings to a hardware primitive that is borrowed from the resource pool. initialize clones
 * the settings and finds the pool, reserveResource obtains the primitive named by the settings'
 * identifier, and the commit code deploys the settings to it. From then on, until an uncommit or a
 * cancel, new settings also go to the primitive at once; before that they are only stored. Control
 * codes not handled here pass to the primitive, and errors from work on it are given the
 * resource's GUID where one is known.
 */
#include "source/general/tGeneralPrimitiveSupervisor.h"

#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "source/general/tGeneralResource.h"
#include "source/toolbox/tParameterBlockValidateHelper.h"
#include "source/toolbox/tSourceLocation.h"

namespace nGENPX4ACQRT100 {
namespace {

using namespace nERTRC100;

constexpr nACQRT100::tSourceLocation kNoPrimitive{"tGeneralPrimitiveSupervisor", 250};
constexpr u32 kUpdateSettings = nRSLAY100::kFirstParameterCode;
// One above code 257, so 258: both are answered here and are not forwarded to the primitive.
constexpr u32 kGetRuntimeData = nRSLAY100::kFirstParameterCode + 1;

void raiseBare(tStatus2& status, i32 code) { status.merge(tStatus2(code)); }

}  // namespace

tGeneralPrimitiveSupervisor::~tGeneralPrimitiveSupervisor() { delete settings_; }

void tGeneralPrimitiveSupervisor::holdClone(const tPrimitiveSettings* settings, tStatus2& status) {
  // The old settings are freed before the clone is made, so `settings` must not be the object held
  // here. After a failure none are held, and a later reserve or commit gives -50004.
  delete settings_;
  settings_ = nullptr;
  i32 code = status.getCode();
  tObject* copy = settings == nullptr ? nullptr : settings->clone(code);
  settings_ = nOBMOD100::cast<tGeneralPrimitiveSettings>(copy);
  if (settings_ == nullptr) {
    nOBMOD100::deleteObject(copy);
    // A clone may return null without setting an error, as the base settings do when memory runs
    // out; that case also ends as the wrong-class code.
    raiseBare(status, code < 0 ? code : kStatusWrongClass);
  }
}

iHardwarePrimitive* tGeneralPrimitiveSupervisor::requirePrimitive(tStatus2& status) const {
  if (primitive_ == nullptr) raiseBare(status, kStatusMissingObject);
  return primitive_;
}

void tGeneralPrimitiveSupervisor::describe(tStatus2& status) const {
  // Only an error without a description gets one, so a description set by a deeper call is kept.
  if (!status.isFatal() || status.getDescription() != nullptr || settings_ == nullptr) return;
  const auto* identifier = nOBMOD100::cast<nRSLAY100::tGeneralIdentifier>(settings_->getResourceIdentifier());
  if (identifier == nullptr) return;
  nSTDSC100::tDeviceGUIDStatusDescription description;
  if (description.setGUID(identifier->getGUID())) status.setDescription(description);
}

void tGeneralPrimitiveSupervisor::initialize(const tPrimitiveSettings* settings,
                                             iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  runtimeFacade_ = runtimeFacade;
  holdClone(settings, status);
  if (status.isFatal()) return;
  resourcePool_ = nRSLAY100::tResourcePool::instance(status);
}

void tGeneralPrimitiveSupervisor::deploy(const tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  holdClone(settings, status);
  if (status.isFatal() || committed_ == 0) return;
  iHardwarePrimitive* primitive = requirePrimitive(status);
  if (primitive == nullptr) return;
  primitive->deploy(*settings_, status);
  describe(status);
}

void tGeneralPrimitiveSupervisor::link(iPrimitiveSupervisorMap&, tStatus2&) {}

void tGeneralPrimitiveSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  const iResourceIdentifier* identifier = settings_ == nullptr ? nullptr : settings_->getResourceIdentifier();
  if (identifier == nullptr || resourcePool_ == nullptr) return raiseBare(status, kStatusMissingObject);
  nRSLAY100::iResourcePool* granted = resourcePool_->reserveResource(identifier, runtimeFacade_, status);
  if (granted != nullptr) {
    const auto* resource = nOBMOD100::cast<iHardwarePrimitiveResource>(granted);
    if (resource == nullptr) raiseBare(status, kStatusWrongClass);
    primitive_ = resource == nullptr ? nullptr : resource->getPrimitive();
    if (primitive_ == nullptr) {
      // A grant this supervisor cannot use is not kept.
      tStatus2 scratch;
      // The release reports into a scratch status so that its result does not mix with the reason
      // the grant was refused.
      resourcePool_->releaseResource(identifier, runtimeFacade_, scratch);
    }
  }
  if (primitive_ == nullptr) kNoPrimitive.raise(status, kStatusInvalidRequest);
  describe(status);
}

void tGeneralPrimitiveSupervisor::linkResource(tStatus2&) {}

void tGeneralPrimitiveSupervisor::unlinkResource(tStatus2&) {}

void tGeneralPrimitiveSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  const iResourceIdentifier* identifier = settings_ == nullptr ? nullptr : settings_->getResourceIdentifier();
  if (identifier == nullptr || resourcePool_ == nullptr) return raiseBare(status, kStatusMissingObject);
  // The identifier comes from the settings held now, so they must still name the resource that was
  // reserved. Without a primitive there is no grant to return, because reserveResource hands back
  // one it cannot use.
  if (primitive_ != nullptr) resourcePool_->releaseResource(identifier, runtimeFacade_, status);
  describe(status);
  primitive_ = nullptr;
}

void tGeneralPrimitiveSupervisor::unlink(tStatus2&) {}

void tGeneralPrimitiveSupervisor::control(u32 code, iControlParameterBlock* inBlock,
                                          iControlParameterBlock* outBlock, tStatus2& status) {
  if (status.isFatal()) return;
  switch (code) {
    case nRSLAY100::kCommit: {
      if (settings_ == nullptr) return raiseBare(status, kStatusMissingObject);
      iHardwarePrimitive* primitive = requirePrimitive(status);
      if (primitive == nullptr) return;
      primitive->deploy(*settings_, status);
      // Set only after the deploy went through, so a failed first commit leaves later settings
      // stored and not deployed.
      if (status.isNotFatal()) committed_ = 1;
      break;
    }
    case nRSLAY100::kUncommit:
      committed_ = 0;
      return;
    case kUpdateSettings:
      updateSettings(inBlock, status);
      return;
    case kGetRuntimeData:
      writeRuntimeData(outBlock, status);
      return;
    default: {
      iHardwarePrimitive* primitive = requirePrimitive(status);
      if (primitive == nullptr) return;
      primitive->control(code, inBlock, outBlock, status);
      break;
    }
  }
  describe(status);
}

void tGeneralPrimitiveSupervisor::updateSettings(iControlParameterBlock* inBlock, tStatus2& status) {
  if (inBlock == nullptr || settings_ == nullptr) return raiseBare(status, kStatusMissingObject);
  // Checked before the object is read, because primitive_ is used below without another test.
  if (committed_ != 0 && requirePrimitive(status) == nullptr) return;
  i32 code = kStatusSuccess;
  tObject* object = inBlock->readObject(code);
  // An object that the block ends inside is half read: -50150, and it is not handed on. No object
  // at all is one of the wrong class.
  if (object != nullptr) nACQRT100::tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code), status);
  const auto* update = nOBMOD100::cast<tGeneralPrimitiveSettings>(object);
  if (update == nullptr) raiseBare(status, kStatusWrongClass);
  // A null update has raised an error by now, so it is not dereferenced.
  if (status.isNotFatal()) {
    settings_->updateFrom(*update, status);
    if (committed_ != 0 && status.isNotFatal()) {
      // The primitive gets the received update, not the held settings: updateFrom does nothing in
      // the base class, and an override may leave parts such as the identifier unchanged.
      primitive_->deploy(*update, status);
      describe(status);
    }
  }
  nOBMOD100::deleteObject(object);
}

void tGeneralPrimitiveSupervisor::writeRuntimeData(iControlParameterBlock* outBlock, tStatus2& status) {
  if (outBlock == nullptr) return raiseBare(status, kStatusMissingObject);
  iHardwarePrimitive* primitive = requirePrimitive(status);
  if (primitive == nullptr) return;
  // The data is only borrowed from the primitive: it is written out and not deleted here.
  const nOBMOD100::iExternalizable* data = primitive->getRuntimeData(status);
  if (status.isNotFatal()) {
    i32 code = kStatusSuccess;
    outBlock->writeObject(data, code);
    nACQRT100::tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code), status);
  }
  describe(status);
}

void tGeneralPrimitiveSupervisor::requestCancel(tStatus2&) {}

void tGeneralPrimitiveSupervisor::commitCancel(tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive_ != nullptr) {
    primitive_->commitCancel(status);
    describe(status);
  }
  // Cleared even if the primitive reports an error, so later settings are only stored until the
  // next commit.
  committed_ = 0;
}

iHardwarePrimitive* tGeneralPrimitiveSupervisor::getPrimitive(tStatus2& status) {
  // Null may simply mean that nothing is reserved; unlike requirePrimitive, this raises no error
  // for it.
  return status.isFatal() ? nullptr : primitive_;
}

}  // namespace nGENPX4ACQRT100

#include "source/acqrn/saldor/tSaldor2Digitizer.h"

#include "platform/ertrc/newObject.h"

namespace nACQRT100 {

using nERTRC100::makeOwned;

void addStationResource(nRSLAY100::tResourcePool& pool, nRSLAY100::tGeneralIdentifier& identifier,
                        std::string_view text, u32 number, nRSLAY100::iLeafResourcePool* leaf,
                        tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 naming;
  identifier.setText(text, naming);
  if (naming.isFatal()) return status.raise(nERTRC100::kStatusInvalidRequest);
  identifier.setNumber(number);
  pool.addResource(&identifier, leaf, status);
}

tSaldor2Digitizer::~tSaldor2Digitizer() { destroy(); }

void tSaldor2Digitizer::initialize(nVNTLB100::iVTIDReserver* reserver,
                                   nVNTLB100::iMessageDispatcher* dispatcher,
                                   nBUSDV100::tDeviceTreeNode* node, u16 maxTransfer, tStatus2& status) {
  if (status.isFatal()) return;
  digitizer_ = makeOwned<nDGZNC100::tHarloDigitizer>(status, reserver, kInstance, dispatcher, status);
  if (status.isFatal()) return;
  registerAccess_ = makeOwned<kbusb::tUSBRegAccess>(status, reserver, kInstance, dispatcher, status);
  if (status.isFatal()) return;
  eepromAccess_ = makeOwned<kbusb::tUSBEEAccess>(status, reserver, kInstance, dispatcher, status);
  if (status.isFatal()) return;
  requestChannel_ = makeOwned<kbusb::tUSBBusCompletion>(status, status);
  if (status.isFatal()) return;
  requestChannel_->setup(dispatcher, status);

  bus_ = makeOwned<kbusb::tKitbayUSBBus>(status);
  if (bus_ != nullptr) bus_->initialize(registerAccess_.get(), requestChannel_.get(), node, status);
  if (bus_ != nullptr) map_ = makeOwned<tTovanDigitizerRegisterMap>(status, *bus_, status);
  if (bus_ != nullptr) daughtercard_ = makeOwned<tHarloDaughtercardRegMap>(status, *bus_, status);
  link_ = {digitizer_.get(), map_.get()};
  if (status.isFatal()) return;

  sensor_ = makeOwned<nDGZRT4ACQRT100::tUSBTemperatureSensor>(status, *daughtercard_);
  if (sensor_ != nullptr) sensor_->enableSensor(status);
  if (status.isFatal()) return;
  sensorPool_ = makeOwned<nDGZRT4ACQRT100::tTemperatureSensorPool>(status, sensor_.get());
  if (status.isFatal()) return;
  probe_ = makeOwned<nDGZRT4ACQRT100::tUSBProbeComp>(status);
  if (probe_ != nullptr) probe_->attach(map_.get(), status);
  probePool_ = makeOwned<nDGZRT4ACQRT100::tProbeCompPool>(status, probe_.get());
  if (status.isFatal()) return;

  primitive_ = makeOwned<nDGZRT4ACQRT100::tDrennicMacroPrimitive>(
      status, link_, *daughtercard_, *eepromAccess_, reserver, dispatcher, maxTransfer);
  primitivePool_ = makeOwned<nDGZRT4ACQRT100::tMacroPool>(status, primitive_.get());
}

void tSaldor2Digitizer::registerResources(nRSLAY100::tResourcePool& pool,
                                          nRSLAY100::tGeneralIdentifier& identifier, tStatus2& status) {
  if (sensorPool_ != nullptr) {
    addStationResource(pool, identifier, "nDGZRT100::tUSBTemperatureSensor", 0, sensorPool_.get(), status);
  }
  if (probePool_ != nullptr) {
    addStationResource(pool, identifier, "nDGZRT100::tUSBProbeComp", 0, probePool_.get(), status);
  }
  if (primitive_ == nullptr || primitivePool_ == nullptr) return;
  primitive_->open(status);
  addStationResource(pool, identifier, "nDGZRT4ACQRT100::tDrennicMacroPrimitive", 0, primitivePool_.get(),
                     status);
}

void tSaldor2Digitizer::shutdown(tStatus2& status) {
  if (primitive_ != nullptr && primitive_->acquisitionState().running != 0) {
    tStatus2 stopping;
    primitive_->stop(stopping);
    status.merge(stopping);
  }
  destroy();
}

void tSaldor2Digitizer::destroy() {
  primitivePool_.reset();
  primitive_.reset();
  sensorPool_.reset();
  sensor_.reset();
  probe_.reset();
  probePool_.reset();
  map_.reset();
  daughtercard_.reset();
  bus_.reset();
  link_ = {};
  requestChannel_.reset();
  eepromAccess_.reset();
  registerAccess_.reset();
  digitizer_.reset();
}

bool tSaldor2Digitizer::hasPrimitive(tStatus2& status) const {
  if (status.isFatal()) return false;
  if (primitive_ == nullptr) status.raise(nERTRC100::kStatusNoDigitizer);
  return primitive_ != nullptr;
}

void tSaldor2Digitizer::readEEPROM(nRSLAY100::iControlParameterBlock* in,
                                   nRSLAY100::iControlParameterBlock* out, tStatus2& status) {
  if (hasPrimitive(status)) primitive_->readEEPROM(in, out, status);
}

void tSaldor2Digitizer::writeEEPROM(nRSLAY100::iControlParameterBlock* in, tStatus2& status) {
  if (hasPrimitive(status)) primitive_->writeEEPROM(in, status);
}

}  // namespace nACQRT100

// Every firmware method against a virtual USB board: the request bytes it sends, from the flag byte
// on, and the values it reads from a literal reply.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "source/firmware/crtfw/tCartridgeActionBit.h"
#include "source/firmware/crtfw/tCartridgeController.h"
#include "source/firmware/crtfw/tCartridgeDataMemory.h"
#include "source/firmware/crtfw/tCartridgeMisc.h"
#include "source/firmware/crtfw/tCartridgeProcessor.h"
#include "source/firmware/dgznc/tHarloDigitizer.h"
#include "source/firmware/kbusb/tUSBEEAccess.h"
#include "source/firmware/kbusb/tUSBRegAccess.h"
#include "source/firmware/kerrin/Global_Class.h"
#include "source/firmware/kerrin/SignalStreaming.h"
#include "source/firmware/orvfw/PyrrinBriscoProgrammer.h"
#include "source/firmware/orvfw/PyrrinChronix3Programmer.h"
#include "source/firmware/orvfw/PyrrinDigitalPotProgrammer.h"
#include "source/firmware/orvfw/PyrrinSoftReset.h"
#include "source/firmware/orvfw/tAIDeviceFIFO.h"
#include "source/firmware/orvfw/tAIImmediateTap.h"
#include "source/firmware/orvfw/tAIScanningFrontEnd.h"
#include "source/firmware/orvfw/tAISubsystem.h"
#include "source/firmware/orvfw/tAITimingController.h"
#include "source/firmware/orvfw/tAI_ADC.h"
#include "source/firmware/orvfw/tAI_DMATap.h"
#include "source/firmware/orvfw/tAOTiming.h"
#include "source/firmware/orvfw/tAO_DAC.h"
#include "source/firmware/orvfw/tAO_FIFO.h"
#include "source/firmware/orvfw/tAnalogTrigger.h"
#include "source/firmware/orvfw/tCDI_FIFO.h"
#include "source/firmware/orvfw/tCDO_FIFO.h"
#include "source/firmware/orvfw/tCalPWM.h"
#include "source/firmware/orvfw/tChangeDetection.h"
#include "source/firmware/orvfw/tDigController.h"
#include "source/firmware/orvfw/tFlashEEPROM.h"
#include "source/firmware/orvfw/tFreqOut.h"
#include "source/firmware/orvfw/tHardwareVerification.h"
#include "source/firmware/orvfw/tLineFilter.h"
#include "source/firmware/orvfw/tRoutable.h"
#include "source/firmware/ostfw/tControl.h"
#include "source/firmware/ostfw/tEndpointManager.h"
#include "source/firmware/ostfw/tSerialFlashProgrammer.h"
#include "source/firmware/salfw/tDrennicDataFetch.h"
#include "source/firmware/salfw/tFunctionGenerator.h"
#include "source/firmware/salfw/tHardwareVerification.h"
#include "source/firmware/salfw/tVariablePowerSupply.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;
using tBytes = std::vector<u8>;
using tOut = std::vector<u64>;
using tCall = std::function<tOut(nVNTLB100::iMessageDispatcher*, tStatus2&)>;

// The remote object made as a primitive makes it, with transaction id 1.
template <class C, class F>
tCall on(u16 instance, F body) {
  return [instance, body](nVNTLB100::iMessageDispatcher* dispatcher, tStatus2& status) {
    C object(1, instance, dispatcher, status);
    return body(object, status);
  };
}
// A method without arguments or values.
template <class C>
tCall plain(void (C::*method)(tStatus2&), u16 instance = 0) {
  return on<C>(instance, [method](C& object, tStatus2& status) {
    (object.*method)(status);
    return tOut{};
  });
}
tOut bytesOf(const nKOSVA::tVector<u8>& bytes, tOut head = {}) {
  for (u8 each : bytes) head.push_back(each);
  return head;
}

// Configuration values that count up from 1, so that each lands where it can be told apart.
const nORVFW::tAITimingController::tConfiguration& countingValues() {
  static const nORVFW::tAITimingController::tConfiguration values = [] {
    nORVFW::tAITimingController::tConfiguration counting;
    for (u32 i = 0; i < counting.counts.size(); ++i) counting.counts[i] = 1 + i;
    counting.divisor = 7;
    for (u32 i = 0; i < counting.settings.size(); ++i) counting.settings[i] = static_cast<u8>(8 + i);
    return counting;
  }();
  return values;
}

struct tRow {
  const char* name;
  tCall call;
  tBytes request;  // from byte 2: flag, method, API id, class id, instance, arguments
  tBytes reply;    // after the status record
  tOut outputs;
};

using namespace nORVFW;  // NOLINT(google-build-using-namespace): the table names its classes bare

const std::vector<tRow>& rows() {
  static const std::vector<tRow> table = {
      {"Global_Class 00",
       on<Kerrin::Global_Class>(0,
                                [](auto& o, tStatus2& s) {
                                  u16 first = 0, second = 0;
                                  u32 version = 0, oldest = 0;
                                  nKOSVA::tVector<u8> text;
                                  o.callMethod00(first, second, version, oldest, text, s);
                                  return bytesOf(text, {first, second, version, oldest});
                                }),
       {0x01, 0x00, 0x00, 0x00, 0x00, 0x00},
       {0x00, 0x11, 0x00, 0x22, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x04, 0x41, 0x42},
       {0x11, 0x22, 0x01020304, 5, 0x41, 0x42}},
      {"SignalStreaming 08",
       on<Kerrin::SignalStreaming>(2,
                                   [](auto& o, tStatus2& s) {
                                     o.callMethod08(1000, 0, s);
                                     return tOut{};
                                   }),
       {0x00, 0x08, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x03, 0xE8},
       {},
       {}},
      {"tEndpointManager 08",
       on<nOSTFW::tEndpointManager>(6,
                                    [](auto& o, tStatus2& s) {
                                      o.callMethod08(0, 32, s);
                                      return tOut{};
                                    }),
       {0x01, 0x08, 0x02, 0xFC, 0x00, 0x06, 0x00, 0x20},
       {},
       {}},
      {"tEndpointManager 09",
       plain(&nOSTFW::tEndpointManager::callMethod09, 6),
       {0x01, 0x09, 0x02, 0xFC, 0x00, 0x06},
       {},
       {}},
      {"tEndpointManager 10",
       plain(&nOSTFW::tEndpointManager::callMethod10, 6),
       {0x01, 0x0A, 0x02, 0xFC, 0x00, 0x06},
       {},
       {}},
      {"tControl 09", plain(&nOSTFW::tControl::callMethod09), {0x01, 0x09, 0x02, 0xFE, 0x00, 0x00}, {}, {}},
      {"tControl 12", plain(&nOSTFW::tControl::callMethod12), {0x01, 0x0C, 0x02, 0xFE, 0x00, 0x00}, {}, {}},
      {"tControl 13",
       on<nOSTFW::tControl>(1,
                            [](auto& o, tStatus2& s) {
                              u16 size = 0;
                              u8 other = 0;
                              o.callMethod13(0x81, size, other, s);
                              return tOut{size, other};
                            }),
       {0x01, 0x0D, 0x02, 0xFE, 0x00, 0x01, 0x81},
       {0x02, 0x13, 0x07},
       {0x213, 7}},
      {"tControl 15", plain(&nOSTFW::tControl::callMethod15), {0x01, 0x0F, 0x02, 0xFE, 0x00, 0x00}, {}, {}},
      {"tSerialFlashProgrammer 08",
       plain(&nOSTFW::tSerialFlashProgrammer::callMethod08, 3),
       {0x01, 0x08, 0x02, 0xFF, 0x00, 0x03},
       {},
       {}},
      {"tSerialFlashProgrammer 09",
       on<nOSTFW::tSerialFlashProgrammer>(3,
                                          [](auto& o, tStatus2& s) {
                                            u16 crc = 0;
                                            o.callMethod09(0x10000, crc, s);
                                            return tOut{crc};
                                          }),
       {0x01, 0x09, 0x02, 0xFF, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00},
       {0xBE, 0xEF},
       {0xBEEF}},
      {"tSerialFlashProgrammer 16",
       on<nOSTFW::tSerialFlashProgrammer>(3,
                                          [](auto& o, tStatus2& s) {
                                            const u8 page[] = {0xA1, 0xA2, 0xA3};
                                            o.callMethod16(512, page, s);
                                            return tOut{};
                                          }),
       {0x01, 0x10, 0x02, 0xFF, 0x00, 0x03, 0x00, 0x00, 0x02, 0x00, 0x00, 0x05, 0xA1, 0xA2, 0xA3},
       {},
       {}},
      {"tHardwareVerification 08",
       plain(&tHardwareVerification::callMethod08),
       {0x01, 0x08, 0x03, 0x00, 0x00, 0x00},
       {},
       {}},
      {"tRoutable 09",
       on<tRoutable>(0,
                     [](auto& o, tStatus2& s) {
                       const u32 first[] = {0x01020304, 0x05060708};
                       o.callMethod09(first, std::span<const u32>(), s);
                       return tOut{};
                     }),
       {0x01, 0x09, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x01,
        0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0x00, 0x00, 0x02},
       {},
       {}},
      {"tRoutable 10",
       on<tRoutable>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod10(0x1234, 5, s);
                       return tOut{};
                     }),
       {0x01, 0x0A, 0x03, 0x02, 0x00, 0x00, 0x12, 0x34, 0x05},
       {},
       {}},
      {"tRoutable 11",
       on<tRoutable>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod11(1, 0x100, 0x10000, 9, s);
                       return tOut{};
                     }),
       {0x01, 0x0B, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00,
        0x00, 0x09},
       {},
       {}},
      {"tAnalogTrigger 08",
       on<tAnalogTrigger>(0,
                          [](auto& o, tStatus2& s) {
                            o.callMethod08(2, 0x1234, 0x0010, 1, 4, s);
                            return tOut{};
                          }),
       {0x01, 0x08, 0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x12, 0x34, 0x00, 0x10, 0x01, 0x04},
       {},
       {}},
      {"tAnalogTrigger 09",
       plain(&tAnalogTrigger::callMethod09),
       {0x01, 0x09, 0x03, 0x03, 0x00, 0x00},
       {},
       {}},
      {"tAnalogTrigger 10",
       on<tAnalogTrigger>(0,
                          [](auto& o, tStatus2& s) {
                            o.callMethod10(1, s);
                            return tOut{};
                          }),
       {0x01, 0x0A, 0x03, 0x03, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tCalPWM 08",
       on<tCalPWM>(0,
                   [](auto& o, tStatus2& s) {
                     o.callMethod08(0xCAFE, s);
                     return tOut{};
                   }),
       {0x01, 0x08, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0xCA, 0xFE},
       {},
       {}},
      {"tFlashEEPROM 08",
       on<tFlashEEPROM>(0,
                        [](auto& o, tStatus2& s) {
                          nKOSVA::tVector<u8> bytes;
                          o.callMethod08(0x100, 3, bytes, s);
                          return bytesOf(bytes);
                        }),
       {0x01, 0x08, 0x03, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03},
       {0x00, 0x05, 0x0A, 0x0B, 0x0C},
       {0x0A, 0x0B, 0x0C}},
      {"tFlashEEPROM 09",
       on<tFlashEEPROM>(0,
                        [](auto& o, tStatus2& s) {
                          const u8 bytes[] = {0x0A, 0x0B};
                          o.callMethod09(0x100, 2, bytes, s);
                          return tOut{};
                        }),
       {0x01, 0x09, 0x03, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x04, 0x0A,
        0x0B},
       {},
       {}},
      {"tFlashEEPROM 10", plain(&tFlashEEPROM::callMethod10), {0x01, 0x0A, 0x03, 0x05, 0x00, 0x00}, {}, {}},
      {"tFlashEEPROM 11", plain(&tFlashEEPROM::callMethod11), {0x01, 0x0B, 0x03, 0x05, 0x00, 0x00}, {}, {}},
      {"tFlashEEPROM 12", plain(&tFlashEEPROM::callMethod12), {0x01, 0x0C, 0x03, 0x05, 0x00, 0x00}, {}, {}},
      {"tAI_ADC 08", plain(&tAI_ADC::callMethod08), {0x01, 0x08, 0x03, 0x10, 0x00, 0x00}, {}, {}},
      {"tAI_ADC 09", plain(&tAI_ADC::callMethod09), {0x01, 0x09, 0x03, 0x10, 0x00, 0x00}, {}, {}},
      {"tAI_ADC 10", plain(&tAI_ADC::callMethod10), {0x01, 0x0A, 0x03, 0x10, 0x00, 0x00}, {}, {}},
      {"tAI_ADC 11", plain(&tAI_ADC::callMethod11), {0x01, 0x0B, 0x03, 0x10, 0x00, 0x00}, {}, {}},
      {"tAI_ADC 12", plain(&tAI_ADC::callMethod12), {0x01, 0x0C, 0x03, 0x10, 0x00, 0x00}, {}, {}},
      {"tAIDeviceFIFO 08", plain(&tAIDeviceFIFO::callMethod08), {0x01, 0x08, 0x03, 0x11, 0x00, 0x00}, {}, {}},
      {"tAIDeviceFIFO 09",
       on<tAIDeviceFIFO>(0,
                         [](auto& o, tStatus2& s) {
                           o.callMethod09(2, s);
                           return tOut{};
                         }),
       {0x01, 0x09, 0x03, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02},
       {},
       {}},
      {"tAIDeviceFIFO 10", plain(&tAIDeviceFIFO::callMethod10), {0x01, 0x0A, 0x03, 0x11, 0x00, 0x00}, {}, {}},
      {"tAIDeviceFIFO 11", plain(&tAIDeviceFIFO::callMethod11), {0x01, 0x0B, 0x03, 0x11, 0x00, 0x00}, {}, {}},
      {"tAIDeviceFIFO 12", plain(&tAIDeviceFIFO::callMethod12), {0x01, 0x0C, 0x03, 0x11, 0x00, 0x00}, {}, {}},
      {"tAIDeviceFIFO 13", plain(&tAIDeviceFIFO::callMethod13), {0x01, 0x0D, 0x03, 0x11, 0x00, 0x00}, {}, {}},
      {"tAIScanningFrontEnd 08",
       on<tAIScanningFrontEnd>(0,
                               [](auto& o, tStatus2& s) {
                                 o.callMethod08(1, s);
                                 return tOut{};
                               }),
       {0x01, 0x08, 0x03, 0x12, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tAIScanningFrontEnd 09",
       on<tAIScanningFrontEnd>(0,
                               [](auto& o, tStatus2& s) {
                                 o.callMethod09(1, 2, 3, 4, 5, 6, 7, 8, s);
                                 return tOut{};
                               }),
       {0x01, 0x09, 0x03, 0x12, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
       {},
       {}},
      {"tAIScanningFrontEnd 10",
       on<tAIScanningFrontEnd>(0,
                               [](auto& o, tStatus2& s) {
                                 const u16 words[] = {0x1001, 0x0042, 0xF00F};
                                 o.callMethod10(words, s);
                                 return tOut{};
                               }),
       {0x01, 0x0A, 0x03, 0x12, 0x00, 0x00, 0x00, 0x08, 0x10, 0x01, 0x00, 0x42, 0xF0, 0x0F},
       {},
       {}},
      {"tAIScanningFrontEnd 11",
       plain(&tAIScanningFrontEnd::callMethod11),
       {0x01, 0x0B, 0x03, 0x12, 0x00, 0x00},
       {},
       {}},
      {"tAIScanningFrontEnd 12",
       plain(&tAIScanningFrontEnd::callMethod12),
       {0x01, 0x0C, 0x03, 0x12, 0x00, 0x00},
       {},
       {}},
      {"tAIScanningFrontEnd 13",
       on<tAIScanningFrontEnd>(0,
                               [](auto& o, tStatus2& s) {
                                 o.callMethod13(17, 1, s);
                                 return tOut{};
                               }),
       {0x01, 0x0D, 0x03, 0x12, 0x00, 0x00, 0x11, 0x01},
       {},
       {}},

      {"tAITimingController 08",
       plain(&tAITimingController::callMethod08),
       {0x01, 0x08, 0x03, 0x13, 0x00, 0x00},
       {},
       {}},
      {"tAITimingController 09",
       on<tAITimingController>(0,
                               [](auto& o, tStatus2& s) {
                                 o.callMethod09(countingValues(), s);
                                 return tOut{};
                               }),
       {0x01, 0x09, 0x03, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
        0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x07, 0x08, 0x09,
        0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,
        0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28},
       {},
       {}},
      {"tAITimingController 10",
       plain(&tAITimingController::callMethod10),
       {0x01, 0x0A, 0x03, 0x13, 0x00, 0x00},
       {},
       {}},
      {"tAITimingController 11",
       on<tAITimingController>(0,
                               [](auto& o, tStatus2& s) {
                                 o.callMethod11(1, 0, 1, 1, s);
                                 return tOut{};
                               }),
       {0x01, 0x0B, 0x03, 0x13, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01},
       {},
       {}},
      {"tAITimingController 12",
       plain(&tAITimingController::callMethod12),
       {0x01, 0x0C, 0x03, 0x13, 0x00, 0x00},
       {},
       {}},
      {"tAITimingController 13",
       on<tAITimingController>(0,
                               [](auto& o, tStatus2& s) {
                                 u8 first = 0, loaded = 0;
                                 o.callMethod13(first, loaded, s);
                                 return tOut{first, loaded};
                               }),
       {0x01, 0x0D, 0x03, 0x13, 0x00, 0x00},
       {0x01, 0x00},
       {1, 0}},
      {"tAITimingController 14",
       plain(&tAITimingController::callMethod14),
       {0x01, 0x0E, 0x03, 0x13, 0x00, 0x00},
       {},
       {}},
      {"tAITimingController 15",
       plain(&tAITimingController::callMethod15),
       {0x01, 0x0F, 0x03, 0x13, 0x00, 0x00},
       {},
       {}},
      {"tAITimingController 16",
       on<tAITimingController>(0,
                               [](auto& o, tStatus2& s) {
                                 o.callMethod16(countingValues(), s);
                                 return tOut{};
                               }),
       {0x01, 0x10, 0x03, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,
        0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06},
       {},
       {}},
      {"tAITimingController 17",
       on<tAITimingController>(0,
                               [](auto& o, tStatus2& s) {
                                 o.callMethod17(countingValues(), s);
                                 return tOut{};
                               }),
       {0x01, 0x11, 0x03, 0x13, 0x00, 0x00, 0x00, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
        0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
        0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28},
       {},
       {}},
      {"tAIImmediateTap 08",
       plain(&tAIImmediateTap::callMethod08),
       {0x01, 0x08, 0x03, 0x14, 0x00, 0x00},
       {},
       {}},
      {"tAIImmediateTap 09",
       on<tAIImmediateTap>(0,
                           [](auto& o, tStatus2& s) {
                             o.callMethod09(24, s);
                             return tOut{};
                           }),
       {0x01, 0x09, 0x03, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18},
       {},
       {}},
      {"tAIImmediateTap 10",
       on<tAIImmediateTap>(0,
                           [](auto& o, tStatus2& s) {
                             u16 count = 0;
                             nKOSVA::tVector<u8> samples;
                             o.callMethod10(3, 0, 1000, 100, 3, count, samples, s);
                             return bytesOf(samples, {count});
                           }),
       {0x01, 0x0A, 0x03, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xE8, 0x00, 0x64, 0x03},
       {0x00, 0x02, 0x00, 0x06, 0x12, 0x34, 0x56, 0x78},
       {2, 0x12, 0x34, 0x56, 0x78}},
      {"tAI_DMATap 08",
       on<tAI_DMATap>(0,
                      [](auto& o, tStatus2& s) {
                        o.callMethod08(258, 2, s);
                        return tOut{};
                      }),
       {0x01, 0x08, 0x03, 0x15, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x02},
       {},
       {}},
      {"tAI_DMATap 09", plain(&tAI_DMATap::callMethod09), {0x01, 0x09, 0x03, 0x15, 0x00, 0x00}, {}, {}},
      {"tAI_DMATap 12", plain(&tAI_DMATap::callMethod12), {0x01, 0x0C, 0x03, 0x15, 0x00, 0x00}, {}, {}},
      {"tAI_DMATap 13", plain(&tAI_DMATap::callMethod13), {0x01, 0x0D, 0x03, 0x15, 0x00, 0x00}, {}, {}},
      {"tAISubsystem 08",
       on<tAISubsystem>(0,
                        [](auto& o, tStatus2& s) {
                          o.callMethod08(2, 1, 0x30, 0x40, s);
                          return tOut{};
                        }),
       {0x01, 0x08, 0x03, 0x16, 0x00, 0x00, 0x02, 0x01, 0x30, 0x40},
       {},
       {}},
      {"tAO_DAC 08",
       on<tAO_DAC>(1,
                   [](auto& o, tStatus2& s) {
                     o.callMethod08(1, 0, 3, 4, 0x55, 1, s);
                     return tOut{};
                   }),
       {0x01, 0x08, 0x03, 0x20, 0x00, 0x01, 0x01, 0x00, 0x03, 0x04, 0x55, 0x01},
       {},
       {}},
      {"tAO_DAC 09", plain(&tAO_DAC::callMethod09, 1), {0x01, 0x09, 0x03, 0x20, 0x00, 0x01}, {}, {}},
      {"tAO_DAC 10",
       on<tAO_DAC>(1,
                   [](auto& o, tStatus2& s) {
                     const u8 code[] = {0x12, 0x34};
                     o.callMethod10(code, s);
                     return tOut{};
                   }),
       {0x01, 0x0A, 0x03, 0x20, 0x00, 0x01, 0x00, 0x04, 0x12, 0x34},
       {},
       {}},
      {"tAO_DAC 11",
       on<tAO_DAC>(0,
                   [](auto& o, tStatus2& s) {
                     o.callMethod11(1, s);
                     return tOut{};
                   }),
       {0x01, 0x0B, 0x03, 0x20, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tAOTiming 08",
       on<tAOTiming>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod08(3, 0, 1, 2, s);
                       return tOut{};
                     }),
       {0x01, 0x08, 0x03, 0x21, 0x00, 0x00, 0x03, 0x00, 0x01, 0x02},
       {},
       {}},
      {"tAOTiming 09",
       on<tAOTiming>(0,
                     [](auto& o, tStatus2& s) {
                       const u8 list[] = {0x0A, 0x0B, 0x0C};
                       tAOTiming::tSettings settings{};
                       for (u32 i = 0; i < settings.size(); ++i) settings[i] = static_cast<u8>(3 + i);
                       o.callMethod09(99, list, settings, s);
                       return tOut{};
                     }),
       {0x01, 0x09, 0x03, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x63, 0x00, 0x05, 0x0A,
        0x0B, 0x0C, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
        0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18},
       {},
       {}},
      {"tAOTiming 10",
       on<tAOTiming>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod10(1, 99, 999, 1000, 0xFF, s);
                       return tOut{};
                     }),
       {0x01, 0x0A, 0x03, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x63, 0x00, 0x00, 0x03, 0xE7, 0x00, 0x00, 0x03, 0xE8, 0xFF},
       {},
       {}},
      {"tAOTiming 11",
       on<tAOTiming>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod11(1, s);
                       return tOut{};
                     }),
       {0x01, 0x0B, 0x03, 0x21, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tAOTiming 12", plain(&tAOTiming::callMethod12), {0x01, 0x0C, 0x03, 0x21, 0x00, 0x00}, {}, {}},
      {"tAOTiming 13", plain(&tAOTiming::callMethod13), {0x01, 0x0D, 0x03, 0x21, 0x00, 0x00}, {}, {}},
      {"tAOTiming 14", plain(&tAOTiming::callMethod14), {0x01, 0x0E, 0x03, 0x21, 0x00, 0x00}, {}, {}},
      {"tAOTiming 15",
       on<tAOTiming>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod15(0x5A, s);
                       return tOut{};
                     }),
       {0x01, 0x0F, 0x03, 0x21, 0x00, 0x00, 0x5A},
       {},
       {}},
      {"tAOTiming 16", plain(&tAOTiming::callMethod16), {0x01, 0x10, 0x03, 0x21, 0x00, 0x00}, {}, {}},
      {"tAOTiming 17",
       on<tAOTiming>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod17(0xFFFFFFFF, s);
                       return tOut{};
                     }),
       {0x01, 0x11, 0x03, 0x21, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
       {},
       {}},
      {"tAOTiming 18",
       on<tAOTiming>(0,
                     [](auto& o, tStatus2& s) {
                       u32 updates = 0, buffers = 0;
                       u8 finished = 0;
                       o.callMethod18(updates, buffers, finished, s);
                       return tOut{updates, buffers, finished};
                     }),
       {0x01, 0x12, 0x03, 0x21, 0x00, 0x00},
       {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01},
       {0x100, 2, 1}},
      {"tAO_FIFO 08",
       on<tAO_FIFO>(0,
                    [](auto& o, tStatus2& s) {
                      o.callMethod08(7, s);
                      return tOut{};
                    }),
       {0x01, 0x08, 0x03, 0x22, 0x00, 0x00, 0x07},
       {},
       {}},
      {"tAO_FIFO 09",
       on<tAO_FIFO>(0,
                    [](auto& o, tStatus2& s) {
                      const u8 data[] = {0x03, 0x02, 0x01};
                      o.callMethod09(data, s);
                      return tOut{};
                    }),
       {0x01, 0x09, 0x03, 0x22, 0x00, 0x00, 0x00, 0x05, 0x03, 0x02, 0x01},
       {},
       {}},
      {"tDigController 08",
       on<tDigController>(2,
                          [](auto& o, tStatus2& s) {
                            u32 lines = 0;
                            o.callMethod08(&lines, s);
                            return tOut{lines};
                          }),
       {0x01, 0x08, 0x03, 0x28, 0x00, 0x02},
       {0x00, 0x00, 0x00, 0xA5},
       {0xA5}},
      {"tDigController 09",
       on<tDigController>(1,
                          [](auto& o, tStatus2& s) {
                            o.callMethod09(0xF0, 0x50, s);
                            return tOut{};
                          }),
       {0x01, 0x09, 0x03, 0x28, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00, 0x50},
       {},
       {}},
      {"tDigController 10",
       on<tDigController>(1,
                          [](auto& o, tStatus2& s) {
                            o.callMethod10(0x0F, 1, s);
                            return tOut{};
                          }),
       {0x01, 0x0A, 0x03, 0x28, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x01},
       {},
       {}},
      {"tChangeDetection 08",
       on<tChangeDetection>(0,
                            [](auto& o, tStatus2& s) {
                              o.callMethod08(0x0F, 0x05, s);
                              return tOut{};
                            }),
       {0x01, 0x08, 0x03, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x05},
       {},
       {}},
      {"tChangeDetection 09",
       on<tChangeDetection>(0,
                            [](auto& o, tStatus2& s) {
                              o.callMethod09(0xF0, 0xF0, s);
                              return tOut{};
                            }),
       {0x01, 0x09, 0x03, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00, 0xF0},
       {},
       {}},
      {"tChangeDetection 10",
       on<tChangeDetection>(0,
                            [](auto& o, tStatus2& s) {
                              o.callMethod10(1, 2, 0, s);
                              return tOut{};
                            }),
       {0x01, 0x0A, 0x03, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00},
       {},
       {}},
      {"tChangeDetection 11",
       plain(&tChangeDetection::callMethod11),
       {0x01, 0x0B, 0x03, 0x2C, 0x00, 0x00},
       {},
       {}},
      {"tCDO_FIFO 08", plain(&tCDO_FIFO::callMethod08), {0x01, 0x08, 0x03, 0x29, 0x00, 0x00}, {}, {}},
      {"tCDO_FIFO 09", plain(&tCDO_FIFO::callMethod09), {0x01, 0x09, 0x03, 0x29, 0x00, 0x00}, {}, {}},
      {"tCDO_FIFO 10", plain(&tCDO_FIFO::callMethod10), {0x01, 0x0A, 0x03, 0x29, 0x00, 0x00}, {}, {}},
      {"tCDO_FIFO 11", plain(&tCDO_FIFO::callMethod11), {0x01, 0x0B, 0x03, 0x29, 0x00, 0x00}, {}, {}},
      {"tCDO_FIFO 12",
       on<tCDO_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod12(1, 0, 1, s);
                       return tOut{};
                     }),
       {0x01, 0x0C, 0x03, 0x29, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x01},
       {},
       {}},
      {"tCDO_FIFO 13",
       on<tCDO_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod13(0x80000001, s);
                       return tOut{};
                     }),
       {0x01, 0x0D, 0x03, 0x29, 0x00, 0x00, 0x80, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tCDO_FIFO 14",
       on<tCDO_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       const u32 samples[] = {0x11223344};
                       o.callMethod14(samples, s);
                       return tOut{};
                     }),
       {0x01, 0x0E, 0x03, 0x29, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x11, 0x22, 0x33, 0x44},
       {},
       {}},
      {"tCDO_FIFO 15",
       on<tCDO_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod15(3, s);
                       return tOut{};
                     }),
       {0x01, 0x0F, 0x03, 0x29, 0x00, 0x00, 0x03},
       {},
       {}},
      {"tCDO_FIFO 16", plain(&tCDO_FIFO::callMethod16), {0x01, 0x10, 0x03, 0x29, 0x00, 0x00}, {}, {}},
      {"tCDO_FIFO 17",
       on<tCDO_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       u8 answer = 0xEE;
                       o.callMethod17(answer, s);
                       return tOut{answer};
                     }),
       {0x01, 0x11, 0x03, 0x29, 0x00, 0x00},
       {0x01},
       {1}},
      {"tCDO_FIFO 18",
       on<tCDO_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       u8 answer = 0xEE;
                       o.callMethod18(answer, s);
                       return tOut{answer};
                     }),
       {0x01, 0x12, 0x03, 0x29, 0x00, 0x00},
       {0x00},
       {0}},
      {"tCDO_FIFO 19",
       on<tCDO_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod19(1, s);
                       return tOut{};
                     }),
       {0x01, 0x13, 0x03, 0x29, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tCDO_FIFO 20",
       on<tCDO_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod20(0, s);
                       return tOut{};
                     }),
       {0x01, 0x14, 0x03, 0x29, 0x00, 0x00, 0x00},
       {},
       {}},
      {"tCDO_FIFO 21",
       on<tCDO_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod21(1, s);
                       return tOut{};
                     }),
       {0x01, 0x15, 0x03, 0x29, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tCDI_FIFO 08", plain(&tCDI_FIFO::callMethod08), {0x01, 0x08, 0x03, 0x2A, 0x00, 0x00}, {}, {}},
      {"tCDI_FIFO 09", plain(&tCDI_FIFO::callMethod09), {0x01, 0x09, 0x03, 0x2A, 0x00, 0x00}, {}, {}},
      {"tCDI_FIFO 10", plain(&tCDI_FIFO::callMethod10), {0x01, 0x0A, 0x03, 0x2A, 0x00, 0x00}, {}, {}},
      {"tCDI_FIFO 11",
       on<tCDI_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod11(1, s);
                       return tOut{};
                     }),
       {0x01, 0x0B, 0x03, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tCDI_FIFO 12",
       on<tCDI_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       nKOSVA::tVector<u8> samples;
                       o.callMethod12(8, 4, samples, s);
                       return bytesOf(samples);
                     }),
       {0x01, 0x0C, 0x03, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x04},
       {0x00, 0x06, 0xDE, 0xAD, 0xBE, 0xEF},
       {0xDE, 0xAD, 0xBE, 0xEF}},
      {"tCDI_FIFO 13",
       on<tCDI_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod13(5, s);
                       return tOut{};
                     }),
       {0x01, 0x0D, 0x03, 0x2A, 0x00, 0x00, 0x05},
       {},
       {}},
      {"tCDI_FIFO 14", plain(&tCDI_FIFO::callMethod14), {0x01, 0x0E, 0x03, 0x2A, 0x00, 0x00}, {}, {}},
      {"tCDI_FIFO 15",
       on<tCDI_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod15(1, s);
                       return tOut{};
                     }),
       {0x01, 0x0F, 0x03, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tCDI_FIFO 16",
       on<tCDI_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       u8 answer = 0xEE;
                       o.callMethod16(answer, s);
                       return tOut{answer};
                     }),
       {0x01, 0x10, 0x03, 0x2A, 0x00, 0x00},
       {0x00},
       {0}},
      {"tCDI_FIFO 17",
       on<tCDI_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       u8 answer = 0xEE;
                       o.callMethod17(answer, s);
                       return tOut{answer};
                     }),
       {0x01, 0x11, 0x03, 0x2A, 0x00, 0x00},
       {0x01},
       {1}},
      {"tCDI_FIFO 18",
       on<tCDI_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod18(1, s);
                       return tOut{};
                     }),
       {0x01, 0x12, 0x03, 0x2A, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tCDI_FIFO 19",
       on<tCDI_FIFO>(0,
                     [](auto& o, tStatus2& s) {
                       o.callMethod19(0, s);
                       return tOut{};
                     }),
       {0x01, 0x13, 0x03, 0x2A, 0x00, 0x00, 0x00},
       {},
       {}},
      {"tLineFilter 08",
       on<tLineFilter>(0,
                       [](auto& o, tStatus2& s) {
                         const u16 pfi[] = {1, 3};
                         o.callMethod08(pfi, std::span<const u16>(), s);
                         return tOut{};
                       }),
       {0x01, 0x08, 0x03, 0x2B, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x03, 0x00, 0x02},
       {},
       {}},
      {"tLineFilter 09",
       on<tLineFilter>(0,
                       [](auto& o, tStatus2& s) {
                         o.callMethod09(0x0000000D, 0x00000002, s);
                         return tOut{};
                       }),
       {0x01, 0x09, 0x03, 0x2B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x02},
       {},
       {}},
      {"tFreqOut 08",
       on<tFreqOut>(0,
                    [](auto& o, tStatus2& s) {
                      o.callMethod08(0x0102, 0x20, s);
                      return tOut{};
                    }),
       {0x01, 0x08, 0x03, 0x2D, 0x00, 0x00, 0x01, 0x02, 0x01},
       {},
       {}},
      {"tFreqOut 09", plain(&tFreqOut::callMethod09), {0x01, 0x09, 0x03, 0x2D, 0x00, 0x00}, {}, {}},
      {"tFreqOut 10", plain(&tFreqOut::callMethod10), {0x01, 0x0A, 0x03, 0x2D, 0x00, 0x00}, {}, {}},
      {"tFreqOut 11", plain(&tFreqOut::callMethod11), {0x01, 0x0B, 0x03, 0x2D, 0x00, 0x00}, {}, {}},
      {"PyrrinBriscoProgrammer 08",
       on<PyrrinBriscoProgrammer>(0,
                                  [](auto& o, tStatus2& s) {
                                    u8 answer = 0xEE;
                                    o.callMethod08(answer, s);
                                    return tOut{answer};
                                  }),
       {0x01, 0x08, 0x03, 0xFE, 0x00, 0x00},
       {0x00},
       {0}},
      {"PyrrinBriscoProgrammer 09",
       on<PyrrinBriscoProgrammer>(0,
                                  [](auto& o, tStatus2& s) {
                                    u8 done = 0;
                                    o.callMethod09(done, s);
                                    return tOut{done};
                                  }),
       {0x01, 0x09, 0x03, 0xFE, 0x00, 0x00},
       {0x01},
       {1}},
      {"PyrrinChronix3Programmer 08",
       on<PyrrinChronix3Programmer>(0,
                                    [](auto& o, tStatus2& s) {
                                      u8 answer = 0xEE;
                                      o.callMethod08(answer, s);
                                      return tOut{answer};
                                    }),
       {0x01, 0x08, 0x03, 0xFF, 0x00, 0x00},
       {0x00},
       {0}},
      {"PyrrinChronix3Programmer 09",
       plain(&PyrrinChronix3Programmer::callMethod09),
       {0x01, 0x09, 0x03, 0xFF, 0x00, 0x00},
       {},
       {}},
      {"PyrrinDigitalPotProgrammer 09",
       plain(&PyrrinDigitalPotProgrammer::callMethod09),
       {0x01, 0x09, 0x04, 0x00, 0x00, 0x00},
       {},
       {}},
      {"PyrrinSoftReset 09",
       on<PyrrinSoftReset>(0,
                           [](auto& o, tStatus2& s) {
                             o.callMethod09(0, s);
                             return tOut{};
                           }),
       {0x00, 0x09, 0x04, 0x01, 0x00, 0x00},
       {},
       {}},
      {"PyrrinSoftReset 10",
       plain(&PyrrinSoftReset::callMethod10),
       {0x01, 0x0A, 0x04, 0x01, 0x00, 0x00},
       {},
       {}},
      {"tCartridgeController 08",
       plain(&nCRTFW::tCartridgeController::callMethod08, 3),
       {0x01, 0x08, 0x08, 0x60, 0x00, 0x03},
       {},
       {}},
      {"tCartridgeActionBit 09",
       on<nCRTFW::tCartridgeActionBit>(0,
                                       [](auto& o, tStatus2& s) {
                                         o.callMethod09(3, s);
                                         return tOut{};
                                       }),
       {0x01, 0x09, 0x08, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03},
       {},
       {}},
      {"tCartridgeActionBit 10",
       on<nCRTFW::tCartridgeActionBit>(2,
                                       [](auto& o, tStatus2& s) {
                                         o.callMethod10(0x01020304, s);
                                         return tOut{};
                                       }),
       {0x01, 0x0A, 0x08, 0x66, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04},
       {},
       {}},
      {"tCartridgeActionBit 12",
       on<nCRTFW::tCartridgeActionBit>(0,
                                       [](auto& o, tStatus2& s) {
                                         o.callMethod12(1, s);
                                         return tOut{};
                                       }),
       {0x01, 0x0C, 0x08, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
       {},
       {}},
      {"tCartridgeActionBit 13",
       on<nCRTFW::tCartridgeActionBit>(0,
                                       [](auto& o, tStatus2& s) {
                                         o.callMethod13(2, 2500, s);
                                         return tOut{};
                                       }),
       {0x01, 0x0D, 0x08, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x09, 0xC4},
       {},
       {}},
      {"tCartridgeDataMemory 10",
       on<nCRTFW::tCartridgeDataMemory>(0,
                                        [](auto& o, tStatus2& s) {
                                          nKOSVA::tVector<u32> words;
                                          o.callMethod10(0, 2, words, s);
                                          tOut read;
                                          for (std::size_t i = 0; i < words.size(); ++i)
                                            read.push_back(words[i]);
                                          return read;
                                        }),
       {0x01, 0x0A, 0x08, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02},
       {0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x12, 0x34, 0x80, 0x00, 0x00, 0x01},
       {0x1234, 0x80000001}},
      {"tCartridgeDataMemory 11",
       on<nCRTFW::tCartridgeDataMemory>(0,
                                        [](auto& o, tStatus2& s) {
                                          nKOSVA::tVector<u32> words;
                                          words.pushBack(0xD740);
                                          o.callMethod11(4, 1, words, s);
                                          return tOut{};
                                        }),
       {0x01, 0x0B, 0x08, 0x65, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0xD7,
        0x40},
       {},
       {}},
      {"nSALFW tHardwareVerification 08",
       on<nSALFW::tHardwareVerification>(0,
                                         [](auto& o, tStatus2& s) {
                                           u8 plus5 = 0, minus15 = 0, plus15 = 0, spare = 0;
                                           o.callMethod08(plus5, minus15, plus15, spare, s);
                                           return tOut{plus5, minus15, plus15, spare};
                                         }),
       {0x01, 0x08, 0x0B, 0x00, 0x00, 0x00},
       {0x00, 0x01, 0x00, 0x09},
       {0, 1, 0, 9}},
      {"nSALFW tHardwareVerification 09",
       on<nSALFW::tHardwareVerification>(0,
                                         [](auto& o, tStatus2& s) {
                                           u32 result = 0;
                                           o.callMethod09(result, s);
                                           return tOut{result};
                                         }),
       {0x01, 0x09, 0x0B, 0x00, 0x00, 0x00},
       {0x12, 0x34, 0x56, 0x78},
       {0x12345678}},
  };
  return table;
}

TEST(FirmwareMethods, SendTheirRequestsAndReadTheirRepliesByteForByte) {
  nTest::tUsbBoard usb;
  for (const tRow& row : rows()) {
    SCOPED_TRACE(row.name);
    usb.board.clearLog();
    const u16 key = static_cast<u16>((row.request[2] << 8) | row.request[3]);
    usb.board.onMethod(key, row.request[1], [&row](const nSim::tUsbRequest&, nSim::tUsbReply& reply) {
      reply.values = row.reply;
    });
    tStatus2 status;
    const tOut outputs = row.call(usb.dispatcher, status);
    EXPECT_EQ(0, status.getCode());
    EXPECT_EQ(row.request, usb.sent());
    EXPECT_EQ(1u, usb.board.calls().size());
    EXPECT_EQ(row.outputs, outputs);
  }
}

// The source a remote object made without a dispatcher raises its -50004 from.
template <class C>
std::string sourceWithoutDispatcher() {
  tStatus2 status;
  if constexpr (std::is_constructible_v<C, u8, u16, nVNTLB100::iMessageDispatcher*, tStatus2&>) {
    const C object(1, 0, nullptr, status);
  } else {
    const C object(nullptr, 0, nullptr, status);
  }
  EXPECT_EQ(-50004, status.getCode());
  return status.getFile() != nullptr ? status.getFile() : "";
}

TEST(FirmwareMethods, WithoutADispatcherRaiseUnderTheirClassNameAlone) {
  for (const tRow& row : rows()) {
    SCOPED_TRACE(row.name);
    tStatus2 status;
    row.call(nullptr, status);
    // The row's name is the class, after its namespace if any, and the method.
    const std::string named(row.name);
    const std::string head = named.substr(0, named.rfind(' '));
    EXPECT_EQ(-50004, status.getCode());
    EXPECT_EQ(head.substr(head.rfind(' ') + 1), status.getFile() != nullptr ? status.getFile() : "");
  }
  EXPECT_EQ("tCartridgeProcessor", sourceWithoutDispatcher<nCRTFW::tCartridgeProcessor>());
  EXPECT_EQ("tCartridgeMisc", sourceWithoutDispatcher<nCRTFW::tCartridgeMisc>());
  EXPECT_EQ("tVariablePowerSupply", sourceWithoutDispatcher<nSALFW::tVariablePowerSupply>());
  EXPECT_EQ("tFunctionGenerator", sourceWithoutDispatcher<nSALFW::tFunctionGenerator>());
  EXPECT_EQ("tDrennicDataFetch", sourceWithoutDispatcher<nSALFW::tDrennicDataFetch>());
  EXPECT_EQ("tHarloDigitizer", sourceWithoutDispatcher<nDGZNC100::tHarloDigitizer>());
  EXPECT_EQ("tUSBEEAccess", sourceWithoutDispatcher<kbusb::tUSBEEAccess>());
  EXPECT_EQ("tUSBRegAccess", sourceWithoutDispatcher<kbusb::tUSBRegAccess>());
}

}  // namespace

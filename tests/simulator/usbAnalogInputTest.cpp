// The virtual USB firmware's analog input as the module's request stubs reach it: the channel list
// the front end keeps, the immediate tap's reads in order and most significant byte first, a stalled
// tap, a counted acquisition on the data endpoint as the streaming service grants its transfers, with
// its end event, and the scans of a run that is not counted; none of it before the converter and the
// FIFO are programmed and armed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "simulator/usb/tVirtualUsbAnalogInput.h"
#include "source/firmware/kerrin/SignalStreaming.h"
#include "source/firmware/orvfw/tAIDeviceFIFO.h"
#include "source/firmware/orvfw/tAIImmediateTap.h"
#include "source/firmware/orvfw/tAIScanningFrontEnd.h"
#include "source/firmware/orvfw/tAITimingController.h"
#include "source/firmware/orvfw/tAI_ADC.h"
#include "source/firmware/orvfw/tAI_DMATap.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;
using tBytes = std::vector<u8>;

// The host end of the data endpoint: keeps each transfer.
class tDataEndpoint final : public nBUSDV100::iUSBBulkStream {
 public:
  u32 maxPacketSize() const override { return 512; }
  void write(std::span<const u8> transfer, tStatus2&) override {
    transfers.emplace_back(transfer.begin(), transfer.end());
  }
  u32 read(std::span<u8>, tStatus2&) override { return 0; }
  void cancel() override {}
  void resume() override {}
  tBytes all() const {
    tBytes bytes;
    for (const tBytes& each : transfers) bytes.insert(bytes.end(), each.begin(), each.end());
    return bytes;
  }
  std::vector<tBytes> transfers;
};

// The device's event source, which a polled board's summary word is read from.
struct tEventSource : nACQRT100::tRemoteObject<tEventSource> {
  static constexpr u8 kApiId = 0;
  static constexpr u8 kClassId = 1;
  static constexpr const char* kSourceFile = __FILE__;
  using tRemoteObject::call;
  using tRemoteObject::tRemoteObject;
};

class UsbAnalogInputTest : public ::testing::Test {
 protected:
  explicit UsbAnalogInputTest(
      nSim::tVirtualUsbBoard::tKind kind = nSim::tVirtualUsbBoard::tKind::sixIdsInterrupt)
      : usb_(kind) {
    tStatus2 status;
    nTest::armConverter(usb_, 2, status);
    EXPECT_EQ(status.getCode(), 0);
  }

  // Sends the list as the front end does: begin, the words in requests of at most `chunk`, end.
  void sendList(const std::vector<u16>& words, std::size_t chunk, tStatus2& status) {
    nORVFW::tAIScanningFrontEnd frontEnd(1, 0, usb_.dispatcher, status);
    frontEnd.callMethod11(status);
    for (std::size_t at = 0; at < words.size(); at += chunk)
      frontEnd.callMethod10({words.data() + at, std::min(chunk, words.size() - at)}, status);
    frontEnd.callMethod12(status);
  }
  tBytes read(u32 scans, u32 extra, u16 perReply, tStatus2& status) {
    nORVFW::tAIImmediateTap tap(1, 0, usb_.dispatcher, status);
    u16 count = 0;
    nKOSVA::tVector<u8> samples;
    tap.callMethod10(scans, extra, 1000, perReply, 3, count, samples, status);
    if (status.isNotFatal()) {
      EXPECT_EQ(count, samples.size() / 2);
    }
    return {samples.data(), samples.data() + samples.size()};
  }
  void arm(u32 samplesPerScan, tStatus2& status) {
    nORVFW::tAIImmediateTap tap(1, 0, usb_.dispatcher, status);
    tap.callMethod09(samplesPerScan, status);
  }

  // A counted acquisition of `scans` scans as the timing primitive and the DMA transfer program it,
  // with `grants` transfers of 4096 bytes granted before the start.
  void acquire(u32 scans, u32 grants, tStatus2& status) {
    nACQRT100::tAITimingConfig config;
    config.convertMode = 2;
    config.preTriggerCount = scans;
    config.postTriggerCount = scans;
    nORVFW::tAITimingController timing(1, 0, usb_.dispatcher, status);
    timing.callMethod09(nORVFW::tAITimingController::configurationOf(config), status);
    nORVFW::tAI_DMATap tap(1, 0, usb_.dispatcher, status);
    tap.callMethod08(0, 2, status);
    tap.callMethod12(status);
    grant(grants, status);
    timing.callMethod11(0, 0, 0, 0, status);
    timing.callMethod12(status);
  }
  void grant(u32 transfers, tStatus2& status) {
    Kerrin::SignalStreaming streaming(1, 2, usb_.dispatcher, status);
    for (u32 i = 0; i < transfers; ++i) streaming.callMethod08(4096, 0, status);
  }
  // A polled board's events since the last poll, its summary among them.
  u16 poll(tStatus2& status) {
    tEventSource source(0, 0, usb_.dispatcher, status);
    u16 count = 0;
    source.call<8>(status, nACQRT100::in(), nACQRT100::out(count));
    return count;
  }
  // The next record on the interrupt endpoint: class key, instance, event id, status, payload length.
  tBytes nextEvent() {
    tBytes record(12);
    tStatus2 status;
    usb_.board.interrupt().read(record, status);
    return record;
  }

  nTest::tUsbBoard usb_;
  tDataEndpoint data_;
  nSim::tVirtualUsbAnalogInput input_{usb_.board, 2, &data_};
};

TEST_F(UsbAnalogInputTest, ALongListArrivesWholeAndTheTapServesItScanAfterScan) {
  std::vector<u16> words;
  std::vector<u32> channels;
  // Bits above the source code are the front end's settings, not the channel.
  for (u16 c = 0; c < 60; ++c) {
    words.push_back(static_cast<u16>(0x4200 | c));
    channels.push_back(c);
  }
  tStatus2 status;
  sendList(words, 25, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(input_.channels(), channels);

  arm(60, status);
  // Two scans asked, at most 62 samples a reply: the whole first scan and two of the second.
  const tBytes first = read(2, 0, 62, status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_EQ(first.size(), 124u);
  EXPECT_EQ(tBytes(first.begin(), first.begin() + 6), (tBytes{0x00, 0x00, 0x04, 0x00, 0x08, 0x00}));
  EXPECT_EQ(tBytes(first.end() - 6, first.end()), (tBytes{0xEC, 0x00, 0x00, 0x01, 0x04, 0x01}));
  // The rest of the second scan continues where the reply ended.
  const tBytes rest = read(0, 58, 100, status);
  ASSERT_EQ(rest.size(), 116u);
  EXPECT_EQ(tBytes(rest.begin(), rest.begin() + 2), (tBytes{0x08, 0x01}));
  EXPECT_EQ(tBytes(rest.end() - 2, rest.end()), (tBytes{0xEC, 0x01}));
  EXPECT_EQ(input_.samplesRead(), 120u);

  // Arming again starts at scan 0.
  arm(60, status);
  EXPECT_EQ(read(0, 1, 100, status), (tBytes{0x00, 0x00}));
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(UsbAnalogInputTest, TheTapRefusesWhatWasNotProgrammedAndTimesOutWhileStalled) {
  tStatus2 unarmed;
  read(1, 0, 10, unarmed);
  EXPECT_EQ(unarmed.getCode(), -50150);

  tStatus2 status;
  sendList({3, 5}, 25, status);
  tStatus2 wrongScan;
  arm(3, wrongScan);
  EXPECT_EQ(wrongScan.getCode(), -225211);

  arm(2, status);
  input_.stall(true);
  tStatus2 stalled;
  EXPECT_TRUE(read(1, 0, 10, stalled).empty());
  EXPECT_EQ(stalled.getCode(), -225202);
  input_.stall(false);
  EXPECT_EQ(read(1, 0, 10, status), (tBytes{0x0C, 0x00, 0x14, 0x00}));
  EXPECT_EQ(status.getCode(), 0);
}

// A counted acquisition sends a transfer for each count granted, before the start or while it runs;
// the transfer with its last scan is short, the counts still granted are answered empty, and the tap's
// event follows.
TEST_F(UsbAnalogInputTest, ACountedAcquisitionStreamsItsScansAsGrantedAndEndsWithTheTapsEvent) {
  std::vector<u16> words;
  for (u16 c = 0; c < 60; ++c) words.push_back(c);
  tStatus2 status;
  sendList(words, 25, status);
  acquire(100, 2, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(input_.scansConfigured(), 100u);
  EXPECT_EQ(input_.dataEndpoint(), 2u);
  EXPECT_EQ(data_.all().size(), 8192u);
  using tStreamed = nSim::tVirtualUsbAnalogInput::tStreamed;
  EXPECT_EQ(input_.streamed(), (tStreamed{.connected = true, .scans = 68, .counted = 100, .running = true}));
  grant(3, status);
  const tBytes all = data_.all();
  ASSERT_EQ(all.size(), 12000u);
  ASSERT_EQ(data_.transfers.size(), 5u);
  EXPECT_EQ(data_.transfers[2].size(), 3808u);
  EXPECT_TRUE(data_.transfers[3].empty());
  EXPECT_TRUE(data_.transfers[4].empty());
  EXPECT_EQ(tBytes(all.begin(), all.begin() + 4), (tBytes{0x00, 0x00, 0x04, 0x00}));
  // Scan 99 ends with channel 59.
  EXPECT_EQ(tBytes(all.end() - 2, all.end()), (tBytes{0xEC, 0x63}));
  EXPECT_EQ(nextEvent(), (tBytes{0x03, 0x15, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(input_.streamed(), (tStreamed{.connected = true, .scans = 100, .counted = 100, .endSent = true}));
  // Its data have ended: a later count is answered empty at once.
  grant(1, status);
  EXPECT_EQ(data_.transfers.size(), 6u);
  EXPECT_TRUE(data_.transfers[5].empty());

  // An overflow: half the scans, then the tap's event with the overflow's code.
  data_.transfers.clear();
  input_.injectOverflow();
  acquire(100, 3, status);
  EXPECT_EQ(data_.all().size(), 6000u);
  EXPECT_EQ(nextEvent(), (tBytes{0x03, 0x15, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFC, 0xF1, 0x57, 0x00, 0x00}));
  EXPECT_EQ(input_.streamed(), (tStreamed{.connected = true, .scans = 50, .counted = 100, .endSent = true}));
  // The next acquisition is whole again.
  data_.transfers.clear();
  acquire(100, 3, status);
  EXPECT_EQ(data_.all().size(), 12000u);
  EXPECT_EQ(nextEvent(), (tBytes{0x03, 0x15, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));

  // Stopping the tap ends a run halfway: what is granted afterwards, while the run's reader may still
  // wait for it, is answered empty.
  data_.transfers.clear();
  acquire(1000, 1, status);
  nORVFW::tAI_DMATap tap(1, 0, usb_.dispatcher, status);
  tap.callMethod13(status);
  ASSERT_EQ(data_.transfers.size(), 1u);
  EXPECT_EQ(data_.transfers[0].size(), 4096u);
  EXPECT_EQ(input_.streamed(), (tStreamed{.connected = true, .scans = 34, .counted = 1000}));
  grant(1, status);
  EXPECT_EQ(status.getCode(), 0);
  ASSERT_EQ(data_.transfers.size(), 2u);
  EXPECT_TRUE(data_.transfers[1].empty());
  // Once the host lets a new reader wait on the endpoint, what it grants is the next arm's: it waits
  // for the tap's start and carries the run's first scans.
  data_.transfers.clear();
  usb_.board.dataIn(2).resume();
  grant(2, status);
  EXPECT_TRUE(data_.transfers.empty());
  tap.callMethod12(status);
  nORVFW::tAITimingController timing(1, 0, usb_.dispatcher, status);
  timing.callMethod11(0, 0, 0, 0, status);
  timing.callMethod12(status);
  EXPECT_EQ(status.getCode(), 0);
  ASSERT_EQ(data_.transfers.size(), 2u);
  EXPECT_EQ(data_.transfers[1].size(), 4096u);
  EXPECT_EQ(tBytes(data_.transfers[0].begin(), data_.transfers[0].begin() + 4),
            (tBytes{0x00, 0x00, 0x04, 0x00}));
}

// The FIFO takes only the converter's sample width, and arms only once committed; the converter arms
// only once committed. A tap hands out no sample while either is not armed.
TEST_F(UsbAnalogInputTest, NoSampleFlowsUnlessTheConverterAndAFIFOOfItsWidthAreArmed) {
  tStatus2 status;
  sendList({3, 5}, 25, status);
  arm(2, status);
  nORVFW::tAIDeviceFIFO fifo(1, 0, usb_.dispatcher, status);
  nORVFW::tAI_ADC converter(1, 0, usb_.dispatcher, status);
  fifo.callMethod11(status);
  fifo.callMethod12(status);
  ASSERT_EQ(status.getCode(), 0);
  tStatus2 wide;
  fifo.callMethod09(4, wide);
  EXPECT_EQ(wide.getCode(), -225211);
  EXPECT_EQ(usb_.board.firstRefusal(),
            "class 0x0311 method 9 instance 0, arguments 00 00 00 04: a sample width of 4 bytes, the "
            "converter's is 2");
  tStatus2 unarmed;
  EXPECT_TRUE(read(1, 0, 10, unarmed).empty());
  EXPECT_EQ(unarmed.getCode(), -50150);
  tStatus2 uncommitted;
  fifo.callMethod10(uncommitted);
  EXPECT_EQ(uncommitted.getCode(), -50150);
  fifo.callMethod09(2, status);
  fifo.callMethod10(status);
  converter.callMethod10(status);
  converter.callMethod11(status);
  tStatus2 converterOff;
  read(1, 0, 10, converterOff);
  EXPECT_EQ(converterOff.getCode(), -50150);
  tStatus2 converterUncommitted;
  converter.callMethod09(converterUncommitted);
  EXPECT_EQ(converterUncommitted.getCode(), -50150);
  converter.callMethod08(status);
  converter.callMethod09(status);
  EXPECT_EQ(read(1, 0, 10, status), (tBytes{0x0C, 0x00, 0x14, 0x00}));
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb_.board.refusals(), 5u);
}

// A board of four inputs with switched inputs 16 and 17 takes a list of only those; an input behind an
// open switch reads 0. A board without switches refuses both the switch and the input, and no board
// connects the DMA tap to an endpoint that is not a data endpoint.
TEST_F(UsbAnalogInputTest, TheListNamesOnlyTheBoardsInputsAndASwitchedInputReadsOnceClosed) {
  tStatus2 status;
  nORVFW::tAIScanningFrontEnd frontEnd(1, 0, usb_.dispatcher, status);
  input_.setInputs(4, false);
  for (const u16 word : {u16{4}, u16{16}}) {
    tStatus2 missing;
    sendList({1, word}, 25, missing);
    EXPECT_EQ(missing.getCode(), -225211) << word;
  }
  tStatus2 noSwitch;
  frontEnd.callMethod13(16, 1, noSwitch);
  EXPECT_EQ(noSwitch.getCode(), -225211);

  input_.setInputs(4, true);
  sendList({16, 1, 17}, 25, status);
  ASSERT_EQ(status.getCode(), 0);
  arm(3, status);
  EXPECT_EQ(read(1, 0, 10, status), (tBytes{0x00, 0x00, 0x04, 0x00, 0x00, 0x00}));
  frontEnd.callMethod13(16, 1, status);
  frontEnd.callMethod13(17, 1, status);
  EXPECT_EQ(read(1, 0, 10, status), (tBytes{0x40, 0x01, 0x04, 0x01, 0x44, 0x01}));
  frontEnd.callMethod13(17, 0, status);
  EXPECT_EQ(read(1, 0, 10, status), (tBytes{0x40, 0x02, 0x04, 0x02, 0x00, 0x00}));
  EXPECT_EQ(input_.switches(), (std::array<u8, 2>{1, 0}));
  ASSERT_EQ(status.getCode(), 0);
  for (const auto& [input, on] : {std::pair<u8, u8>{18, 1}, {1, 16}}) {
    tStatus2 wrong;
    frontEnd.callMethod13(input, on, wrong);
    EXPECT_EQ(wrong.getCode(), -225211) << int(input);
  }

  nORVFW::tAI_DMATap tap(1, 0, usb_.dispatcher, status);
  for (const u8 endpoint : {u8{0}, u8{3}, u8{16}}) {
    tStatus2 notData;
    tap.callMethod08(0, endpoint, notData);
    EXPECT_EQ(notData.getCode(), -225211) << int(endpoint);
  }
  tap.callMethod08(0, 4, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(input_.dataEndpoint(), 4u);
  EXPECT_EQ(usb_.board.refusals(), 8u);
}

// Each function takes its requests only in their order; a request out of it is refused and changes
// nothing, so the one in order after it is taken.
TEST_F(UsbAnalogInputTest, EachFunctionTakesItsRequestsOnlyInTheirOrder) {
  tStatus2 status;
  nORVFW::tAI_ADC converter(1, 0, usb_.dispatcher, status);
  nORVFW::tAIDeviceFIFO fifo(1, 0, usb_.dispatcher, status);
  nORVFW::tAITimingController timing(1, 0, usb_.dispatcher, status);
  nORVFW::tAI_DMATap tap(1, 0, usb_.dispatcher, status);
  const auto refused = [&](const char* what, const std::function<void(tStatus2&)>& request) {
    tStatus2 out;
    request(out);
    EXPECT_EQ(out.getCode(), -50150) << what;
  };
  refused("a second arm of the FIFO", [&](tStatus2& s) { fifo.callMethod10(s); });
  for (const auto& [disarm, uncommit] :
       {std::pair<std::function<void(tStatus2&)>, std::function<void(tStatus2&)>>{
            [&](tStatus2& s) { converter.callMethod10(s); }, [&](tStatus2& s) { converter.callMethod11(s); }},
        {[&](tStatus2& s) { fifo.callMethod11(s); }, [&](tStatus2& s) { fifo.callMethod12(s); }}}) {
    disarm(status);
    refused("a disarm of what is not armed", disarm);
    uncommit(status);
  }
  refused("an uncommit of a converter not committed", [&](tStatus2& s) { converter.callMethod11(s); });
  refused("a reload before a configuration", [&](tStatus2& s) { timing.callMethod10(s); });
  refused("an arm before a configuration", [&](tStatus2& s) { timing.callMethod11(0, 0, 0, 0, s); });
  refused("an uncommit before a configuration", [&](tStatus2& s) { timing.callMethod15(s); });
  timing.callMethod09(nORVFW::tAITimingController::configurationOf({}), status);
  timing.callMethod10(status);
  refused("a disarm of an engine not armed", [&](tStatus2& s) { timing.callMethod14(s); });
  timing.callMethod15(status);
  tap.callMethod08(0, 2, status);
  refused("a stop of a tap not started", [&](tStatus2& s) { tap.callMethod13(s); });
  tap.callMethod12(status);
  refused("a disconnect of a started tap", [&](tStatus2& s) { tap.callMethod09(s); });
  tap.callMethod13(status);
  tap.callMethod09(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb_.board.refusals(), 10u);
}

class UsbAnalogInputPolledTest : public UsbAnalogInputTest {
 protected:
  UsbAnalogInputPolledTest() : UsbAnalogInputTest(nSim::tVirtualUsbBoard::tKind::oneIdPolled) {}
};

TEST_F(UsbAnalogInputPolledTest, ATapStartedAnewTakesBackTheEndOfTheLastAcquisitionNotYetPolled) {
  tStatus2 status;
  sendList({0, 1}, 25, status);
  acquire(10, 1, status);
  EXPECT_EQ(poll(status), 1u);
  EXPECT_EQ(poll(status), 0u);
  // The end of a run whose stop came before the poll is not the next run's.
  acquire(10, 1, status);
  nORVFW::tAI_DMATap tap(1, 0, usb_.dispatcher, status);
  tap.callMethod12(status);
  EXPECT_EQ(poll(status), 0u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(UsbAnalogInputTest, NothingStreamsWithoutAListATapOrACountedRun) {
  tStatus2 unprogrammed;
  acquire(10, 1, unprogrammed);
  EXPECT_EQ(unprogrammed.getCode(), -50150);
  tStatus2 status;
  sendList({1}, 25, status);
  // Started with the tap stopped: on-demand reads go on, no sample is streamed; the count granted
  // before is answered empty.
  nORVFW::tAI_DMATap tap(1, 0, usb_.dispatcher, status);
  tap.callMethod13(status);
  nORVFW::tAITimingController timing(1, 0, usb_.dispatcher, status);
  timing.callMethod11(0, 0, 0, 0, status);
  timing.callMethod12(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(data_.transfers, std::vector<tBytes>{tBytes{}});
}

// Each start of a run that is not counted sends what the streaming service granted, continuing the
// list's samples; a start without a grant sends nothing.
TEST_F(UsbAnalogInputTest, ARunThatIsNotCountedSendsWhatEachGrantAllowsAtEachStart) {
  tStatus2 status;
  sendList({1, 2}, 25, status);
  nORVFW::tAI_DMATap tap(1, 0, usb_.dispatcher, status);
  tap.callMethod08(0, 2, status);
  tap.callMethod12(status);
  nORVFW::tAITimingController timing(1, 0, usb_.dispatcher, status);
  timing.callMethod09(nORVFW::tAITimingController::configurationOf({}), status);
  timing.callMethod11(0, 0, 0, 0, status);
  Kerrin::SignalStreaming streaming(1, 2, usb_.dispatcher, status);
  for (u32 scan = 0; scan < 2; ++scan) {
    streaming.callMethod08(4, 0, status);
    timing.callMethod12(status);
  }
  timing.callMethod12(status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_EQ(data_.transfers.size(), 2u);
  EXPECT_EQ(data_.transfers[0], (tBytes{0x04, 0x00, 0x08, 0x00}));
  EXPECT_EQ(data_.transfers[1], (tBytes{0x04, 0x01, 0x08, 0x01}));
}

}  // namespace

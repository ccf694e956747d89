/*
 * Checks two kinds of linker. One finds a peer supervisor in a map by index and passes the peer's
 * object to a target; the other asks a runtime facade for a stream writable, hands it to a
 * primitive and registers events on it. Both work in pairs of steps: link finds the partner and
 * linkResource hands it over, then unlinkResource hands over null and unlink forgets the partner.
 * The fakes record what they receive and report preset codes, so the tests see both the calls and
 * how errors travel.
 */
#include <gtest/gtest.h>

#include "source/toolbox/tDoneAndErrorEventRegistrarAndLinker.h"
#include "source/toolbox/tOutputBufferLinker.h"
#include "tests/toolbox/toolboxFakes.h"

namespace {

using namespace nACQRT100;
using namespace nToolboxTest;
using nOBMOD100::tClassHead;

// Derives from tBufferSupervisor to show that the peer's class check accepts a subclass.
class tOtherSupervisor : public tClassHead<tOtherSupervisor, "test::tOtherSupervisor", tBufferSupervisor> {};

// Both setters record their argument before they report, so a call that ends in an error still
// shows in the vectors.
class tOutputPrimitive {
 public:
  void setOutputBuffer(int* buffer, tStatus2& status) {
    buffers.push_back(buffer);
    report(result, status);
  }
  void setDoneAndErrorTarget(nRSLAY110::iSoftwareActionStreamWritable* writable, tStatus2& status) {
    writables.push_back(writable);
    report(result, status);
  }
  std::vector<int*> buffers;
  std::vector<nRSLAY110::iSoftwareActionStreamWritable*> writables;
  i32 result = 0;
};

using tBufferLinker = tSingularLinker<&tBufferSupervisor::getBuffer, &tOutputPrimitive::setOutputBuffer>;
using tOutputLinker = tOutputBufferLinker<&tBufferSupervisor::getBuffer, &tOutputPrimitive::setOutputBuffer>;

TEST(SingularLinkerTest, LinksThePeerAtItsIndexAndHandsItsObjectToTheTarget) {
  tBufferSupervisor peer;
  tOutputPrimitive target;
  tFakeMap map;
  map.supervisors[7] = &peer;
  tBufferLinker linker;
  linker.setLinkIndex(7);
  linker.setTarget(&target);
  tStatus2 status;
  linker.link(map, status);
  EXPECT_EQ(linker.getPeer(), &peer);
  // A positive code is a warning: linkResource passes it on in the status and still hands the
  // buffer to the target.
  peer.bufferResult = 3;
  linker.linkResource(status);
  EXPECT_EQ(status.getCode(), 3);
  EXPECT_EQ(linker.getLinked(), &peer.buffer);
  // The status already holds the warning 3, and the later warning 5 does not replace it.
  target.result = 5;
  linker.unlinkResource(status);
  EXPECT_EQ(status.getCode(), 3);
  EXPECT_EQ(target.buffers, (std::vector<int*>{&peer.buffer, nullptr}));
  EXPECT_EQ(linker.getLinked(), nullptr);
  linker.unlink(status);
  EXPECT_EQ(linker.getPeer(), nullptr);
}

TEST(SingularLinkerTest, APeerThatIsMissingOrOfAnotherClassIsRefused) {
  tOtherSupervisor derived;
  tFakeMap map;
  map.supervisors[2] = &derived;
  tBufferLinker linker;
  tStatus2 status;
  // No index has been set and the map holds just index 2, so no peer is found.
  linker.link(map, status);
  EXPECT_EQ(status.getCode(), -89000);
  EXPECT_EQ(linker.getPeer(), nullptr);

  linker.setLinkIndex(2);
  tStatus2 found;
  linker.link(map, found);
  EXPECT_EQ(found.getCode(), 0);
  EXPECT_EQ(linker.getPeer(), &derived);
}

TEST(SingularLinkerTest, WithoutTargetOrPeerTheResourceStepsAreMissingAtTheirOwnSource) {
  tOutputPrimitive target;
  tBufferLinker singular;
  tOutputLinker output;
  // The cast gives both list elements the same type, which the braced list needs, and lets one
  // loop check both linkers.
  for (tBufferLinker* linker : {&singular, static_cast<tBufferLinker*>(&output)}) {
    tStatus2 noTarget;
    linker->unlinkResource(noTarget);
    EXPECT_EQ(noTarget.getCode(), -50004);
    linker->setTarget(&target);
    tStatus2 noPeer;
    linker->linkResource(noPeer);
    EXPECT_EQ(noPeer.getCode(), -50004);
  }
  tStatus2 fromSingular;
  // Takes back the target that the loop set, so singular lacks a target while output has one and
  // lacks a peer. Both calls fail, and the file in the status tells whose linkResource reported
  // it.
  singular.setTarget(nullptr);
  singular.linkResource(fromSingular);
  tStatus2 fromOutput;
  output.linkResource(fromOutput);
  EXPECT_NE(std::string(fromSingular.getFile()).find("tSingularLinker.h"), std::string::npos);
  EXPECT_NE(std::string(fromOutput.getFile()).find("tOutputBufferLinker.h"), std::string::npos);
  // The checks come before the hand-over, so the target was not called at all.
  EXPECT_TRUE(target.buffers.empty());
}

class tFakeWritable
    : public tClassHead<tFakeWritable, "test::tFakeWritable", nRSLAY110::iSoftwareActionStreamWritable> {
 public:
  explicit tFakeWritable(tLog& log) : log_(log) {}
  void write(const nRSLAY110::iSoftwareAction&, tStatus2&) override {}
  void registerEvent(u32 kind, tStatus2& status) override { call("register ", kind, status); }
  void unregisterEvent(u32 kind, tStatus2& status) override { call("unregister ", kind, status); }
  std::map<u32, i32> results;

 private:
  void call(const std::string& what, u32 kind, tStatus2& status) {
    // Logged before the preset result is reported, so the mark "!" means the status was already
    // fatal on arrival.
    log_.push_back(what + std::to_string(kind) + (status.isFatal() ? "!" : ""));
    // Indexing the map adds 0 for a kind without a preset result, which counts as success.
    report(results[kind], status);
  }
  tLog& log_;
};

class tFakeFacade : public nRSLAY100::iRuntimeFacade {
 public:
  nOBMOD100::tObject* getObject(const nOBMOD100::tClass&) override { return object; }
  nOBMOD100::tObject* object = nullptr;
};

using tEventLinker = tDoneAndErrorEventRegistrarAndLinker<&tOutputPrimitive::setDoneAndErrorTarget>;

// An event linker linked to a fake writable, registering both events.
struct DoneAndErrorEventRegistrarAndLinkerTest : ::testing::Test {
  void SetUp() override {
    facade.object = &writable;
    // The facade must be set before link, which otherwise reports -50004.
    events.setRuntimeFacade(&facade);
    events.setEventFlags(1, 1);
    tStatus2 status;
    events.link(map, status);
    ASSERT_EQ(status.getCode(), 0);
  }
  // Declared before writable, which keeps a reference to it, so the log is destroyed later.
  tLog log;
  tFakeWritable writable{log};
  tFakeFacade facade;
  tEventLinker events;
  tFakeMap map;
};

TEST_F(DoneAndErrorEventRegistrarAndLinkerTest, HandsTheFacadesWritableToThePrimitiveAndRegistersTheEvents) {
  tOutputPrimitive primitive;
  events.setPrimitive(&primitive);
  tStatus2 status;
  events.linkResource(status);
  events.reserve(status);
  events.release(status);
  events.unlinkResource(status);
  events.unlink(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(events.getWritable(), nullptr);
  EXPECT_EQ(primitive.writables,
            (std::vector<nRSLAY110::iSoftwareActionStreamWritable*>{&writable, nullptr}));
  // Events are unregistered in the order they were registered, not in reverse.
  EXPECT_EQ(log, (tLog{"register 1", "register 2", "unregister 1", "unregister 2"}));
}

TEST_F(DoneAndErrorEventRegistrarAndLinkerTest, ReleaseAsksTheSecondEventWithTheFirstEventsError) {
  // Event 1 fails, yet event 2 is still asked, with the fatal status handed on. In the release
  // below, the error -4 also replaces the warning 2 that the status came in with.
  writable.results[1] = -4;
  tStatus2 status;
  events.reserve(status);
  EXPECT_EQ(status.getCode(), -4);
  tStatus2 released(2);
  events.release(released);
  EXPECT_EQ(released.getCode(), -4);
  EXPECT_EQ(log, (tLog{"register 1", "register 2!", "unregister 1", "unregister 2!"}));
  // The first flag stands for event 1 and the second for event 2, so just event 2 is registered
  // now.
  events.setEventFlags(0, 1);
  log.clear();
  tStatus2 errorOnly;
  events.reserve(errorOnly);
  EXPECT_EQ(log, tLog{"register 2"});
}

TEST_F(DoneAndErrorEventRegistrarAndLinkerTest, AFailedErrorRegistrationGivesBackTheDoneEvent) {
  writable.results[2] = -4;
  tStatus2 status;
  events.reserve(status);
  EXPECT_EQ(status.getCode(), -4);
  // The undo of event 1 carries no "!", so it ran with a status of its own and not with the one
  // holding -4.
  EXPECT_EQ(log, (tLog{"register 1", "register 2", "unregister 1"}));
}

TEST(DoneAndErrorEventRegistrarAndLinkerMissingTest, MissingPartsAreReportedInsteadOfUsed) {
  tFakeFacade facade;
  // An object of a class that is no writable; the facade's answer is refused with -89000 just as
  // null is.
  tBufferSupervisor notAWritable;
  tEventLinker events;
  tFakeMap map;
  tStatus2 noFacade;
  events.link(map, noFacade);
  EXPECT_EQ(noFacade.getCode(), -50004);
  events.setRuntimeFacade(&facade);
  for (nOBMOD100::tObject* answer :
       {static_cast<nOBMOD100::tObject*>(nullptr), static_cast<nOBMOD100::tObject*>(&notAWritable)}) {
    facade.object = answer;
    tStatus2 status;
    events.link(map, status);
    EXPECT_EQ(status.getCode(), -89000);
    EXPECT_EQ(events.getWritable(), nullptr);
  }
  for (auto step : {&tEventLinker::linkResource, &tEventLinker::unlinkResource}) {
    tStatus2 status;
    (events.*step)(status);
    EXPECT_EQ(status.getCode(), -50004);
  }
  tStatus2 nothingToRegister;
  // No event flag is set yet, so reserve and release succeed without a writable. Once one flag is
  // set below, the missing writable is reported.
  events.reserve(nothingToRegister);
  events.release(nothingToRegister);
  EXPECT_EQ(nothingToRegister.getCode(), 0);
  events.setEventFlags(1, 0);
  for (auto step : {&tEventLinker::reserve, &tEventLinker::release}) {
    tStatus2 status;
    (events.*step)(status);
    EXPECT_EQ(status.getCode(), -50004);
  }
}

}  // namespace

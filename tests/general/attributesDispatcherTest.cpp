// The attributes dispatcher: its settings' form, linking ids to the task's supervisors, and code 257
// handing each payload to the supervisor of its id.
#include <string>
#include <vector>

#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tSupervisorMap.h"
#include "source/general/tGeneralAttributesDispatcherSupervisor.h"
#include "tests/general/generalFixture.h"

namespace {

using namespace nGENPX4ACQRT100;
using nERTRC100::tStatus2;
using nRSLAY100::tControlParameterBlock;
using nTest::tByteSequence;

std::vector<std::string> journal;

// Reads a u32 payload in its code 257 and notes it with its name.
class tPayloadSupervisor
    : public nOBMOD100::tClassHead<tPayloadSupervisor, "test::tPayloadSupervisor", iPrimitiveSupervisor> {
 public:
  explicit tPayloadSupervisor(const char* name = "") : name_(name) {}
  void initialize(const tPrimitiveSettings*, iRuntimeFacade*, tStatus2&) override {}
  void deploy(const tPrimitiveSettings*, tStatus2&) override {}
  void link(iPrimitiveSupervisorMap&, tStatus2&) override {}
  void reserveResource(tStatus2&) override {}
  void linkResource(tStatus2&) override {}
  void unlinkResource(tStatus2&) override {}
  void releaseResource(tStatus2&) override {}
  void unlink(tStatus2&) override {}
  void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) override {
    EXPECT_EQ(out, nullptr);
    i32 read = 0;
    journal.push_back(std::string(name_) + " " + std::to_string(code) + " " +
                      std::to_string(in->readU32(read)));
    if (read != 0) status.raise(-50150);
  }
  void requestCancel(tStatus2&) override {}
  void commitCancel(tStatus2&) override {}

 private:
  const char* name_;
};

class AttributesDispatcherTest : public nTest::GeneralTest {
 protected:
  void SetUp() override {
    journal.clear();
    tStatus2 status;
    map_.add(10, &first_, status);
    map_.add(20, &second_, status);
    ASSERT_TRUE(status.isSuccess());
  }
  void linkWith(std::initializer_list<u32> ids, tStatus2& status) {
    tGeneralAttributesDispatcherSettings settings;
    for (u32 id : ids) settings.attributeIds.pushBack(id);
    dispatcher_.initialize(&settings, nullptr, status);
    dispatcher_.link(map_, status);
  }
  void send(const tByteSequence& block, tStatus2& status) {
    tControlParameterBlock in(block.span());
    dispatcher_.control(257, &in, nullptr, status);
  }

  tPayloadSupervisor first_{"first"};
  tPayloadSupervisor second_{"second"};
  nRSLAY100::tSupervisorMap map_;
  tGeneralAttributesDispatcherSupervisor dispatcher_;
};

TEST_F(AttributesDispatcherTest, SettingsWriteTheBaseThenTheIdsAndAReaderAppends) {
  tGeneralAttributesDispatcherSettings settings;
  settings.setRuntimePrimitiveID(3);
  settings.attributeIds.pushBack(10);
  settings.attributeIds.pushBack(20);
  EXPECT_EQ(written(settings), seq().words({3, 2, 10, 20}).vector());
  EXPECT_EQ(read(settings, seq().words({4, 1, 30})), 0);
  EXPECT_EQ(settings.getRuntimePrimitiveID(), 4U);
  EXPECT_EQ(written(settings), seq().words({4, 3, 10, 20, 30}).vector());
  i32 code = 0;
  auto* copy = nOBMOD100::cast<tGeneralAttributesDispatcherSettings>(settings.clone(code));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(written(*copy), written(settings));
  nOBMOD100::deleteObject(copy);
  // A count the stream cannot hold is refused before anything is allocated.
  EXPECT_EQ(read(settings, seq().words({4, 0xFFFFFFFF, 1})), nERTRC100::kStatusAllocationFailed);
  settings.attributeIds.setAllocationFailed();
  code = 0;
  EXPECT_EQ(settings.clone(code), nullptr);
  EXPECT_EQ(code, nERTRC100::kStatusAllocationFailed);
}

TEST_F(AttributesDispatcherTest, Code257HandsEachPayloadToTheSupervisorOfItsId) {
  tStatus2 status;
  linkWith({10, 20}, status);
  send(seq().words({2, 20, 7, 10, 8}), status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(journal, (std::vector<std::string>{"second 257 7", "first 257 8"}));
  journal.clear();
  send(seq().word(0).word(99), status);
  EXPECT_TRUE(journal.empty());
  tControlParameterBlock in(seq().words({1, 10, 5}).span());
  dispatcher_.control(1, &in, nullptr, status);
  dispatcher_.control(258, nullptr, nullptr, status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_TRUE(journal.empty());
}

TEST_F(AttributesDispatcherTest, AnUnlinkedIdEndsTheBlock) {
  tStatus2 status;
  linkWith({10, 30}, status);
  EXPECT_TRUE(status.isSuccess());
  // 30 names no supervisor of the map, so it is not linked either.
  send(seq().words({3, 10, 1, 30, 2, 10, 3}), status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusInvalidRequest);
  EXPECT_STREQ(status.getFile(), "tGeneralAttributesDispatcherSupervisor");
  EXPECT_EQ(status.getLine(), 320);
  EXPECT_EQ(journal, (std::vector<std::string>{"first 257 1"}));
  dispatcher_.unlink(status = tStatus2());
  send(seq().words({1, 10, 1}), status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusInvalidRequest);
}

TEST_F(AttributesDispatcherTest, ARepeatedIdHoldsTheSupervisorOfTheLastLookUp) {
  tStatus2 status;
  linkWith({10, 10}, status);
  tPayloadSupervisor replacement("replacement");
  nRSLAY100::tSupervisorMap other;
  other.add(10, &replacement, status);
  dispatcher_.link(other, status);
  send(seq().words({1, 10, 4}), status);
  EXPECT_EQ(journal, (std::vector<std::string>{"replacement 257 4"}));
}

TEST_F(AttributesDispatcherTest, AHugeCountInAShortBlockEndsAtItsEnd) {
  tStatus2 status;
  linkWith({10}, status);
  send(seq().words({0xFFFFFFFF, 10, 1}), status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusInvalidRequest);
  EXPECT_EQ(journal, (std::vector<std::string>{"first 257 1"}));
}

TEST_F(AttributesDispatcherTest, WrongSettingsAndMissingBlocksAreRefused) {
  tStatus2 status;
  linkWith({10}, status);
  const tGeneralPrimitiveSettings wrong;
  dispatcher_.deploy(&wrong, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
  status = tStatus2();
  dispatcher_.initialize(&wrong, nullptr, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
  dispatcher_.control(257, nullptr, nullptr, status = tStatus2());
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusMissingObject);
  // The ids of the first settings stayed.
  dispatcher_.link(map_, status = tStatus2());
  send(seq().words({1, 10, 6}), status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(journal, (std::vector<std::string>{"first 257 6"}));
}

}  // namespace

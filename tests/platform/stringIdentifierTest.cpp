/*
 * Checks that setText replaces the old text as a whole, also with a shorter one, and keeps it when
 * storage is refused.
 */
#include <gtest/gtest.h>

#include "platform/kosva/memory.h"
#include "platform/rslay/tGeneralIdentifier.h"

namespace {

using nERTRC100::tStatus2;

TEST(StringIdentifierTest, SetTextReplacesTheWholeTextAndReportsAFailedGrowth) {
  nRSLAY100::tStringIdentifier identifier;
  tStatus2 status;
  identifier.setText("AI_DMATransfer", status);
  identifier.setText("AI_ADC", status);
  EXPECT_EQ(identifier.getText(), "AI_ADC");
  EXPECT_TRUE(status.isSuccess());

  // The next text needs new storage, which this refuses.
  nKOSVA::tAllocationControl::failNth(1);
  identifier.setText("a text longer than the storage it had", status);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_EQ(identifier.getText(), "AI_ADC");
}

}  // namespace

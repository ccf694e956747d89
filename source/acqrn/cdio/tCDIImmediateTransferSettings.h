/*
 * Carries the values of an input and an output transfer as two separate classes that share their
 * first four fields. Each class lists its fields once in items, and a stream visits them in that
 * order, with the base part last.
 */
#pragma once
// Settings of the correlated digital immediate transfers, input and output.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tCDIImmediateTransferSettings
    : public tSettings<tCDIImmediateTransferSettings, "nACQRT100::tCDIImmediateTransferSettings"> {
 public:
  u32 word0 = 0xFFFFFFFF;
  u32 word1 = 0;
  // 1 makes the acquisition finite, of targetSamples samples.
  i32 sampleMode = 3;
  // Counts only when sampleMode is 1; the defaults, mode 3 and 0 samples, do not ask for a finite
  // acquisition.
  u32 targetSamples = 0;
  u32 keepLatest = 0;
  u32 warnIfDataLeft = 0;
  tFixedPoint128 samplePeriod;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    // The order is the layout a stream sees: moving or inserting an item shifts those after it for
    // whoever reads the same data.
    stream(self.word0, self.word1, self.sampleMode, self.targetSamples, self.keepLatest, self.warnIfDataLeft,
           self.samplePeriod, self.identifier, base(self));
  }
};

class tCDOImmediateTransferSettings
    : public tSettings<tCDOImmediateTransferSettings, "nACQRT100::tCDOImmediateTransferSettings"> {
 public:
  u32 word0 = 0xFFFFFFFF;
  u32 word1 = 0;
  // 1 makes the generation finite, of targetSamples samples.
  i32 sampleMode = 3;
  u32 targetSamples = 0;
  u32 cdoWord4 = 0;
  u32 waitEachSample = 0;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.word0, self.word1, self.sampleMode, self.targetSamples, self.cdoWord4, self.waitEachSample,
           self.identifier, base(self));
  }
};

}  // namespace nACQRT100

#pragma once
// Status codes of the platform and the module: negative is an error, positive a warning.
#include "platform/kosva/kosvaTypes.h"

namespace nERTRC100 {

inline constexpr i32 kStatusSuccess = 0;

inline constexpr i32 kStatusInvalidVersionRange = -50000;
inline constexpr i32 kStatusResourceMissing = -50002;  // no bus object, no device GUID
inline constexpr i32 kStatusOutOfRange = -50003;       // field id, register index or member index
inline constexpr i32 kStatusMissingObject = -50004;
inline constexpr i32 kStatusValueOutOfRange = -50005;
inline constexpr i32 kStatusTimerRunning = -50006;
// The same code answers a wait that may not sleep at the caller's level.
inline constexpr i32 kStatusCannotSleepNow = kStatusTimerRunning;
inline constexpr i32 kStatusNotReadable = -50009;
// An EEPROM address beyond the part, on a read and on a write.
inline constexpr i32 kStatusEEPROMReadRange = -50010;
inline constexpr i32 kStatusNotWritable = -50012;
inline constexpr i32 kStatusEEPROMWriteRange = -50013;
// A route selector that the board's route map does not know.
inline constexpr i32 kStatusUnknownRoute = -50020;
inline constexpr i32 kStatusTimerNotRunning = -50104;
// The same code answers a device that lacks a property asked of it.
inline constexpr i32 kStatusPropertyMissing = kStatusTimerNotRunning;
inline constexpr i32 kStatusAlreadyReserved = -50103;
inline constexpr i32 kStatusInvalidRequest = -50150;
inline constexpr i32 kStatusCountTooLarge = -50175;
inline constexpr i32 kStatusVersionTooNew = -50252;
inline constexpr i32 kStatusVersionTooOld = -50253;
inline constexpr i32 kStatusUnsupported = -50256;
inline constexpr i32 kStatusChecksumMismatch = -50257;
inline constexpr i32 kStatusContextRemoving = -50300;
inline constexpr i32 kStatusChildExists = -50303;
inline constexpr i32 kStatusAllocationFailed = -50352;
inline constexpr i32 kStatusTimeout = -50400;
// A register read over a USB register bus while register writes are still queued.
inline constexpr i32 kStatusWritesQueued = -50403;
// Codes a kernel peer's answer translates to.
inline constexpr i32 kStatusInsufficientResources = -50101;
inline constexpr i32 kStatusDriverInternalError = -50202;
inline constexpr i32 kStatusNoSuchDevice = -50301;
inline constexpr i32 kStatusDeviceIoError = -50401;
inline constexpr i32 kStatusRequestCancelled = -50405;
// A USB device that no longer answers its transfers.
inline constexpr i32 kStatusDeviceNotResponding = -50808;
inline constexpr i32 kStatusWaitAbandoned = -50551;
inline constexpr i32 kStatusWaitInterrupted = -50700;
inline constexpr i32 kStatusPowerStateInvalid = -50800;
inline constexpr i32 kStatusConnectionRefused = -50801;
inline constexpr i32 kStatusConnectionAborted = -50802;
inline constexpr i32 kStatusConnectionReset = -50803;
inline constexpr i32 kStatusInvalidDeviceState = -50804;
inline constexpr i32 kStatusSharingViolation = -50805;
inline constexpr i32 kStatusInvalidAddress = -50806;
inline constexpr i32 kStatusSyncTimeout = -50550;
inline constexpr i32 kStatusClassNotFound = -88300;
// A transaction-id reservation or a call refused after its reserver was aborted.
inline constexpr i32 kStatusReservationCancelled = -88710;
inline constexpr i32 kStatusAbstractClass = -88306;
inline constexpr i32 kStatusWrongClass = -89000;
inline constexpr i32 kStatusActionNotDone = -224606;
// A shared cartridge primitive asked for another configuration than the one its users hold.
inline constexpr i32 kStatusCartridgeDataConflict = -224603;
// A reservation of a shared cartridge resource with other settings than its holders'.
inline constexpr i32 kStatusSettingsDiffer = -201105;
// Cartridge slots: an SPI supervisor whose task is still committed when its resources are unlinked.
inline constexpr i32 kStatusCartridgeStillCommitted = -224622;
// The interconnect manager. What an intent names is not there: the manager, the chassis, endpoint,
// template or lines of the intent, a known endpoint, an intent held under the handle. A line is held:
// driven by another endpoint's writer, or busy.
inline constexpr i32 kStatusInterconnectUnavailable = -54000;
inline constexpr i32 kStatusInterconnectIncomplete = -54001;
inline constexpr i32 kStatusInterconnectUnknownEndpoint = -54002;
inline constexpr i32 kStatusInterconnectLineDriven = -54010;
inline constexpr i32 kStatusInterconnectUnknownIntent = -54011;
inline constexpr i32 kStatusInterconnectLineBusy = -54012;
// A lab-station instrument asked for a read-back before a mode that offers one was set.
inline constexpr i32 kStatusInstrumentModeNotSet = -201260;
// The function generator's firmware reported a fault during a run.
inline constexpr i32 kStatusFunctionGeneratorFault = -201198;
// A power-supply channel's firmware reported a rail fault before the run was done.
inline constexpr i32 kStatusChannelRailFault = -201197;
inline constexpr i32 kStatusDeviceOffline = -200324;
// A board that did not answer the identity call of its verification.
inline constexpr i32 kStatusDeviceNotAnswering = -200020;
// A lab station's supply rail is faulty; the report names each faulty rail.
inline constexpr i32 kStatusSupplyRailFault = -201199;
inline constexpr i32 kStatusDeviceNotSupported = -223747;    // a product no table lists
inline constexpr i32 kStatusFirmwareUpdateNeeded = -201190;  // the board was reset to take new firmware
// The board's serial link engine is in the wrong state for the request (disabled for a transfer,
// enabled for software timing).
inline constexpr i32 kStatusLinkEngineState = -223748;
inline constexpr i32 kStatusResourceReserved = -200022;  // a singular resource is reserved already
inline constexpr i32 kStatusStreamBufferFull = -200222;  // a stream buffer took fewer samples than given
// Something a request must carry is absent: a channel's range, a capability table, a header.
inline constexpr i32 kStatusMissingReference = -223749;
// A single-channel mode of the front end with more than one channel in its list.
inline constexpr i32 kStatusSingleChannelModeList = -200329;
// The device FIFO overflowed: samples were lost.
inline constexpr i32 kStatusFIFOOverflow = -200010;
// The converter reported an error during the acquisition.
inline constexpr i32 kStatusADCError = -200019;
// An interrupt transfer moved as much as one call may: the stream cannot keep up with the FIFO.
inline constexpr i32 kStatusTooMuchData = -200322;
// A wait for the next sample clock that saw none within its time-out.
inline constexpr i32 kStatusNoSampleClock = -200474;
// The same code answers an on-demand read that ran out of time.
inline constexpr i32 kStatusReadTimedOut = kStatusNoSampleClock;
// The same code answers a power-supply level that did not settle within its time-out.
inline constexpr i32 kStatusLevelTimedOut = kStatusNoSampleClock;
// The timing engine of a USB board ended the transfer.
inline constexpr i32 kStatusTimingEngineEnded = -200992;
// The firmware's own time-out of an on-demand read, reported to the caller as a read that timed out.
inline constexpr i32 kStatusFirmwareReadTimedOut = -225202;
// A wait for the next sample clock asked of a task that is not committed.
inline constexpr i32 kStatusWaitNotCommitted = -200475;
// The sample clock had already come when a wait for the next one began.
inline constexpr i32 kStatusSampleClockLate = -209802;
// A read after a retriggered acquisition had finished.
inline constexpr i32 kStatusAcquisitionFinished = -200278;
// The phase-locked loop did not report lock within its deadline.
inline constexpr i32 kStatusPLLNotLocked = -200245;
// A read that drained the FIFO took more samples than the FIFO holds: the reader fell behind.
inline constexpr i32 kStatusDrainExceededFIFO = -200714;
// An immediate read found samples left in the FIFO after it: the reader is late.
inline constexpr i32 kStatusReadLate = -209800;
// A stream operation that the supervisor's stream does not offer.
inline constexpr i32 kStatusStreamOperationUnsupported = -200455;
// A DAC's reference names its own channel or a source that does not exist.
inline constexpr i32 kStatusDACReferenceInvalid = -200153;
// A DAC's offset source is missing, or one that the channel cannot take.
inline constexpr i32 kStatusDACOffsetMissing = -200269;
inline constexpr i32 kStatusDACOffsetInvalid = -200268;
// An offset selection that names nothing: the plain failure code.
inline constexpr i32 kStatusPlainFailure = -1;
// The output FIFO ran empty during a generation.
inline constexpr i32 kStatusOutputFIFOEmpty = -200016;
// The output hardware reported an update it could not serve.
inline constexpr i32 kStatusOutputUpdateError = -200018;
// The data source ended before the generation's count, at the start or while refilling.
inline constexpr i32 kStatusOutputSourceShortAtStart = -200166;
inline constexpr i32 kStatusOutputSourceStarved = -200290;
// A software write the output FIFO cannot take now.
inline constexpr i32 kStatusOutputWriteRefused = -200795;
// The correlated digital FIFOs report an error condition: input, output.
inline constexpr i32 kStatusInputFIFOError = -200715;
inline constexpr i32 kStatusOutputFIFOError = -200716;
// A write after a finite generation has handed over its last sample.
inline constexpr i32 kStatusGenerationFinished = -200288;
// A new update interval while the hardware has not yet taken the previous one.
inline constexpr i32 kStatusIntervalSwitchPending = -201261;
// A wait for the next sample clock ended by a cancel.
inline constexpr i32 kStatusWaitCancelled = -224608;
// A stream operation the output stream does not offer.
inline constexpr i32 kStatusStreamOperationRefused = -200454;
// A USB DAC's reference names the channel itself or no source at all.
inline constexpr i32 kStatusDACSourceInvalid = -224604;
// The USB board's output ran out of data during a generation.
inline constexpr i32 kStatusOutputUnderflow = -200621;
// A wait for the sample clock that a cancel ended, as the wait supervisor reports it.
inline constexpr i32 kStatusWaitAborted = -88709;
// The timing settings refuse the commit.
inline constexpr i32 kStatusOutputCommitRefused = -201025;
inline constexpr i32 kStatusEEPROMFieldSizeZero = -228910;
inline constexpr i32 kStatusEEPROMFieldTypeInvalid = -228914;
inline constexpr i32 kStatusEEPROMFieldSizeMismatch = -228915;
inline constexpr i32 kStatusEEPROMIndexOutOfRange = -228918;
inline constexpr i32 kStatusEEPROMStrideTooSmall = -228919;
inline constexpr i32 kStatusEEPROMFieldOutsideImage = -228930;
inline constexpr i32 kStatusEEPROMImageAllocationFailed = -228932;
inline constexpr i32 kStatusEEPROMFieldNotFound = -228934;
inline constexpr i32 kStatusEEPROMFieldExists = -228935;
// A packet request that does not fit its buffer, or a reply that ends before its values.
inline constexpr i32 kStatusMalformedPacket = -228700;
// The USB digitizer.
inline constexpr i32 kStatusParameterBlockTooSmall = -223400;
// A fetch or completion block smaller than its record.
inline constexpr i32 kStatusFetchBlockTooSmall = -223403;
// A bad EEPROM cache address, count or buffer, or no memory for the cache.
inline constexpr i32 kStatusEEPROMCacheArgument = -223405;
// Too few group records to commit, or a primitive that makes no data fetcher.
inline constexpr i32 kStatusDigitizerSetupRefused = -223408;
inline constexpr i32 kStatusDigitizerWrongState = -223409;
inline constexpr i32 kStatusDigitizerNotOpen = -223420;
inline constexpr i32 kStatusDigitizerUnknownCode = -223421;
// A digitizer request to a lab station that has none.
inline constexpr i32 kStatusNoDigitizer = -223431;
// An EEPROM block read back after a write that differs from what was written.
inline constexpr i32 kStatusEEPROMVerifyMismatch = -233405;
inline constexpr i32 kStatusEEPROMBufferMissing = -229009;
inline constexpr i32 kStatusEEPROMRangeExceeded = -229016;
inline constexpr i32 kStatusDigitizerCodeUnsupported = -200452;
inline constexpr i32 kStatusDigitizerError = -213404;
inline constexpr i32 kStatusFetchPositionOutOfRange = -200277;
inline constexpr i32 kStatusFetchTimeout = -200284;
inline constexpr i32 kStatusDigitizerNotReady = -200386;
// A fetch that ended because a cancel was asked for.
inline constexpr i32 kStatusFetchCancelled = kStatusReservationCancelled;

// A timebase that went back: the running time since the start counts 0.
inline constexpr i32 kWarningClockWentBack = 50202;
// A counted acquisition stopped before it reached its count.
inline constexpr i32 kWarningStoppedEarly = 200010;
// A correlated digital read left samples in the FIFO; a write found the FIFO's flag 4 set.
inline constexpr i32 kWarningDataLeftInFIFO = 209800;
inline constexpr i32 kWarningOutputFlagSet = 209801;
// A buffer that had less than asked for before it would have to wait.
inline constexpr i32 kWarningTimeout = 50400;
// A software update written while an update interrupt was still pending.
inline constexpr i32 kWarningUpdatePending = 209801;
// A late sample clock, where the task takes lateness as a warning.
inline constexpr i32 kWarningSampleClockLate = 209802;
// A late immediate read, where the task takes lateness as a warning.
inline constexpr i32 kWarningReadLate = 209800;

// Not an error: a parameter block read or written past its end.
inline constexpr i32 kStatusBlockTooShort = 88800;

// Whether a plain code, as the object model's operations pass it, holds an error.
inline bool isFatal(i32 code) { return code < 0; }

// Merges a plain code into another by the rule of tStatus2::raise.
// Digital lines: a filter a task asks for on a line where another is in force; a required object
// (a destination, a primitive) that is missing; a leaf pool that holds no primitive.
inline constexpr i32 kStatusLineFilterConflict = -200645;
inline constexpr i32 kStatusRequiredObjectMissing = -224629;
inline constexpr i32 kStatusLeafPoolEmpty = -88708;
inline void mergeCode(i32& into, i32 code) {
  if (code < 0 ? into >= 0 : code > 0 && into == 0) into = code;
}

}  // namespace nERTRC100

#include "platform/stdsc/statusText.h"

#include <array>

#include "platform/ertrc/statusCodes.h"

namespace nSTDSC100 {

namespace {

using namespace nERTRC100;

struct tText {
  i32 code;
  std::string_view text;
};

constexpr std::array kTexts{
    tText{kStatusSuccess, "success"},
    tText{kStatusInvalidVersionRange, "the version range is invalid"},
    tText{kStatusResourceMissing, "a resource of the device is missing: no bus object or device GUID"},
    tText{kStatusOutOfRange, "a field id, register index or member index is out of range"},
    tText{kStatusMissingObject, "an object or parameter block the operation needs is missing"},
    tText{kStatusValueOutOfRange, "a value is out of range"},
    tText{kStatusTimerRunning, "the timer is running, or the wait may not sleep here"},
    tText{kStatusNotReadable, "the register or field cannot be read"},
    tText{kStatusNotWritable, "the register or field cannot be written"},
    tText{kStatusTimerNotRunning, "the timer is not running, or the device lacks the property"},
    tText{kStatusAlreadyReserved, "the resource is reserved already"},
    tText{kStatusInvalidRequest, "the request or its data are invalid"},
    tText{kStatusCountTooLarge, "a count is too large"},
    tText{kStatusVersionTooNew, "the version is too new"},
    tText{kStatusVersionTooOld, "the version is too old"},
    tText{kStatusUnsupported, "the operation or control code is not supported"},
    tText{kStatusChecksumMismatch, "a checksum does not match"},
    tText{kStatusContextRemoving, "the device is not present or is being removed"},
    tText{kStatusChildExists, "the child device exists already"},
    tText{kStatusAllocationFailed, "memory could not be allocated"},
    tText{kStatusTimeout, "the operation timed out"},
    tText{kStatusWritesQueued, "register writes are still queued"},
    tText{kStatusInsufficientResources, "the system lacks the resources"},
    tText{kStatusDriverInternalError, "internal error of the driver"},
    tText{kStatusNoSuchDevice, "no such device"},
    tText{kStatusDeviceIoError, "the device reported an I/O error"},
    tText{kStatusRequestCancelled, "the request was cancelled"},
    tText{kStatusSyncTimeout, "a wait on a sync object timed out"},
    tText{kStatusWaitAbandoned, "the wait was abandoned"},
    tText{kStatusWaitInterrupted, "the wait was interrupted"},
    tText{kStatusPowerStateInvalid, "the device's power state does not allow it"},
    tText{kStatusConnectionRefused, "the connection was refused"},
    tText{kStatusConnectionAborted, "the connection was aborted"},
    tText{kStatusConnectionReset, "the connection was reset"},
    tText{kStatusInvalidDeviceState, "the device is in the wrong state"},
    tText{kStatusSharingViolation, "the device is in use by another"},
    tText{kStatusInvalidAddress, "the address is invalid"},
    tText{kStatusClassNotFound, "no class of that name is registered"},
    tText{kStatusAbstractClass, "the class is abstract"},
    tText{kStatusReservationCancelled, "the reservation was cancelled"},
    tText{kStatusWrongClass, "an object is of the wrong class"},
    tText{kStatusActionNotDone, "the action did not end"},
    tText{kStatusDeviceOffline, "the device is offline"},
    tText{kStatusDeviceNotSupported, "the device is not supported"},
    tText{kStatusResourceReserved, "the resource is reserved by another task"},
    tText{kStatusStreamBufferFull, "the stream buffer could not take all the data"},
    tText{kStatusMissingReference, "something the request must carry is absent"},
    tText{kStatusSingleChannelModeList, "a single-channel mode was given a list of several channels"},
    tText{kStatusFIFOOverflow, "the device FIFO overflowed: samples were lost"},
    tText{kStatusADCError, "the converter reported an error during the acquisition"},
    tText{kStatusTooMuchData, "the transfer cannot keep up with the device FIFO"},
    tText{kStatusNoSampleClock, "no sample clock came within the time-out"},
    tText{kStatusSampleClockLate, "the sample clock had already come when the wait began"},
    tText{kStatusAcquisitionFinished, "a read came after the acquisition had finished"},
    tText{kStatusDrainExceededFIFO, "a read took more samples than the FIFO holds: the reader fell behind"},
    tText{kStatusReadLate, "an immediate read found samples left in the FIFO: the reader is late"},
    tText{kStatusStreamOperationUnsupported, "the stream does not offer that operation"},
    tText{kStatusEEPROMFieldSizeZero, "an EEPROM field has size zero"},
    tText{kStatusEEPROMFieldTypeInvalid, "an EEPROM field has an invalid type"},
    tText{kStatusEEPROMFieldSizeMismatch, "an EEPROM field's size does not match"},
    tText{kStatusEEPROMIndexOutOfRange, "an EEPROM index is out of range"},
    tText{kStatusEEPROMStrideTooSmall, "an EEPROM stride is too small"},
    tText{kStatusEEPROMFieldOutsideImage, "an EEPROM field lies outside the image"},
    tText{kStatusEEPROMImageAllocationFailed, "the EEPROM image could not be allocated"},
    tText{kStatusEEPROMFieldNotFound, "no EEPROM field of that name"},
    tText{kStatusEEPROMFieldExists, "the EEPROM field exists already"},
    tText{kStatusMalformedPacket, "a packet is malformed"},
    tText{kWarningClockWentBack, "the timebase went back"},
    tText{kWarningStoppedEarly, "a counted acquisition stopped before it reached its count"},
    tText{kWarningSampleClockLate, "the sample clock was late"},
    tText{kWarningReadLate, "an immediate read was late"},
};

}  // namespace

std::string_view statusText(i32 code) {
  for (const tText& each : kTexts) {
    if (each.code == code) return each.text;
  }
  return {};
}

}  // namespace nSTDSC100

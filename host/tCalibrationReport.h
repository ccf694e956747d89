#pragma once
// The calibration data of a board's EEPROM as the user-mode side reads them: through the EEPROM
// supervisor, created by class name from its settings in the stream form, with the supervisor's
// control codes: the two sections, the three text fields and every analog-input coefficient of
// either section.
#include <string>

#include "host/tTaskTable.h"
#include "host/tVirtualBench.h"

namespace nACQHOST {

// The EEPROM supervisor of the bench's device as the report runs it: its class, its settings in the
// stream form, and no life-cycle codes; the stream's error in `status` when the settings cannot be
// written.
tSupervisorSpec eepromSupervisor(tVirtualBench& bench, tStatus2& status);

// The report, a line an item; the first error stays in `status`.
std::string calibrationReport(tVirtualBench& bench, tStatus2& status);

// A block of `count` bytes written at `address` of the board's EEPROM through the supervisor's device
// write, as one number, and read back through its device read: empty when the part holds every byte
// written (most significant first, as the board's map orders numbers) and the read gives them back as
// written, else the first byte that differs; an error of the supervisor stays in `status`.
std::string calibrationWriteDifference(tVirtualBench& bench, u32 address, u32 count, tStatus2& status);

// The lab station's digitizer EEPROM as the driver's requests reach it: a block read from each region
// and a block written into each, each longer than one request carries and away from the region's
// start (the second region's read ends at its last byte), each compared with what the digitizer holds.
// Empty when every byte agrees, else the first byte that does not; an error of the driver stays in
// `status`.
std::string digitizerEEPROMDifference(tVirtualBench& bench, tStatus2& status);

// The first item of a report that is not what the bench's calibration image holds, empty when all
// are: each section's base and size, and each coefficient of the factory section, whose bytes lie
// tEEPROMImageBuilder::kFactoryBytesAbove above those of the same coefficient of the calibration
// section.
std::string calibrationDifference(const std::string& report, const tBoardKind& board);

}  // namespace nACQHOST

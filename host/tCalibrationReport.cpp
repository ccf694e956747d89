/*
 * Reads the calibration data of the virtual board through the driver's EEPROM supervisor and
 * checks it against what the simulator holds. Each supervisor exchange starts a task runner, opens
 * the EEPROM, sends control requests built as little-endian byte blocks, then closes and stops.
 * The text report made by one function is parsed again by another, so the wording and digit widths
 * of its lines are a contract between the two. The digitizer's EEPROM is reached through the
 * bench's own control requests instead. The checks answer with an empty string for no difference,
 * and also when a request failed, so the status has to be looked at first.
 */
#include "host/tCalibrationReport.h"

#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tTaskRunner.h"
#include "simulator/pci/tVirtualEEPROM.h"
#include "simulator/usb/tVirtualLabStation.h"
#include "source/acqrn/eeprom/tEEPROMSettings.h"

namespace nACQHOST {

namespace {

using nRSLAY100::tControlParameterBlock;

// The supervisor's codes this report uses.
constexpr u32 kSelectSection = 255, kOpenForRead = 261, kOpenForWrite = 262, kClose = 263, kGetSection = 257;
constexpr u32 kWriteDevice = 264, kReadDevice = 266;
constexpr u32 kReadCoefficientCached = 276, kReadTextCached = 284;
constexpr u32 kCalibrationSection = 14693, kFactorySection = 14694;
constexpr u32 kTextFields[] = {14692, 14691, 14690};
// Counted in bytes: five characters of two bytes each.
constexpr u32 kTextLength = 10;
constexpr u32 kAnalogInput = 1, kModes = 4, kCoefficients = 5;

// Collects the bytes of a request in the order of the calls, least significant byte first and
// without padding. 14693, which is 0x3965, goes in as 65 39 00 00.
class tBlock {
 public:
  tBlock& u32s(std::initializer_list<u32> values) {
    for (u32 value : values)
      for (u32 i = 0; i < 4; ++i) bytes_.push_back(static_cast<u8>(value >> (8 * i)));
    return *this;
  }
  tBlock& i16s(std::initializer_list<i16> values) {
    for (i16 value : values)
      for (u32 i = 0; i < 2; ++i) bytes_.push_back(static_cast<u8>(static_cast<u16>(value) >> (8 * i)));
    return *this;
  }
  tBlock& bytes(std::span<const u8> values) {
    bytes_.insert(bytes_.end(), values.begin(), values.end());
    return *this;
  }
  tControlParameterBlock block() const { return tControlParameterBlock(std::span<const u8>(bytes_)); }

 private:
  std::vector<u8> bytes_;
};

// The pattern may use up to four 32-bit conversions, and arguments it does not use are ignored. A
// line longer than 127 characters is cut off.
std::string format(const char* pattern, u32 a, u32 b = 0, u32 c = 0, u32 d = 0) {
  char line[128];
  std::snprintf(line, sizeof line, pattern, a, b, c, d);
  return line;
}

// Puts together four little-endian bytes of a reply. The block must hold at least `at` + 4 bytes,
// as nothing here checks it.
u32 word(const tControlParameterBlock& out, u32 at) {
  u32 value = 0;
  for (u32 i = 0; i < 4; ++i) value |= u32(out.getData()[at + i]) << (8 * i);
  return value;
}

// The lab-station driver's requests for the digitizer's EEPROM, where addresses from 8192 on are the
// second region's.
constexpr u32 kReadDigitizerEEPROM = 10002, kWriteDigitizerEEPROM = 10003;
constexpr u32 kSecondRegion = 8192;
struct tRegionBlock {
  u32 region, address, count;
};
// The second region's block ends at the region's last byte.
constexpr tRegionBlock kDigitizerReads[] = {{0, 0x20, 100},
                                            {1, nSim::tVirtualDigitizer::kSecondRegionSize - 100, 100}};
// Byte 0x100 of region 1 is asked for as 8192 + 256 = 8448.
constexpr tRegionBlock kDigitizerWrites[] = {{0, 0x200, 50}, {1, 0x100, 50}};

// The analog-input coefficients of the selected section, a line for each record and mode.
std::string coefficientLines(nRSLAY100::iPrimitiveSupervisor& supervisor, u32 records, const char* prefix,
                             tStatus2& status) {
  std::string lines;
  // Both loops stop at the first fatal status, so the lines may then be incomplete.
  for (u32 record = 0; record < records && status.isNotFatal(); ++record) {
    for (u32 mode = 1; mode <= kModes && status.isNotFatal(); ++mode) {
      std::string line = std::string(prefix) + format("ai record %u mode %u:", record, mode);
      for (u32 coefficient = 1; coefficient <= kCoefficients; ++coefficient) {
        // The fifth coefficient is a single byte, the others are four. The size also sets the
        // digits printed, two or eight, from which calibrationDifference works out how many bytes
        // a value has.
        const u32 size = coefficient == 5 ? 1 : 4;
        // The request comes to 36 bytes: 16 + 4 + 4 + 4 + 8. Its last word is the size of the
        // reply and has to agree with the block made for it below.
        tControlParameterBlock in = tBlock()
                                        .u32s({coefficient, kAnalogInput, record, 0})
                                        .i16s({0, 1})
                                        .u32s({0})
                                        .i16s({0, 1})
                                        .u32s({mode, size})
                                        .block();
        tControlParameterBlock out(size);
        supervisor.control(kReadCoefficientCached, &in, &out, status);
        line += size == 1 ? format(" %02X", out.getData()[0]) : format(" %08X", word(out, 0));
      }
      lines += line + "\n";
    }
  }
  return lines;
}

}  // namespace

// Describes a supervisor for the EEPROM of the bench's device. With the control kNone the runner
// is given no control of its own to apply, and the requests come from whoever uses the supervisor.
tSupervisorSpec eepromSupervisor(tVirtualBench& bench, tStatus2& status) {
  nACQRT100::tEEPROMSettings settings;
  settings.identifier = nRSLAY100::tGeneralIdentifier(bench.deviceGUID(), "tEEPROM", 0, status);
  tSupervisorSpec spec;
  spec.className = "nACQRT100::tEEPROMSupervisor";
  spec.settings = streamed(settings, 0, status);
  spec.control = nRSLAY100::tTaskRunner::tControl::kNone;
  return spec;
}

namespace {

// Runs `use` on the bench's EEPROM supervisor, then closes the EEPROM and stops the supervisor; the
// first error of any step stays in `status`.
std::string onEEPROMSupervisor(
    tVirtualBench& bench, tStatus2& status,
    const std::function<std::string(nRSLAY100::iPrimitiveSupervisor&, tStatus2&)>& use) {
  const tSupervisorSpec spec = eepromSupervisor(bench, status);
  nRSLAY100::tTaskRunner runner(status);
  runner.addSupervisor(spec.className, spec.settings, status, spec.control);
  runner.start(status);
  nRSLAY100::iPrimitiveSupervisor* supervisor = runner.getMap().find(0);
  // When the start failed, `use` does not run and the result is empty.
  if (status.isFatal() || supervisor == nullptr) return {};
  std::string result = use(*supervisor, status);
  // The close and the stop each get a fresh status, so that an error left by `use` is not passed
  // into them. Merging afterwards brings their own errors back to the caller.
  tStatus2 closing;
  supervisor->control(kClose, nullptr, nullptr, closing);
  status.merge(closing);
  tStatus2 stopping;
  runner.stop(stopping);
  status.merge(stopping);
  return result;
}

// Expects a started supervisor and leaves the closing to onEEPROMSupervisor. The opening has to
// come first, and the lines follow in a fixed order: sections, texts, coefficients.
std::string readReport(nRSLAY100::iPrimitiveSupervisor* supervisor, tVirtualBench& bench, tStatus2& status) {
  std::string report;
  supervisor->control(kOpenForRead, nullptr, nullptr, status);
  for (const u32 section : {kCalibrationSection, kFactorySection}) {
    tControlParameterBlock in = tBlock().u32s({section}).block();
    tControlParameterBlock out(8);
    supervisor->control(kGetSection, &in, &out, status);
    // The reply holds the section's size in its first word and its base in the second, the reverse
    // of the order printed.
    report += format("section %u: base %u, %u bytes\n", section, word(out, 4), word(out, 0));
  }
  for (const u32 field : kTextFields) {
    tControlParameterBlock in = tBlock().u32s({field, kTextLength}).block();
    tControlParameterBlock out(kTextLength);
    supervisor->control(kReadTextCached, &in, &out, status);
    std::string text;
    // The text is 16-bit units, low byte first, and ends at a zero unit or after five of them. A
    // unit outside ASCII shows as a question mark, so 41 00 E9 00 00 00 reads "A?".
    for (u32 i = 0; i < kTextLength; i += 2) {
      const char16_t unit = static_cast<char16_t>(out.getData()[i] | out.getData()[i + 1] << 8);
      if (unit == 0) break;
      text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    report += format("text %u: ", field) + text + "\n";
  }
  // The coefficients of the calibration section, then, with the factory section selected, those of
  // the factory section.
  for (const u32 section : {kCalibrationSection, kFactorySection}) {
    // A coefficient request names no section and reads the selected one, so the selection has to
    // come before the lines are collected.
    tControlParameterBlock select = tBlock().u32s({section}).block();
    supervisor->control(kSelectSection, &select, nullptr, status);
    report += coefficientLines(*supervisor, bench.kind().calibrationRecords,
                               section == kFactorySection ? "factory " : "", status);
  }
  // Selects the calibration section again, so that the factory section does not stay selected
  // after the report.
  tControlParameterBlock calibration = tBlock().u32s({kCalibrationSection}).block();
  supervisor->control(kSelectSection, &calibration, nullptr, status);
  return report;
}

}  // namespace

std::string calibrationReport(tVirtualBench& bench, tStatus2& status) {
  return onEEPROMSupervisor(bench, status,
                            [&bench](nRSLAY100::iPrimitiveSupervisor& supervisor, tStatus2& s) {
                              return readReport(&supervisor, bench, s);
                            });
}

// Writes a block through the supervisor, then compares each byte both in the simulated part and as
// the supervisor reads it back. The two comparisons tell a wrong write from a wrong read. The
// block is not restored here.
std::string calibrationWriteDifference(tVirtualBench& bench, u32 address, u32 count, tStatus2& status) {
  std::vector<u8> data;
  // The bytes run A5, A2, 9F and so on. As 3 is odd, no value repeats within 256 bytes, so a
  // shifted or reversed block shows.
  for (u32 i = 0; i < count; ++i) data.push_back(static_cast<u8>(0xA5 - 3 * i));
  return onEEPROMSupervisor(bench, status, [&](nRSLAY100::iPrimitiveSupervisor& supervisor, tStatus2& s) {
    supervisor.control(kOpenForWrite, nullptr, nullptr, s);
    tControlParameterBlock in = tBlock().u32s({address, count}).bytes(data).block();
    supervisor.control(kWriteDevice, &in, nullptr, s);
    tControlParameterBlock where = tBlock().u32s({address, count}).block();
    tControlParameterBlock out(count);
    supervisor.control(kReadDevice, &where, &out, s);
    if (s.isFatal()) return std::string();
    // The board's map keeps numbers most significant byte first, so the part holds the block's
    // bytes in reverse order, and the read gives them back in the order written.
    for (u32 i = 0; i < count; ++i) {
      // For address 100 and count 4, the first byte written is held at 103 and the last at 100.
      const u8 held = bench.eeprom().byte(address + count - 1 - i);
      if (held != data[i] || out.getData()[i] != data[i])
        return format("byte %u of the EEPROM holds %02X and reads %02X after a write of %02X",
                      address + count - 1 - i, held, out.getData()[i], data[i]);
    }
    return std::string();
  });
}

// Checks the driver's digitizer requests in both directions: blocks read are compared with the
// simulated regions, then patterns are written and looked up there. Bytes lie in the order sent,
// unlike those of the board's EEPROM.
std::string digitizerEEPROMDifference(tVirtualBench& bench, tStatus2& status) {
  nSim::tVirtualLabStation* station = bench.labStation();
  nSim::tVirtualDigitizer* digitizer = station != nullptr ? station->digitizer() : nullptr;
  if (digitizer == nullptr) return "the board has no digitizer";
  for (const tRegionBlock& read : kDigitizerReads) {
    tControlParameterBlock in =
        tBlock().u32s({read.region * kSecondRegion + read.address, read.count}).block();
    tControlParameterBlock out(read.count);
    bench.control(kReadDigitizerEEPROM, &in, &out, status);
    if (status.isFatal()) return {};
    const std::vector<u8>& held = digitizer->region(read.region);
    for (u32 i = 0; i < read.count; ++i) {
      if (out.getData()[i] != held[read.address + i])
        return format("byte 0x%X of region %u read %02X, the digitizer holds %02X", read.address + i,
                      read.region, out.getData()[i], held[read.address + i]);
    }
  }
  for (const tRegionBlock& write : kDigitizerWrites) {
    std::vector<u8> data;
    for (u32 i = 0; i < write.count; ++i) data.push_back(static_cast<u8>(0xC3 - 7 * i));
    tControlParameterBlock in =
        tBlock().u32s({write.region * kSecondRegion + write.address, write.count}).bytes(data).block();
    tControlParameterBlock out(std::size_t{0});
    bench.control(kWriteDigitizerEEPROM, &in, &out, status);
    if (status.isFatal()) return {};
    const std::vector<u8>& held = digitizer->region(write.region);
    for (u32 i = 0; i < write.count; ++i) {
      if (held[write.address + i] != data[i])
        return format("byte 0x%X of region %u holds %02X after a write of %02X", write.address + i,
                      write.region, held[write.address + i], data[i]);
    }
  }
  return {};
}

// Takes the text of calibrationReport and needs no bench. The section lines must match the layout
// the image builder computes, and each factory coefficient must follow from its calibration
// counterpart. The first mismatch is returned.
std::string calibrationDifference(const std::string& report, const tBoardKind& board) {
  const nACQSIM::tEEPROMImageBuilder image(board.calibrationRecords, 0);
  for (const std::string& line :
       {format("section %u: base %u, %u bytes", kCalibrationSection, image.calibrationBase(),
               image.sectionSize()),
        format("section %u: base %u, %u bytes", kFactorySection, image.factoryBase(), image.sectionSize())}) {
    if (report.find(line + "\n") == std::string::npos) return "no line \"" + line + "\"";
  }
  // Each coefficient line's values, by the line's name.
  std::map<std::string, std::vector<std::string>> values;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    // The section lines have a colon too, so the record wording is what picks out coefficient
    // lines. Their keys look like "ai record 0 mode 1", with "factory " in front for the factory
    // section.
    if (colon == std::string::npos || line.find("ai record ") == std::string::npos) continue;
    std::istringstream words(line.substr(colon + 1));
    values[line.substr(0, colon)].assign(std::istream_iterator<std::string>(words), {});
  }
  for (const auto& [name, calibration] : values) {
    // Factory lines are looked up as partners of the calibration lines, not compared on their own.
    if (name.starts_with("factory ")) continue;
    const auto found = values.find("factory " + name);
    const std::vector<std::string> factory =
        found != values.end() ? found->second : std::vector<std::string>{};
    for (std::size_t k = 0; k < calibration.size(); ++k) {
      u32 expected = 0;
      const u32 value = u32(std::stoul(calibration[k], nullptr, 16));
      // The constant is added to each byte alone, without a carry into the next. If it were 1,
      // 000000FF would become 01010100 and not 00000100.
      for (std::size_t byte = 0; byte < calibration[k].size() / 2; ++byte)
        expected |= (((value >> (8 * byte)) + nACQSIM::tEEPROMImageBuilder::kFactoryBytesAbove) & 0xFF)
                    << (8 * byte);
      const std::string held = format(calibration[k].size() == 2 ? "%02X" : "%08X", expected);
      // A missing factory value reads as "nothing", which equals no hexadecimal number and so is
      // reported as a difference.
      const std::string read = k < factory.size() ? factory[k] : "nothing";
      if (read != held)
        return "factory " + name + " coefficient " + std::to_string(k + 1) + " read " + read +
               ", the board holds " + held;
    }
  }
  return {};
}

}  // namespace nACQHOST

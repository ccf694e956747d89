#include "source/routing/tBoardKind.h"

#include "source/routing/tBoardTopography.h"

namespace nACQRT100 {
namespace {

// The route graphs of the board kinds. Terminals are the connector's lines and the subsystems'
// timing signals; "line" vertices are internal lines that no route here uses. Edge records name the
// component groups in node-index order: the board's own routable first (two groups on the 37-pin and
// the first-generation USB boards), then the analog-input, analog-output, PLL and counter-pair
// routables, and on the lab station its own routable last. The board's groups hold fields of the
// controller map that both its register routable and the USB boards' route map know.

// nNoLintraOrvik37Pin
constexpr std::string_view kNoLintraOrvik37PinGraph =
    "terminals PFI0-15 ClkIn pll/Reference;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "terminals line0-157;"
    "edge PFI0-9 ai/PauseTrigger 0.0;"
    "edge PFI0-15 ai/StartTrigger 1.0;"
    "edge PFI0-15 ai/ReferenceTrigger 1.16;"
    "edge PFI0-15 ao/StartTrigger 1.32;"
    "edge ai/SampleClock PFI0-15 1.48;"
    "edge PFI0-5 ctr0/Gate 1.64;"
    "edge ai/SampleClockTimebase ai/SampleClock 2.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 2.2;"
    "edge ClkIn ao/SampleClockTimebase 3.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 3.4;"
    "edge ClkIn pll/Reference 4.0;"
    "edge PFI0 pll/Reference 4.1;"
    "edge PFI0-9 ctr0/Source 5.0;"
    "edge PFI0-9 ctr1/Source 5.10;";
constexpr u32 kNoLintraOrvik37PinGraphWords[] = {7, 4, 3, 3, 0, 0, 0};
constexpr const char* kNoLintraOrvik37PinNames[] = {"AI",
                                                    "AO",
                                                    "CTR0",
                                                    "CTR1",
                                                    "RTGRFThisIsNotATerminalSet",
                                                    "RTGRFThisIsNotATerminalSet",
                                                    "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view kNoLintraOrvik37PinComponents =
    "group 0x08000060=0-9;"
    "group 0x08000026=0-15 0x08000033=0-15 0x08000031=0-15 0x08000056=1 0x10000056=1 0x18000056=1 "
    "0x08000057=1 0x10000057=1 0x18000057=1 0x08000058=1 0x10000058=1 0x18000058=1 0x08000059=1 0x10000059=1 "
    "0x18000059=1 0x0800005A=1 0x1000005A=1 0x1800005A=1 0x0800005B=1 0x08000030=0-5;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-9 0x08000016=0-9;";
constexpr u32 kNoLintraOrvik37PinGroups[] = {10, 70, 15, 8, 2, 20};
constexpr tTerminalSetBit kNoLintraOrvik37PinSets[] = {
    {"AI", 0x1}, {"AO", 0x2}, {"CTR0", 0x4}, {"CTR1", 0x8}};
constexpr u8 kNoLintraOrvik37PinRoutables[] = {1, 1, 3, 4, 5, 6};

// nNoLintraOrvik
constexpr std::string_view kNoLintraOrvikGraph =
    "terminals PFI0-15 ClkIn pll/Reference;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set APFI0 APFI0;"
    "set APFI1 APFI1;"
    "set ATRIG AnalogComparisonEvent;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "terminals line0-143;"
    "edge PFI0-15 ai/StartTrigger 0.0;"
    "edge PFI0-15 ai/ReferenceTrigger 0.16;"
    "edge PFI0-15 ao/StartTrigger 0.32;"
    "edge ai/SampleClock PFI0-15 0.48;"
    "edge PFI0-5 ctr0/Gate 0.64;"
    "edge ai/SampleClockTimebase ai/SampleClock 1.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 1.2;"
    "edge AnalogComparisonEvent ai/StartTrigger 1.12;"
    "edge APFI0 AnalogComparisonEvent 1.13;"
    "edge APFI1 AnalogComparisonEvent 1.14;"
    "edge ClkIn ao/SampleClockTimebase 2.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 2.4;"
    "edge ClkIn pll/Reference 3.0;"
    "edge PFI0 pll/Reference 3.1;"
    "edge PFI0-9 ctr0/Source 4.0;"
    "edge PFI0-9 ctr1/Source 4.10;";
constexpr u32 kNoLintraOrvikGraphWords[] = {7, 4, 1, 1, 1, 3, 3};
constexpr const char* kNoLintraOrvikNames[] = {"AI", "AO", "APFI0", "APFI1", "ATRIG", "CTR0", "CTR1"};
constexpr std::string_view kNoLintraOrvikComponents =
    "group 0x08000026=0-15 0x08000033=0-15 0x08000031=0-15 0x08000056=1 0x10000056=1 0x18000056=1 "
    "0x08000057=1 0x10000057=1 0x18000057=1 0x08000058=1 0x10000058=1 0x18000058=1 0x08000059=1 0x10000059=1 "
    "0x18000059=1 0x0800005A=1 0x1000005A=1 0x1800005A=1 0x0800005B=1 0x08000030=0-5;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-9 0x08000016=0-9;";
constexpr u32 kNoLintraOrvikGroups[] = {70, 15, 8, 2, 20};
constexpr tTerminalSetBit kNoLintraOrvikSets[] = {{"AI", 0x1},    {"AO", 0x2},      {"APFI0", 0x4},
                                                  {"APFI1", 0x8}, {"ATRIG", 0x10},  {"CTR0", 0x20},
                                                  {"CTR1", 0x40}, {"PFI8_15", 0x80}};
constexpr u8 kNoLintraOrvikRoutables[] = {1, 3, 4, 5, 6};

// nPXIOrvik37Pin
constexpr std::string_view kPXIOrvik37PinGraph =
    "terminals PFI0-15 ClkIn pll/Reference;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set ATRIG AnalogComparisonEvent;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "set TRIGBUS Lintra0-7;"
    "terminals line0-145;"
    "edge PFI0-9 ai/PauseTrigger 0.0;"
    "edge PFI0-15 ai/StartTrigger 1.0;"
    "edge PFI0-15 ai/ReferenceTrigger 1.16;"
    "edge PFI0-15 ao/StartTrigger 1.32;"
    "edge ai/SampleClock PFI0-15 1.48;"
    "edge PFI0-5 ctr0/Gate 1.64;"
    "edge ai/SampleClockTimebase ai/SampleClock 2.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 2.2;"
    "edge AnalogComparisonEvent ai/StartTrigger 2.12;"
    "edge ClkIn ao/SampleClockTimebase 3.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 3.4;"
    "edge ClkIn pll/Reference 4.0;"
    "edge Lintra0 pll/Reference 4.1;"
    "edge PFI0-9 ctr0/Source 5.0;"
    "edge PFI0-9 ctr1/Source 5.10;";
constexpr u32 kPXIOrvik37PinGraphWords[] = {7, 4, 1, 3, 3, 8, 0, 0, 0, 0, 0, 0, 0};
constexpr const char* kPXIOrvik37PinNames[] = {"AI",
                                               "AO",
                                               "ATRIG",
                                               "CTR0",
                                               "CTR1",
                                               "TRIGBUS",
                                               "RTGRFThisIsNotATerminalSet",
                                               "RTGRFThisIsNotATerminalSet",
                                               "RTGRFThisIsNotATerminalSet",
                                               "RTGRFThisIsNotATerminalSet",
                                               "RTGRFThisIsNotATerminalSet",
                                               "RTGRFThisIsNotATerminalSet",
                                               "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view kPXIOrvik37PinComponents =
    "group 0x08000060=0-9;"
    "group 0x08000026=0-15 0x08000033=0-15 0x08000031=0-15 0x08000056=1 0x10000056=1 0x18000056=1 "
    "0x08000057=1 0x10000057=1 0x18000057=1 0x08000058=1 0x10000058=1 0x18000058=1 0x08000059=1 0x10000059=1 "
    "0x18000059=1 0x0800005A=1 0x1000005A=1 0x1800005A=1 0x0800005B=1 0x08000030=0-5;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-9 0x08000016=0-9;";
constexpr u32 kPXIOrvik37PinGroups[] = {10, 70, 15, 8, 2, 20};
constexpr tTerminalSetBit kPXIOrvik37PinSets[] = {{"AI", 0x1},
                                                  {"AO", 0x2},
                                                  {"ATRIG", 0x4},
                                                  {"CTR0", 0x8},
                                                  {"CTR1", 0x10},
                                                  {"TRIGBUS", 0x20},
                                                  {"RTGRFSTARTRIG", 0x40000000}};
constexpr u8 kPXIOrvik37PinRoutables[] = {1, 1, 3, 4, 5, 6};

// nPXIOrvik
constexpr std::string_view kPXIOrvikGraph =
    "terminals PFI0-15 ClkIn pll/Reference;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set APFI0 APFI0;"
    "set APFI1 APFI1;"
    "set ATRIG AnalogComparisonEvent;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "set TRIGBUS Lintra0-7;"
    "terminals line0-135;"
    "edge PFI0-15 ai/StartTrigger 0.0;"
    "edge PFI0-15 ai/ReferenceTrigger 0.16;"
    "edge PFI0-15 ao/StartTrigger 0.32;"
    "edge ai/SampleClock PFI0-15 0.48;"
    "edge PFI0-5 ctr0/Gate 0.64;"
    "edge ai/SampleClockTimebase ai/SampleClock 1.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 1.2;"
    "edge AnalogComparisonEvent ai/StartTrigger 1.12;"
    "edge APFI0 AnalogComparisonEvent 1.13;"
    "edge APFI1 AnalogComparisonEvent 1.14;"
    "edge ClkIn ao/SampleClockTimebase 2.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 2.4;"
    "edge ClkIn pll/Reference 3.0;"
    "edge Lintra0 pll/Reference 3.1;"
    "edge PFI0-9 ctr0/Source 4.0;"
    "edge PFI0-9 ctr1/Source 4.10;";
constexpr u32 kPXIOrvikGraphWords[] = {7, 4, 1, 1, 1, 3, 3, 8, 0, 0, 0, 0, 0};
constexpr const char* kPXIOrvikNames[] = {"AI",
                                          "AO",
                                          "APFI0",
                                          "APFI1",
                                          "ATRIG",
                                          "CTR0",
                                          "CTR1",
                                          "TRIGBUS",
                                          "RTGRFThisIsNotATerminalSet",
                                          "RTGRFThisIsNotATerminalSet",
                                          "RTGRFThisIsNotATerminalSet",
                                          "RTGRFThisIsNotATerminalSet",
                                          "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view kPXIOrvikComponents =
    "group 0x08000026=0-15 0x08000033=0-15 0x08000031=0-15 0x08000056=1 0x10000056=1 0x18000056=1 "
    "0x08000057=1 0x10000057=1 0x18000057=1 0x08000058=1 0x10000058=1 0x18000058=1 0x08000059=1 0x10000059=1 "
    "0x18000059=1 0x0800005A=1 0x1000005A=1 0x1800005A=1 0x0800005B=1 0x08000030=0-5;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-9 0x08000016=0-9;";
constexpr u32 kPXIOrvikGroups[] = {70, 15, 8, 2, 20};
constexpr tTerminalSetBit kPXIOrvikSets[] = {
    {"AI", 0x1},    {"AO", 0x2},       {"APFI0", 0x4},
    {"APFI1", 0x8}, {"ATRIG", 0x10},   {"CTR0", 0x20},
    {"CTR1", 0x40}, {"TRIGBUS", 0x80}, {"RTGRFSTARTRIG", 0x40000000}};
constexpr u8 kPXIOrvikRoutables[] = {1, 3, 4, 5, 6};

// nLintraOrvik37Pin
constexpr std::string_view kLintraOrvik37PinGraph =
    "terminals PFI0-15 ClkIn pll/Reference;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set ATRIG AnalogComparisonEvent;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "set TRIGBUS Lintra0-7;"
    "terminals line0-145;"
    "edge PFI0-9 ai/PauseTrigger 0.0;"
    "edge PFI0-15 ai/StartTrigger 1.0;"
    "edge PFI0-15 ai/ReferenceTrigger 1.16;"
    "edge PFI0-15 ao/StartTrigger 1.32;"
    "edge ai/SampleClock PFI0-15 1.48;"
    "edge PFI0-5 ctr0/Gate 1.64;"
    "edge ai/SampleClockTimebase ai/SampleClock 2.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 2.2;"
    "edge AnalogComparisonEvent ai/StartTrigger 2.12;"
    "edge ClkIn ao/SampleClockTimebase 3.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 3.4;"
    "edge ClkIn pll/Reference 4.0;"
    "edge Lintra0 pll/Reference 4.1;"
    "edge PFI0-9 ctr0/Source 5.0;"
    "edge PFI0-9 ctr1/Source 5.10;";
constexpr u32 kLintraOrvik37PinGraphWords[] = {7, 4, 1, 3, 3, 8, 0, 0, 0, 0};
constexpr const char* kLintraOrvik37PinNames[] = {"AI",
                                                  "AO",
                                                  "ATRIG",
                                                  "CTR0",
                                                  "CTR1",
                                                  "TRIGBUS",
                                                  "RTGRFThisIsNotATerminalSet",
                                                  "RTGRFThisIsNotATerminalSet",
                                                  "RTGRFThisIsNotATerminalSet",
                                                  "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view kLintraOrvik37PinComponents =
    "group 0x08000060=0-9;"
    "group 0x08000026=0-15 0x08000033=0-15 0x08000031=0-15 0x08000056=1 0x10000056=1 0x18000056=1 "
    "0x08000057=1 0x10000057=1 0x18000057=1 0x08000058=1 0x10000058=1 0x18000058=1 0x08000059=1 0x10000059=1 "
    "0x18000059=1 0x0800005A=1 0x1000005A=1 0x1800005A=1 0x0800005B=1 0x08000030=0-5;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-9 0x08000016=0-9;";
constexpr u32 kLintraOrvik37PinGroups[] = {10, 70, 15, 8, 2, 20};
constexpr tTerminalSetBit kLintraOrvik37PinSets[] = {{"AI", 0x1},   {"AO", 0x2},    {"ATRIG", 0x4},
                                                     {"CTR0", 0x8}, {"CTR1", 0x10}, {"TRIGBUS", 0x20}};
constexpr u8 kLintraOrvik37PinRoutables[] = {1, 1, 3, 4, 5, 6};

// nLintraOrvik
constexpr std::string_view kLintraOrvikGraph =
    "terminals PFI0-7 ClkIn pll/Reference;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set APFI0 APFI0;"
    "set APFI1 APFI1;"
    "set ATRIG AnalogComparisonEvent;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "set PFI8_15 PFI8-15;"
    "set TRIGBUS Lintra0-7;"
    "terminals line0-135;"
    "edge PFI0-15 ai/StartTrigger 0.0;"
    "edge PFI0-15 ai/ReferenceTrigger 0.16;"
    "edge PFI0-15 ao/StartTrigger 0.32;"
    "edge ai/SampleClock PFI0-15 0.48;"
    "edge PFI0-5 ctr0/Gate 0.64;"
    "edge ai/SampleClockTimebase ai/SampleClock 1.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 1.2;"
    "edge AnalogComparisonEvent ai/StartTrigger 1.12;"
    "edge APFI0 AnalogComparisonEvent 1.13;"
    "edge APFI1 AnalogComparisonEvent 1.14;"
    "edge ClkIn ao/SampleClockTimebase 2.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 2.4;"
    "edge ClkIn pll/Reference 3.0;"
    "edge Lintra0 pll/Reference 3.1;"
    "edge PFI0-9 ctr0/Source 4.0;"
    "edge PFI0-9 ctr1/Source 4.10;";
constexpr u32 kLintraOrvikGraphWords[] = {7, 4, 1, 1, 1, 3, 3, 8, 8, 0};
constexpr const char* kLintraOrvikNames[] = {
    "AI",   "AO",   "APFI0",   "APFI1",   "ATRIG",
    "CTR0", "CTR1", "PFI8_15", "TRIGBUS", "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view kLintraOrvikComponents =
    "group 0x08000026=0-15 0x08000033=0-15 0x08000031=0-15 0x08000056=1 0x10000056=1 0x18000056=1 "
    "0x08000057=1 0x10000057=1 0x18000057=1 0x08000058=1 0x10000058=1 0x18000058=1 0x08000059=1 0x10000059=1 "
    "0x18000059=1 0x0800005A=1 0x1000005A=1 0x1800005A=1 0x0800005B=1 0x08000030=0-5;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-9 0x08000016=0-9;";
constexpr u32 kLintraOrvikGroups[] = {70, 15, 8, 2, 20};
constexpr tTerminalSetBit kLintraOrvikSets[] = {{"AI", 0x1},    {"AO", 0x2},       {"APFI0", 0x4},
                                                {"APFI1", 0x8}, {"ATRIG", 0x10},   {"CTR0", 0x20},
                                                {"CTR1", 0x40}, {"PFI8_15", 0x80}, {"TRIGBUS", 0x100}};
constexpr u8 kLintraOrvikRoutables[] = {1, 3, 4, 5, 6};

// nsaldor2chip
constexpr std::string_view ksaldor2chipGraph =
    "set PFI8_15 PFI8-15;"
    "terminals scope/Trigger;";
constexpr u32 ksaldor2chipGraphWords[] = {8, 0, 0};
constexpr const char* ksaldor2chipNames[] = {"PFI8_15", "RTGRFThisIsNotATerminalSet",
                                             "RTGRFThisIsNotATerminalSet"};

// nsaldor2Lintra
constexpr std::string_view ksaldor2LintraGraph =
    "terminals PFI0-7 ClkIn pll/Reference scope/Trigger fgen/Sync dmm/Trigger;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set ATRIG AnalogComparisonEvent;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "set PFI8_15 PFI8-15;"
    "set TRIGBUS Lintra0-7;"
    "terminals line0-152;"
    "edge PFI0-15 ai/StartTrigger 0.0;"
    "edge PFI0-15 ai/ReferenceTrigger 0.16;"
    "edge PFI0-15 ao/StartTrigger 0.32;"
    "edge ai/SampleClock PFI0-15 0.48;"
    "edge PFI0-5 ctr0/Gate 0.64;"
    "edge ai/SampleClockTimebase ai/SampleClock 1.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 1.2;"
    "edge AnalogComparisonEvent ai/StartTrigger 1.12;"
    "edge ClkIn ao/SampleClockTimebase 2.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 2.4;"
    "edge ClkIn pll/Reference 3.0;"
    "edge Lintra0 pll/Reference 3.1;"
    "edge PFI0-9 ctr0/Source 4.0;"
    "edge PFI0-9 ctr1/Source 4.10;"
    "edge PFI0 scope/Trigger 5.0;"
    "edge fgen/Sync PFI1 5.1;"
    "edge PFI0-4 dmm/Trigger 5.2;";
constexpr u32 ksaldor2LintraGraphWords[] = {7, 4, 1, 3, 3, 8, 8, 0, 0, 0};
constexpr const char* ksaldor2LintraNames[] = {"AI",
                                               "AO",
                                               "ATRIG",
                                               "CTR0",
                                               "CTR1",
                                               "PFI8_15",
                                               "TRIGBUS",
                                               "RTGRFThisIsNotATerminalSet",
                                               "RTGRFThisIsNotATerminalSet",
                                               "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view ksaldor2LintraComponents =
    "group 0x08000026=0-15 0x08000033=0-15 0x08000031=0-15 0x08000056=1 0x10000056=1 0x18000056=1 "
    "0x08000057=1 0x10000057=1 0x18000057=1 0x08000058=1 0x10000058=1 0x18000058=1 0x08000059=1 0x10000059=1 "
    "0x18000059=1 0x0800005A=1 0x1000005A=1 0x1800005A=1 0x0800005B=1 0x08000030=0-5;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-9 0x08000016=0-9;"
    "group 0x0800000B=1 0x1000002C=1 0x18000029=1 0x20000029=1 0x28000029=1 0x30000029=1 0x38000029=1;";
constexpr u32 ksaldor2LintraGroups[] = {70, 15, 8, 2, 20, 7};
constexpr tTerminalSetBit ksaldor2LintraSets[] = {{"AI", 0x1},      {"AO", 0x2},    {"ATRIG", 0x4},
                                                  {"CTR0", 0x8},    {"CTR1", 0x10}, {"PFI8_15", 0x20},
                                                  {"TRIGBUS", 0x40}};
constexpr u8 ksaldor2LintraRoutables[] = {1, 3, 4, 5, 6, 2};

// nsaldor2
constexpr std::string_view ksaldor2Graph =
    "terminals PFI0-7 ClkIn pll/Reference scope/Trigger fgen/Sync dmm/Trigger;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set ATRIG AnalogComparisonEvent;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "set PFI8_15 PFI8-15;"
    "terminals line0-160;"
    "edge PFI0-15 ai/StartTrigger 0.0;"
    "edge PFI0-15 ai/ReferenceTrigger 0.16;"
    "edge PFI0-15 ao/StartTrigger 0.32;"
    "edge ai/SampleClock PFI0-15 0.48;"
    "edge PFI0-5 ctr0/Gate 0.64;"
    "edge ai/SampleClockTimebase ai/SampleClock 1.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 1.2;"
    "edge AnalogComparisonEvent ai/StartTrigger 1.12;"
    "edge ClkIn ao/SampleClockTimebase 2.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 2.4;"
    "edge ClkIn pll/Reference 3.0;"
    "edge PFI0 pll/Reference 3.1;"
    "edge PFI0-9 ctr0/Source 4.0;"
    "edge PFI0-9 ctr1/Source 4.10;"
    "edge PFI0 scope/Trigger 5.0;"
    "edge fgen/Sync PFI1 5.1;"
    "edge PFI0-4 dmm/Trigger 5.2;";
constexpr u32 ksaldor2GraphWords[] = {7, 4, 1, 3, 3, 8, 0};
constexpr const char* ksaldor2Names[] = {
    "AI", "AO", "ATRIG", "CTR0", "CTR1", "PFI8_15", "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view ksaldor2Components =
    "group 0x08000026=0-15 0x08000033=0-15 0x08000031=0-15 0x08000056=1 0x10000056=1 0x18000056=1 "
    "0x08000057=1 0x10000057=1 0x18000057=1 0x08000058=1 0x10000058=1 0x18000058=1 0x08000059=1 0x10000059=1 "
    "0x18000059=1 0x0800005A=1 0x1000005A=1 0x1800005A=1 0x0800005B=1 0x08000030=0-5;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-9 0x08000016=0-9;"
    "group 0x0800000B=1 0x1000002C=1 0x18000029=1 0x20000029=1 0x28000029=1 0x30000029=1 0x38000029=1;";
constexpr u32 ksaldor2Groups[] = {70, 15, 8, 2, 20, 7};
constexpr tTerminalSetBit ksaldor2Sets[] = {{"AI", 0x1},   {"AO", 0x2},    {"ATRIG", 0x4},
                                            {"CTR0", 0x8}, {"CTR1", 0x10}, {"PFI8_15", 0x20}};
constexpr u8 ksaldor2Routables[] = {1, 3, 4, 5, 6, 2};

// nUSBPyrrinLintra
constexpr std::string_view kUSBPyrrinLintraGraph =
    "terminals PFI0-7 ClkIn pll/Reference;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "set PFI8_15 PFI8-15;"
    "set TRIGBUS Lintra0-7;"
    "terminals line0-81;"
    "edge PFI0-7 ai/PauseTrigger 0.0;"
    "edge PFI0-7 ai/StartTrigger 1.0;"
    "edge PFI0-7 ao/StartTrigger 1.8;"
    "edge ai/SampleClock PFI0-6 1.16;"
    "edge ai/SampleClockTimebase ai/SampleClock 2.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 2.2;"
    "edge ClkIn ao/SampleClockTimebase 3.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 3.4;"
    "edge ClkIn pll/Reference 4.0;"
    "edge Lintra0 pll/Reference 4.1;"
    "edge PFI0-7 ctr0/Source 5.0;"
    "edge PFI0-7 ctr1/Source 5.8;"
    "edge PFI0-3 ctr0/Gate 5.16;"
    "edge PFI0-3 ctr1/Gate 5.20;";
constexpr u32 kUSBPyrrinLintraGraphWords[] = {7, 4, 3, 3, 8, 8, 0, 0, 0, 0};
constexpr const char* kUSBPyrrinLintraNames[] = {"AI",
                                                 "AO",
                                                 "CTR0",
                                                 "CTR1",
                                                 "PFI8_15",
                                                 "TRIGBUS",
                                                 "RTGRFThisIsNotATerminalSet",
                                                 "RTGRFThisIsNotATerminalSet",
                                                 "RTGRFThisIsNotATerminalSet",
                                                 "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view kUSBPyrrinLintraComponents =
    "group 0x08000060=0-7;"
    "group 0x08000026=0-7 0x08000031=0-7 0x08000056=1 0x10000056=1 0x18000056=1 0x08000057=1 0x10000057=1 "
    "0x18000057=1 0x08000058=1;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-7 0x08000016=0-7 0x1800000A=0-3 0x18000016=0-3;";
constexpr u32 kUSBPyrrinLintraGroups[] = {8, 23, 15, 8, 2, 24};
constexpr tTerminalSetBit kUSBPyrrinLintraSets[] = {{"AI", 0x1},   {"AO", 0x2},       {"CTR0", 0x4},
                                                    {"CTR1", 0x8}, {"PFI8_15", 0x10}, {"TRIGBUS", 0x20}};
constexpr u8 kUSBPyrrinLintraRoutables[] = {1, 1, 3, 4, 5, 6};

// nUSBPyrrin
constexpr std::string_view kUSBPyrrinGraph =
    "terminals PFI0-7 ClkIn pll/Reference;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "set PFI8_15 PFI8-15;"
    "terminals line0-89;"
    "edge PFI0-7 ai/PauseTrigger 0.0;"
    "edge PFI0-7 ai/StartTrigger 1.0;"
    "edge PFI0-7 ao/StartTrigger 1.8;"
    "edge ai/SampleClock PFI0-6 1.16;"
    "edge ai/SampleClockTimebase ai/SampleClock 2.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 2.2;"
    "edge ClkIn ao/SampleClockTimebase 3.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 3.4;"
    "edge ClkIn pll/Reference 4.0;"
    "edge PFI0 pll/Reference 4.1;"
    "edge PFI0-7 ctr0/Source 5.0;"
    "edge PFI0-7 ctr1/Source 5.8;"
    "edge PFI0-3 ctr0/Gate 5.16;"
    "edge PFI0-3 ctr1/Gate 5.20;";
constexpr u32 kUSBPyrrinGraphWords[] = {7, 4, 3, 3, 8, 0, 0};
constexpr const char* kUSBPyrrinNames[] = {
    "AI", "AO", "CTR0", "CTR1", "PFI8_15", "RTGRFThisIsNotATerminalSet", "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view kUSBPyrrinComponents =
    "group 0x08000060=0-7;"
    "group 0x08000026=0-7 0x08000031=0-7 0x08000056=1 0x10000056=1 0x18000056=1 0x08000057=1 0x10000057=1 "
    "0x18000057=1 0x08000058=1;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-7 0x08000016=0-7 0x1800000A=0-3 0x18000016=0-3;";
constexpr u32 kUSBPyrrinGroups[] = {8, 23, 15, 8, 2, 24};
constexpr tTerminalSetBit kUSBPyrrinSets[] = {
    {"AI", 0x1}, {"AO", 0x2}, {"CTR0", 0x4}, {"CTR1", 0x8}, {"PFI8_15", 0x10}};
constexpr u8 kUSBPyrrinRoutables[] = {1, 1, 3, 4, 5, 6};

// nUSBQuennaLintra
constexpr std::string_view kUSBQuennaLintraGraph =
    "terminals PFI0-7 ClkIn pll/Reference;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "set TRIGBUS Lintra0-7;"
    "terminals line0-81;"
    "edge PFI0-7 ai/StartTrigger 0.0;"
    "edge PFI0-7 ai/ReferenceTrigger 0.8;"
    "edge PFI0-7 ao/StartTrigger 0.16;"
    "edge ai/SampleClock PFI0-6 0.24;"
    "edge ai/SampleClockTimebase ai/SampleClock 1.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 1.2;"
    "edge ClkIn ao/SampleClockTimebase 2.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 2.4;"
    "edge ClkIn pll/Reference 3.0;"
    "edge Lintra0 pll/Reference 3.1;"
    "edge PFI0-7 ctr0/Source 4.0;"
    "edge PFI0-7 ctr1/Source 4.8;"
    "edge PFI0-3 ctr0/Gate 4.16;"
    "edge PFI0-3 ctr1/Gate 4.20;";
constexpr u32 kUSBQuennaLintraGraphWords[] = {7, 4, 3, 3, 8, 0, 0, 0, 0, 0};
constexpr const char* kUSBQuennaLintraNames[] = {"AI",
                                                 "AO",
                                                 "CTR0",
                                                 "CTR1",
                                                 "TRIGBUS",
                                                 "RTGRFThisIsNotATerminalSet",
                                                 "RTGRFThisIsNotATerminalSet",
                                                 "RTGRFThisIsNotATerminalSet",
                                                 "RTGRFThisIsNotATerminalSet",
                                                 "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view kUSBQuennaLintraComponents =
    "group 0x08000026=0-7 0x08000033=0-7 0x08000031=0-7 0x08000056=1 0x10000056=1 0x18000056=1 0x08000057=1 "
    "0x10000057=1 0x18000057=1 0x08000058=1;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-7 0x08000016=0-7 0x1800000A=0-3 0x18000016=0-3;";
constexpr u32 kUSBQuennaLintraGroups[] = {31, 15, 8, 2, 24};
constexpr tTerminalSetBit kUSBQuennaLintraSets[] = {
    {"AI", 0x1}, {"AO", 0x2}, {"CTR0", 0x4}, {"CTR1", 0x8}, {"TRIGBUS", 0x10}};
constexpr u8 kUSBQuennaLintraRoutables[] = {1, 3, 4, 5, 6};

// nUSBQuenna
constexpr std::string_view kUSBQuennaGraph =
    "terminals PFI0-7 ClkIn pll/Reference;"
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;"
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;"
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;"
    "set CTR1 ctr1/Source ctr1/Gate ctr1/Out;"
    "terminals line0-89;"
    "edge PFI0-7 ai/StartTrigger 0.0;"
    "edge PFI0-7 ai/ReferenceTrigger 0.8;"
    "edge PFI0-7 ao/StartTrigger 0.16;"
    "edge ai/SampleClock PFI0-6 0.24;"
    "edge ai/SampleClockTimebase ai/SampleClock 1.0;"
    "edge ai/ConvertClockTimebase ai/ConvertClock 1.2;"
    "edge ClkIn ao/SampleClockTimebase 2.0;"
    "edge ao/SampleClockTimebase ao/SampleClock 2.4;"
    "edge ClkIn pll/Reference 3.0;"
    "edge PFI0 pll/Reference 3.1;"
    "edge PFI0-7 ctr0/Source 4.0;"
    "edge PFI0-7 ctr1/Source 4.8;"
    "edge PFI0-3 ctr0/Gate 4.16;"
    "edge PFI0-3 ctr1/Gate 4.20;";
constexpr u32 kUSBQuennaGraphWords[] = {7, 4, 3, 3, 0, 0, 0};
constexpr const char* kUSBQuennaNames[] = {"AI",
                                           "AO",
                                           "CTR0",
                                           "CTR1",
                                           "RTGRFThisIsNotATerminalSet",
                                           "RTGRFThisIsNotATerminalSet",
                                           "RTGRFThisIsNotATerminalSet"};
constexpr std::string_view kUSBQuennaComponents =
    "group 0x08000026=0-7 0x08000033=0-7 0x08000031=0-7 0x08000056=1 0x10000056=1 0x18000056=1 0x08000057=1 "
    "0x10000057=1 0x18000057=1 0x08000058=1;"
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;"
    "group 0x0800000A=0-7 0x08000016=0-7 0x1800000A=0-3 0x18000016=0-3;";
constexpr u32 kUSBQuennaGroups[] = {31, 15, 8, 2, 24};
constexpr tTerminalSetBit kUSBQuennaSets[] = {{"AI", 0x1}, {"AO", 0x2}, {"CTR0", 0x4}, {"CTR1", 0x8}};
constexpr u8 kUSBQuennaRoutables[] = {1, 3, 4, 5, 6};

constexpr tBoardKind kBoardKinds[kBoardKindCount] = {
    {"nNoLintraOrvik37Pin::tTopography",
     {193, kNoLintraOrvik37PinGraph, kNoLintraOrvik37PinGraphWords},
     kNoLintraOrvik37PinNames,
     &tLockRecords<nNoLintraOrvik37Pin::tTopography>::topography,
     &tLockRecords<nNoLintraOrvik37Pin::tTopography>::components,
     193,
     {125, kNoLintraOrvik37PinComponents, kNoLintraOrvik37PinGroups},
     kNoLintraOrvik37PinSets,
     kNoLintraOrvik37PinRoutables},
    {"nNoLintraOrvik::tTopography",
     {182, kNoLintraOrvikGraph, kNoLintraOrvikGraphWords},
     kNoLintraOrvikNames,
     &tLockRecords<nNoLintraOrvik::tTopography>::topography,
     &tLockRecords<nNoLintraOrvik::tTopography>::components,
     182,
     {115, kNoLintraOrvikComponents, kNoLintraOrvikGroups},
     kNoLintraOrvikSets,
     kNoLintraOrvikRoutables},
    {"nPXIOrvik37Pin::tTopography",
     {190, kPXIOrvik37PinGraph, kPXIOrvik37PinGraphWords},
     kPXIOrvik37PinNames,
     &tLockRecords<nPXIOrvik37Pin::tTopography>::topography,
     &tLockRecords<nPXIOrvik37Pin::tTopography>::components,
     190,
     {125, kPXIOrvik37PinComponents, kPXIOrvik37PinGroups},
     kPXIOrvik37PinSets,
     kPXIOrvik37PinRoutables},
    {"nPXIOrvik::tTopography",
     {182, kPXIOrvikGraph, kPXIOrvikGraphWords},
     kPXIOrvikNames,
     &tLockRecords<nPXIOrvik::tTopography>::topography,
     &tLockRecords<nPXIOrvik::tTopography>::components,
     182,
     {115, kPXIOrvikComponents, kPXIOrvikGroups},
     kPXIOrvikSets,
     kPXIOrvikRoutables},
    {"nLintraOrvik37Pin::tTopography",
     {190, kLintraOrvik37PinGraph, kLintraOrvik37PinGraphWords},
     kLintraOrvik37PinNames,
     &tLockRecords<nLintraOrvik37Pin::tTopography>::topography,
     &tLockRecords<nLintraOrvik37Pin::tTopography>::components,
     190,
     {125, kLintraOrvik37PinComponents, kLintraOrvik37PinGroups},
     kLintraOrvik37PinSets,
     kLintraOrvik37PinRoutables},
    {"nLintraOrvik::tTopography",
     {182, kLintraOrvikGraph, kLintraOrvikGraphWords},
     kLintraOrvikNames,
     &tLockRecords<nLintraOrvik::tTopography>::topography,
     &tLockRecords<nLintraOrvik::tTopography>::components,
     182,
     {115, kLintraOrvikComponents, kLintraOrvikGroups},
     kLintraOrvikSets,
     kLintraOrvikRoutables},
    {"nsaldor2chip::tTopography",
     {9, ksaldor2chipGraph, ksaldor2chipGraphWords},
     ksaldor2chipNames,
     &tLockRecords<nsaldor2chip::tTopography>::topography,
     &tLockRecords<nsaldor2chip::tTopography>::components,
     0,
     {},
     {},
     {}},
    {"nsaldor2Lintra::tTopography",
     {200, ksaldor2LintraGraph, ksaldor2LintraGraphWords},
     ksaldor2LintraNames,
     &tLockRecords<nsaldor2Lintra::tTopography>::topography,
     &tLockRecords<nsaldor2Lintra::tTopography>::components,
     200,
     {122, ksaldor2LintraComponents, ksaldor2LintraGroups},
     ksaldor2LintraSets,
     ksaldor2LintraRoutables},
    {"nsaldor2::tTopography",
     {200, ksaldor2Graph, ksaldor2GraphWords},
     ksaldor2Names,
     &tLockRecords<nsaldor2::tTopography>::topography,
     &tLockRecords<nsaldor2::tTopography>::components,
     200,
     {122, ksaldor2Components, ksaldor2Groups},
     ksaldor2Sets,
     ksaldor2Routables},
    {"nUSBPyrrinLintra::tTopography",
     {125, kUSBPyrrinLintraGraph, kUSBPyrrinLintraGraphWords},
     kUSBPyrrinLintraNames,
     &tLockRecords<nUSBPyrrinLintra::tTopography>::topography,
     &tLockRecords<nUSBPyrrinLintra::tTopography>::components,
     125,
     {80, kUSBPyrrinLintraComponents, kUSBPyrrinLintraGroups},
     kUSBPyrrinLintraSets,
     kUSBPyrrinLintraRoutables},
    {"nUSBPyrrin::tTopography",
     {125, kUSBPyrrinGraph, kUSBPyrrinGraphWords},
     kUSBPyrrinNames,
     &tLockRecords<nUSBPyrrin::tTopography>::topography,
     &tLockRecords<nUSBPyrrin::tTopography>::components,
     125,
     {80, kUSBPyrrinComponents, kUSBPyrrinGroups},
     kUSBPyrrinSets,
     kUSBPyrrinRoutables},
    {"nUSBQuennaLintra::tTopography",
     {117, kUSBQuennaLintraGraph, kUSBQuennaLintraGraphWords},
     kUSBQuennaLintraNames,
     &tLockRecords<nUSBQuennaLintra::tTopography>::topography,
     &tLockRecords<nUSBQuennaLintra::tTopography>::components,
     117,
     {80, kUSBQuennaLintraComponents, kUSBQuennaLintraGroups},
     kUSBQuennaLintraSets,
     kUSBQuennaLintraRoutables},
    {"nUSBQuenna::tTopography",
     {117, kUSBQuennaGraph, kUSBQuennaGraphWords},
     kUSBQuennaNames,
     &tLockRecords<nUSBQuenna::tTopography>::topography,
     &tLockRecords<nUSBQuenna::tTopography>::components,
     117,
     {80, kUSBQuennaComponents, kUSBQuennaGroups},
     kUSBQuennaSets,
     kUSBQuennaRoutables},
};

}  // namespace

const tBoardKind& boardKind(tBoardKindIndex index) { return kBoardKinds[static_cast<u32>(index)]; }

}  // namespace nACQRT100

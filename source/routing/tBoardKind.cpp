/*
 * Holds a constant description of each board kind: its terminals, the edges along which signals
 * can be routed, and the selector and value behind each edge. Pieces shared by several boards are
 * joined at compile time into a graph text and a component text per kind. Joining turns an edge's
 * group letter into an index, so 1.16 means record 16 of the second component group, and the
 * routables table has an entry for that group. The word, name, group and set tables restate facts
 * of these texts and change with them. boardKind only returns references into this static data.
 */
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

// Pieces of the route graphs. In an edge, a capital letter names the component group of a routable:
// F the board's first group where it has two, B the board's own, A analog input, O analog output,
// P the PLL, C the counter pair and L the lab station; each graph says which group index each has.
constexpr std::string_view kOrvikTerminals = "terminals PFI0-15 ClkIn pll/Reference;";
// For graphs that declare PFI8-15 through kHighPFISet or, on the Quenna boards, do without those
// lines. kOrvikTerminals must not be joined with kHighPFISet, because PFI8-15 would then be
// declared twice.
constexpr std::string_view kLowPFITerminals = "terminals PFI0-7 ClkIn pll/Reference;";
// These three terminals belong to no set, so they have no entry in the names or set-bit tables.
// They are the far ends of kLabStationEdges and go into a graph together with that piece.
constexpr std::string_view kLabStationTerminals = "terminals scope/Trigger fgen/Sync dmm/Trigger;";
// The word after "set" is the name that the names and set-bit tables repeat. The seven terminals
// that follow are counted by the 7 standing for AI in the graph words, so adding one here changes
// those tables and the vertex counts too.
constexpr std::string_view kAISet =
    "set AI ai/StartTrigger ai/ReferenceTrigger ai/PauseTrigger ai/SampleClock ai/SampleClockTimebase "
    "ai/ConvertClock ai/ConvertClockTimebase;";
constexpr std::string_view kAOSet =
    "set AO ao/StartTrigger ao/PauseTrigger ao/SampleClock ao/SampleClockTimebase;";
// Two sets of one terminal each, with set and terminal sharing a name. kAnalogPFIEdges starts at
// these terminals, so a graph that has those edges needs this piece.
constexpr std::string_view kAnalogPFISets = "set APFI0 APFI0;set APFI1 APFI1;";
// Declares the vertex that kAnalogTriggerEdges starts from and kAnalogPFIEdges ends at. Without
// this piece neither of them has its terminal in the graph.
constexpr std::string_view kAnalogTriggerSet = "set ATRIG AnalogComparisonEvent;";
constexpr std::string_view kCounterSets =
    "set CTR0 ctr0/Source ctr0/Gate ctr0/Out;set CTR1 ctr1/Source ctr1/Gate ctr1/Out;";
constexpr std::string_view kHighPFISet = "set PFI8_15 PFI8-15;";
// Besides the eight bus lines for the set table, this declares Lintra0, the source of
// kReferenceFromTriggerBus. A graph with that edge therefore needs this piece.
constexpr std::string_view kTriggerBusSet = "set TRIGBUS Lintra0-7;";

// Ten edges into one destination, using records 0 to 9 of group F: PFI7 takes record 7, which is
// 0x18000031=7. F resolves only in graphs joined with "FBAOPC", and their component text has to
// begin with a pause group.
constexpr std::string_view kPauseEdges10 = "edge PFI0-9 ai/PauseTrigger F.0;";
// Goes with kPauseGroup8. The ten edges of the longer form would reach records 8 and 9, which a
// group of eight does not have.
constexpr std::string_view kPauseEdges8 = "edge PFI0-7 ai/PauseTrigger F.0;";
// Each offset is the previous offset plus the number of edges before it: 0, 16, 32 and 48 for four
// ranges of 16, then 64 for the six gate edges, which end at record 69. PFI3 to
// ai/StartTriggerLine is thus record 3, 0x10000030=3, and PFI3 to ai/ReferenceTrigger is record
// 19, 0x08000033=3. The order of ranges in kOrvikBoardGroup must stay the same as here.
constexpr std::string_view kOrvikBoardEdges =
    "edge PFI0-15 ai/StartTriggerLine B.0;edge PFI0-15 ai/ReferenceTrigger B.16;edge PFI0-15 ao/StartTrigger "
    "B.32;"
    "edge ai/SampleClock PFI0-15 B.48;edge PFI0-5 ctr0/Gate B.64;";
// No reference-trigger edges here, so the ao/StartTrigger range already begins at record 8. The
// sample clock reaches only PFI0-6 and takes records 16 to 22, the last of the group's 23.
constexpr std::string_view kPyrrinBoardEdges =
    "edge PFI0-7 ai/StartTriggerLine B.0;edge PFI0-7 ao/StartTrigger B.8;edge ai/SampleClock PFI0-6 B.16;";
// Record 8 begins the reference-trigger range here, where the Pyrrin edges have ao/StartTrigger.
// Each edge piece therefore fits only the board group of its own name: record 8 is 0x08000033=0 in
// this one and 0x08000031=0 in the other.
constexpr std::string_view kQuennaBoardEdges =
    "edge PFI0-7 ai/StartTriggerLine B.0;edge PFI0-7 ai/ReferenceTrigger B.8;edge PFI0-7 ao/StartTrigger "
    "B.16;"
    "edge ai/SampleClock PFI0-6 B.24;";
// The second stage of many routes. PFI3 reaches ai/StartTrigger in two steps, first through a
// board edge to ai/StartTriggerLine and then through A.0. ClkIn likewise reaches ao/SampleClock
// through O.0 and O.4. Taking out the first edge would cut ai/StartTrigger off from the PFI lines
// on all boards that use this piece.
constexpr std::string_view kTimingEdges =
    "edge ai/StartTriggerLine ai/StartTrigger A.0;edge ai/SampleClockTimebase ai/SampleClock A.2;"
    "edge ai/ConvertClockTimebase ai/ConvertClock A.10;"
    "edge ClkIn ao/SampleClockTimebase O.0;edge ao/SampleClockTimebase ao/SampleClock O.4;"
    "edge ClkIn pll/Reference P.0;";
// A second way into ai/StartTrigger that bypasses ai/StartTriggerLine. Record 12 exists in the
// analog-input group of every board, with or without this edge, because kTimingGroups is shared.
constexpr std::string_view kAnalogTriggerEdges = "edge AnalogComparisonEvent ai/StartTrigger A.12;";
// Extends the analog trigger by one step: APFI0 goes to AnalogComparisonEvent by record 13 and
// from there to ai/StartTrigger by record 12. It is therefore joined only together with
// kAnalogTriggerEdges.
constexpr std::string_view kAnalogPFIEdges =
    "edge APFI0 AnalogComparisonEvent A.13;edge APFI1 AnalogComparisonEvent A.14;";
// Uses the same record, P.1, as kReferenceFromTriggerBus, so a graph takes one of the two pieces
// and never both. This one serves the boards without kTriggerBusSet.
constexpr std::string_view kReferenceFromPFI = "edge PFI0 pll/Reference P.1;";
constexpr std::string_view kReferenceFromTriggerBus = "edge Lintra0 pll/Reference P.1;";
// Sources only; there is no gate edge in this piece. In the graphs that use it ctr0/Gate is
// reached through the board's own group, at B.64. PFI3 to ctr1/Source is record 10 + 3 = 13, which
// is 0x08000016=3.
constexpr std::string_view kCounterEdges20 = "edge PFI0-9 ctr0/Source C.0;edge PFI0-9 ctr1/Source C.10;";
// Here the gates belong to the counter-pair group as well, after two ranges of eight sources:
// ctr0/Gate has records 16 to 19 and ctr1/Gate 20 to 23. PFI2 to ctr1/Gate is record 22,
// 0x18000016=2.
constexpr std::string_view kCounterEdges24 =
    "edge PFI0-7 ctr0/Source C.0;edge PFI0-7 ctr1/Source C.8;edge PFI0-3 ctr0/Gate C.16;edge PFI0-3 "
    "ctr1/Gate C.20;";
// L is the sixth letter of "BAOPCL" and becomes 5, so these edges use records 5.0 to 5.6. Only
// graphs joined with that string can take this piece, and kLabStationGroup must be the last piece
// of their component text.
constexpr std::string_view kLabStationEdges =
    "edge PFI0 scope/Trigger L.0;edge fgen/Sync PFI1 L.1;edge PFI0-4 dmm/Trigger L.2;";

// The component groups.
constexpr std::string_view kPauseGroup10 = "group 0x18000031=0-9;";
constexpr std::string_view kPauseGroup8 = "group 0x18000031=0-7;";
// Seventy records: three selectors with 16 values each, 16 selectors with the value 1, and one
// selector with six values. In the value ranges the PFI lines are alternatives of one selector. In
// the sample-clock part each line has a selector of its own, so PFI0 is 0x08000056=1 and PFI15 is
// 0x0800005B=1.
constexpr std::string_view kOrvikBoardGroup =
    "group 0x10000030=0-15 0x08000033=0-15 0x08000031=0-15 0x08000056=1 0x10000056=1 0x18000056=1 "
    "0x08000057=1 0x10000057=1 0x18000057=1 0x08000058=1 0x10000058=1 0x18000058=1 0x08000059=1 0x10000059=1 "
    "0x18000059=1 0x0800005A=1 0x1000005A=1 0x1800005A=1 0x0800005B=1 0x08000030=0-5;";
// 8 + 8 + 7 = 23 records, the second number in the Pyrrin group tables. The seven single selectors
// are the first seven of the Orvik list, for PFI0 to PFI6.
constexpr std::string_view kPyrrinBoardGroup =
    "group 0x10000030=0-7 0x08000031=0-7 0x08000056=1 0x10000056=1 0x18000056=1 0x08000057=1 0x10000057=1 "
    "0x18000057=1 0x08000058=1;";
// 8 + 8 + 8 + 7 = 31 records. The Quenna boards have no pause group before this one, so B becomes
// 0 in their graphs.
constexpr std::string_view kQuennaBoardGroup =
    "group 0x10000030=0-7 0x08000033=0-7 0x08000031=0-7 0x08000056=1 0x10000056=1 0x18000056=1 0x08000057=1 "
    "0x10000057=1 0x18000057=1 0x08000058=1;";
// Three groups in one piece, for A, O and P in that order, so it has to stand after the board's
// groups and before the counter group. They hold 15, 8 and 2 records. The edges use only some of
// them, but unused records must stay, because an edge finds its record by position. In the last
// group both records have selector 0, so the two reference sources differ only in the value, 1 or
// 2.
constexpr std::string_view kTimingGroups =
    "group 0=1 1=1 2=1 3=1 4=1 5=1 6=1 7=1 8=1 9=1 10=1 11=1 12=1 13=1 14=1;"
    "group 0=1 1=0 2=1 3=0 4=1 5=0 6=1 7=0;"
    "group 0=1 0=2;";
// Belongs with kCounterEdges20: the second range starts at record 10, where the ctr1/Source edges
// begin.
constexpr std::string_view kCounterGroup20 = "group 0x0800000A=0-9 0x08000016=0-9;";
// Belongs with kCounterEdges24: 8 + 8 + 4 + 4 records, the ranges starting at 0, 8, 16 and 20.
constexpr std::string_view kCounterGroup24 =
    "group 0x0800000A=0-7 0x08000016=0-7 0x1800000A=0-3 0x18000016=0-3;";
// Seven records for seven edges: one each for scope/Trigger and fgen/Sync, then five for
// dmm/Trigger. Those five have a selector per PFI line, so PFI4 is record 6, 0x38000029=1.
constexpr std::string_view kLabStationGroup =
    "group 0x0800000B=1 0x1000002C=1 0x18000029=1 0x20000029=1 0x28000029=1 0x30000029=1 0x38000029=1;";

// A block joined from its pieces, each group letter of an edge replaced by its index in `groups`.
struct tGraphText {
  // Room for the longest joined text. A text that outgrew it would stop compilation, since a write
  // past the array is not allowed in a constant expression.
  char chars[2048]{};
  std::size_t size = 0;
  // The view points into this object, so the object must outlive it. The texts below are
  // namespace-scope constants, which lets kBoardKinds store their views.
  constexpr std::string_view view() const { return {chars, size}; }
};

// Runs only in the compiler. Pieces are joined without a separator, so each must bring its own
// closing semicolon. Component texts pass an empty `groups`, because they contain no group
// letters.
consteval tGraphText joinGraph(std::string_view groups, std::initializer_list<std::string_view> pieces) {
  tGraphText text;
  for (const std::string_view piece : pieces) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
      char each = piece[i];
      // Only a capital between a space and a dot counts, as the B in " B.16". The capitals of
      // "AI", "PFI0" or "0x0800000A" fail one of the two tests and are copied unchanged. The
      // bounds on i keep both neighbours inside the piece, so a letter at its very start or end is
      // never replaced.
      const bool groupLetter = each >= 'A' && each <= 'Z' && i > 0 && piece[i - 1] == ' ' &&
                               i + 1 < piece.size() && piece[i + 1] == '.';
      // With "FBAOPC" the edge end C.10 becomes 5.10, with "BAOPC" it becomes 4.10. Every letter
      // used must occur in `groups`: find would otherwise return npos, and the sum would wrap
      // round to the character '/' without a compile error. One digit is written, so at most ten
      // groups can be named.
      if (groupLetter) each = static_cast<char>('0' + groups.find(each));
      text.chars[text.size++] = each;
    }
  }
  return text;
}

// The line vertices bring the graph to the vertex count in kBoardKinds: 18 plain terminals, 7 + 4
// + 3 + 3 in sets, ai/StartTriggerLine and 157 lines make 193. A terminal added here changes that
// number, which the table entry holds twice.
constexpr tGraphText kNoLintraOrvik37PinGraph = joinGraph(
    "FBAOPC", {kOrvikTerminals, kAISet, kAOSet, kCounterSets, "terminals ai/StartTriggerLine line1-157;",
               kPauseEdges10, kOrvikBoardEdges, kTimingEdges, kReferenceFromPFI, kCounterEdges20});
// The order of pieces must give the groups in the order of the letters "FBAOPC", with
// kTimingGroups supplying A, O and P.
constexpr tGraphText kNoLintraOrvik37PinComponents =
    joinGraph("", {kPauseGroup10, kOrvikBoardGroup, kTimingGroups, kCounterGroup20});
// No pause edges, so the string has no F and the board's own group is index 0. The vertices add up
// to 18 + 20 + 1 + 143 = 182.
constexpr tGraphText kNoLintraOrvikGraph =
    joinGraph("BAOPC", {kOrvikTerminals, kAISet, kAOSet, kAnalogPFISets, kAnalogTriggerSet, kCounterSets,
                        "terminals ai/StartTriggerLine line1-143;", kOrvikBoardEdges, kTimingEdges,
                        kAnalogTriggerEdges, kAnalogPFIEdges, kReferenceFromPFI, kCounterEdges20});
constexpr tGraphText kNoLintraOrvikComponents =
    joinGraph("", {kOrvikBoardGroup, kTimingGroups, kCounterGroup20});
// Joined from the same pieces as kLintraOrvik37PinGraph. The two kinds differ in their word and
// name tables, which have 13 entries here and 10 there, and in their set bits.
constexpr tGraphText kPXIOrvik37PinGraph =
    joinGraph("FBAOPC", {kOrvikTerminals, kAISet, kAOSet, kAnalogTriggerSet, kCounterSets, kTriggerBusSet,
                         "terminals ai/StartTriggerLine line1-145;", kPauseEdges10, kOrvikBoardEdges,
                         kTimingEdges, kAnalogTriggerEdges, kReferenceFromTriggerBus, kCounterEdges20});
constexpr tGraphText kPXIOrvik37PinComponents =
    joinGraph("", {kPauseGroup10, kOrvikBoardGroup, kTimingGroups, kCounterGroup20});
// PFI8-15 are plain terminals here, while kLintraOrvikGraph has them as a set. Both ways declare
// 16 PFI lines, so both graphs come to 182 vertices with 135 lines.
constexpr tGraphText kPXIOrvikGraph = joinGraph(
    "BAOPC", {kOrvikTerminals, kAISet, kAOSet, kAnalogPFISets, kAnalogTriggerSet, kCounterSets,
              kTriggerBusSet, "terminals ai/StartTriggerLine line1-135;", kOrvikBoardEdges, kTimingEdges,
              kAnalogTriggerEdges, kAnalogPFIEdges, kReferenceFromTriggerBus, kCounterEdges20});
constexpr tGraphText kPXIOrvikComponents = joinGraph("", {kOrvikBoardGroup, kTimingGroups, kCounterGroup20});
constexpr tGraphText kLintraOrvik37PinGraph =
    joinGraph("FBAOPC", {kOrvikTerminals, kAISet, kAOSet, kAnalogTriggerSet, kCounterSets, kTriggerBusSet,
                         "terminals ai/StartTriggerLine line1-145;", kPauseEdges10, kOrvikBoardEdges,
                         kTimingEdges, kAnalogTriggerEdges, kReferenceFromTriggerBus, kCounterEdges20});
constexpr tGraphText kLintraOrvik37PinComponents =
    joinGraph("", {kPauseGroup10, kOrvikBoardGroup, kTimingGroups, kCounterGroup20});
constexpr tGraphText kLintraOrvikGraph = joinGraph(
    "BAOPC", {kLowPFITerminals, kAISet, kAOSet, kAnalogPFISets, kAnalogTriggerSet, kCounterSets, kHighPFISet,
              kTriggerBusSet, "terminals ai/StartTriggerLine line1-135;", kOrvikBoardEdges, kTimingEdges,
              kAnalogTriggerEdges, kAnalogPFIEdges, kReferenceFromTriggerBus, kCounterEdges20});
constexpr tGraphText kLintraOrvikComponents =
    joinGraph("", {kOrvikBoardGroup, kTimingGroups, kCounterGroup20});
// Takes the Orvik board edges, and with them kOrvikBoardGroup. The lab station's letter is last,
// so its edges leave the indices of the other groups as they are on the boards joined with
// "BAOPC".
constexpr tGraphText kSaldor2LintraGraph =
    joinGraph("BAOPCL", {kLowPFITerminals, kLabStationTerminals, kAISet, kAOSet, kAnalogTriggerSet,
                         kCounterSets, kHighPFISet, kTriggerBusSet,
                         "terminals ai/StartTriggerLine line1-152;", kOrvikBoardEdges, kTimingEdges,
                         kAnalogTriggerEdges, kReferenceFromTriggerBus, kCounterEdges20, kLabStationEdges});
constexpr tGraphText kSaldor2LintraComponents =
    joinGraph("", {kOrvikBoardGroup, kTimingGroups, kCounterGroup20, kLabStationGroup});
// Has eight more line vertices than the Lintra form, 160 against 152, in place of the eight
// terminals of the trigger bus. Both graphs therefore have 200 vertices.
constexpr tGraphText kSaldor2Graph = joinGraph(
    "BAOPCL", {kLowPFITerminals, kLabStationTerminals, kAISet, kAOSet, kAnalogTriggerSet, kCounterSets,
               kHighPFISet, "terminals ai/StartTriggerLine line1-160;", kOrvikBoardEdges, kTimingEdges,
               kAnalogTriggerEdges, kReferenceFromPFI, kCounterEdges20, kLabStationEdges});
constexpr tGraphText kSaldor2Components =
    joinGraph("", {kOrvikBoardGroup, kTimingGroups, kCounterGroup20, kLabStationGroup});
// PFI8-15 are declared as a set, though no edge here touches them. They still count: 10 + 33 + 1 +
// 81 = 125 vertices.
constexpr tGraphText kUSBPyrrinLintraGraph =
    joinGraph("FBAOPC", {kLowPFITerminals, kAISet, kAOSet, kCounterSets, kHighPFISet, kTriggerBusSet,
                         "terminals ai/StartTriggerLine line1-81;", kPauseEdges8, kPyrrinBoardEdges,
                         kTimingEdges, kReferenceFromTriggerBus, kCounterEdges24});
constexpr tGraphText kUSBPyrrinLintraComponents =
    joinGraph("", {kPauseGroup8, kPyrrinBoardGroup, kTimingGroups, kCounterGroup24});
constexpr tGraphText kUSBPyrrinGraph =
    joinGraph("FBAOPC", {kLowPFITerminals, kAISet, kAOSet, kCounterSets, kHighPFISet,
                         "terminals ai/StartTriggerLine line1-89;", kPauseEdges8, kPyrrinBoardEdges,
                         kTimingEdges, kReferenceFromPFI, kCounterEdges24});
constexpr tGraphText kUSBPyrrinComponents =
    joinGraph("", {kPauseGroup8, kPyrrinBoardGroup, kTimingGroups, kCounterGroup24});
// Without kHighPFISet the graph knows only PFI0-7, so no edge piece joined here may name a higher
// line. The Quenna board edges and kCounterEdges24 keep to that.
constexpr tGraphText kUSBQuennaLintraGraph =
    joinGraph("BAOPC", {kLowPFITerminals, kAISet, kAOSet, kCounterSets, kTriggerBusSet,
                        "terminals ai/StartTriggerLine line1-81;", kQuennaBoardEdges, kTimingEdges,
                        kReferenceFromTriggerBus, kCounterEdges24});
constexpr tGraphText kUSBQuennaLintraComponents =
    joinGraph("", {kQuennaBoardGroup, kTimingGroups, kCounterGroup24});
constexpr tGraphText kUSBQuennaGraph = joinGraph(
    "BAOPC", {kLowPFITerminals, kAISet, kAOSet, kCounterSets, "terminals ai/StartTriggerLine line1-89;",
              kQuennaBoardEdges, kTimingEdges, kReferenceFromPFI, kCounterEdges24});
constexpr tGraphText kUSBQuennaComponents =
    joinGraph("", {kQuennaBoardGroup, kTimingGroups, kCounterGroup24});
// Nine terminals and no edges, so there is no group letter to replace and no component text to go
// with it.
constexpr tGraphText kSaldor2ChipGraph = joinGraph("", {kHighPFISet, "terminals scope/Trigger;"});

// Sizes of the terminal sets, parallel to the names table below: AI has 7 terminals, AO 4 and each
// counter 3. The zeros belong to the placeholder names. These tables have 7 entries on the kinds
// without a trigger bus, 10 on the Lintra kinds, 13 on the PXI kinds and 3 for the chip.
constexpr u32 kNoLintraOrvik37PinGraphWords[] = {7, 4, 3, 3, 0, 0, 0};
// Real set names come first, in the order of the graph text, and placeholders fill the rest.
// Position matters: entry i names the set whose size is entry i of the words.
constexpr const char* kNoLintraOrvik37PinNames[] = {"AI",
                                                    "AO",
                                                    "CTR0",
                                                    "CTR1",
                                                    "RTGRFThisIsNotATerminalSet",
                                                    "RTGRFThisIsNotATerminalSet",
                                                    "RTGRFThisIsNotATerminalSet"};
// Records per component group, in the order of the component text: pause 10, board 70, analog
// input 15, analog output 8, PLL 2, counters 20. Their sum, 125, is the record count in
// kBoardKinds.
constexpr u32 kNoLintraOrvik37PinGroups[] = {10, 70, 15, 8, 2, 20};
// A set's bit is 1 shifted by its position in the names table: CTR0 is entry 2 and has 0x4. The
// bits hold for one kind only, since CTR0 is 0x8 or 0x20 on others, so a mask must not be carried
// from one kind to another.
constexpr tTerminalSetBit kNoLintraOrvik37PinSets[] = {
    {"AI", 0x1}, {"AO", 0x2}, {"CTR0", 0x4}, {"CTR1", 0x8}};
// One entry per component group. The first two groups both belong to the board's own routable, 1;
// 3 to 6 are analog input, analog output, PLL and counter pair.
constexpr u8 kNoLintraOrvik37PinRoutables[] = {1, 1, 3, 4, 5, 6};
constexpr u32 kNoLintraOrvikGraphWords[] = {7, 4, 1, 1, 1, 3, 3};
constexpr const char* kNoLintraOrvikNames[] = {"AI", "AO", "APFI0", "APFI1", "ATRIG", "CTR0", "CTR1"};
constexpr u32 kNoLintraOrvikGroups[] = {70, 15, 8, 2, 20};
constexpr tTerminalSetBit kNoLintraOrvikSets[] = {{"AI", 0x1},    {"AO", 0x2},      {"APFI0", 0x4},
                                                  {"APFI1", 0x8}, {"ATRIG", 0x10},  {"CTR0", 0x20},
                                                  {"CTR1", 0x40}, {"PFI8_15", 0x80}};
constexpr u8 kNoLintraOrvikRoutables[] = {1, 3, 4, 5, 6};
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
constexpr u32 kPXIOrvik37PinGroups[] = {10, 70, 15, 8, 2, 20};
// RTGRFSTARTRIG is not in the names table and its bit does not follow from a position there. The
// set-bit tables of the PXI kinds are the ones that have it, so they cannot be derived from the
// names alone.
constexpr tTerminalSetBit kPXIOrvik37PinSets[] = {{"AI", 0x1},
                                                  {"AO", 0x2},
                                                  {"ATRIG", 0x4},
                                                  {"CTR0", 0x8},
                                                  {"CTR1", 0x10},
                                                  {"TRIGBUS", 0x20},
                                                  {"RTGRFSTARTRIG", 0x40000000}};
constexpr u8 kPXIOrvik37PinRoutables[] = {1, 1, 3, 4, 5, 6};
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
constexpr u32 kPXIOrvikGroups[] = {70, 15, 8, 2, 20};
constexpr tTerminalSetBit kPXIOrvikSets[] = {
    {"AI", 0x1},    {"AO", 0x2},       {"APFI0", 0x4},
    {"APFI1", 0x8}, {"ATRIG", 0x10},   {"CTR0", 0x20},
    {"CTR1", 0x40}, {"TRIGBUS", 0x80}, {"RTGRFSTARTRIG", 0x40000000}};
constexpr u8 kPXIOrvikRoutables[] = {1, 3, 4, 5, 6};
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
constexpr u32 kLintraOrvik37PinGroups[] = {10, 70, 15, 8, 2, 20};
constexpr tTerminalSetBit kLintraOrvik37PinSets[] = {{"AI", 0x1},   {"AO", 0x2},    {"ATRIG", 0x4},
                                                     {"CTR0", 0x8}, {"CTR1", 0x10}, {"TRIGBUS", 0x20}};
constexpr u8 kLintraOrvik37PinRoutables[] = {1, 1, 3, 4, 5, 6};
// Two eights, for PFI8_15 and TRIGBUS, because this graph has the upper PFI lines as a set. Only
// one zero is then needed to reach the ten entries.
constexpr u32 kLintraOrvikGraphWords[] = {7, 4, 1, 1, 1, 3, 3, 8, 8, 0};
constexpr const char* kLintraOrvikNames[] = {
    "AI",   "AO",   "APFI0",   "APFI1",   "ATRIG",
    "CTR0", "CTR1", "PFI8_15", "TRIGBUS", "RTGRFThisIsNotATerminalSet"};
constexpr u32 kLintraOrvikGroups[] = {70, 15, 8, 2, 20};
constexpr tTerminalSetBit kLintraOrvikSets[] = {{"AI", 0x1},    {"AO", 0x2},       {"APFI0", 0x4},
                                                {"APFI1", 0x8}, {"ATRIG", 0x10},   {"CTR0", 0x20},
                                                {"CTR1", 0x40}, {"PFI8_15", 0x80}, {"TRIGBUS", 0x100}};
constexpr u8 kLintraOrvikRoutables[] = {1, 3, 4, 5, 6};
constexpr u32 kSaldor2ChipGraphWords[] = {8, 0, 0};
constexpr const char* kSaldor2ChipNames[] = {"PFI8_15", "RTGRFThisIsNotATerminalSet",
                                             "RTGRFThisIsNotATerminalSet"};
constexpr u32 kSaldor2LintraGraphWords[] = {7, 4, 1, 3, 3, 8, 8, 0, 0, 0};
constexpr const char* kSaldor2LintraNames[] = {"AI",
                                               "AO",
                                               "ATRIG",
                                               "CTR0",
                                               "CTR1",
                                               "PFI8_15",
                                               "TRIGBUS",
                                               "RTGRFThisIsNotATerminalSet",
                                               "RTGRFThisIsNotATerminalSet",
                                               "RTGRFThisIsNotATerminalSet"};
constexpr u32 kSaldor2LintraGroups[] = {70, 15, 8, 2, 20, 7};
constexpr tTerminalSetBit kSaldor2LintraSets[] = {{"AI", 0x1},      {"AO", 0x2},    {"ATRIG", 0x4},
                                                  {"CTR0", 0x8},    {"CTR1", 0x10}, {"PFI8_15", 0x20},
                                                  {"TRIGBUS", 0x40}};
// The lab station's routable, 2, comes last because its group does. The numbers follow the groups
// and need not ascend.
constexpr u8 kSaldor2LintraRoutables[] = {1, 3, 4, 5, 6, 2};
constexpr u32 kSaldor2GraphWords[] = {7, 4, 1, 3, 3, 8, 0};
constexpr const char* kSaldor2Names[] = {
    "AI", "AO", "ATRIG", "CTR0", "CTR1", "PFI8_15", "RTGRFThisIsNotATerminalSet"};
constexpr u32 kSaldor2Groups[] = {70, 15, 8, 2, 20, 7};
constexpr tTerminalSetBit kSaldor2Sets[] = {{"AI", 0x1},   {"AO", 0x2},    {"ATRIG", 0x4},
                                            {"CTR0", 0x8}, {"CTR1", 0x10}, {"PFI8_15", 0x20}};
constexpr u8 kSaldor2Routables[] = {1, 3, 4, 5, 6, 2};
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
constexpr u32 kUSBPyrrinLintraGroups[] = {8, 23, 15, 8, 2, 24};
constexpr tTerminalSetBit kUSBPyrrinLintraSets[] = {{"AI", 0x1},   {"AO", 0x2},       {"CTR0", 0x4},
                                                    {"CTR1", 0x8}, {"PFI8_15", 0x10}, {"TRIGBUS", 0x20}};
// The pause group and the board group again share routable 1, as on the 37-pin boards. The Quenna
// tables have one group fewer and name it once.
constexpr u8 kUSBPyrrinLintraRoutables[] = {1, 1, 3, 4, 5, 6};
constexpr u32 kUSBPyrrinGraphWords[] = {7, 4, 3, 3, 8, 0, 0};
constexpr const char* kUSBPyrrinNames[] = {
    "AI", "AO", "CTR0", "CTR1", "PFI8_15", "RTGRFThisIsNotATerminalSet", "RTGRFThisIsNotATerminalSet"};
constexpr u32 kUSBPyrrinGroups[] = {8, 23, 15, 8, 2, 24};
constexpr tTerminalSetBit kUSBPyrrinSets[] = {
    {"AI", 0x1}, {"AO", 0x2}, {"CTR0", 0x4}, {"CTR1", 0x8}, {"PFI8_15", 0x10}};
constexpr u8 kUSBPyrrinRoutables[] = {1, 1, 3, 4, 5, 6};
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
constexpr u32 kUSBQuennaLintraGroups[] = {31, 15, 8, 2, 24};
constexpr tTerminalSetBit kUSBQuennaLintraSets[] = {
    {"AI", 0x1}, {"AO", 0x2}, {"CTR0", 0x4}, {"CTR1", 0x8}, {"TRIGBUS", 0x10}};
constexpr u8 kUSBQuennaLintraRoutables[] = {1, 3, 4, 5, 6};
constexpr u32 kUSBQuennaGraphWords[] = {7, 4, 3, 3, 0, 0, 0};
constexpr const char* kUSBQuennaNames[] = {"AI",
                                           "AO",
                                           "CTR0",
                                           "CTR1",
                                           "RTGRFThisIsNotATerminalSet",
                                           "RTGRFThisIsNotATerminalSet",
                                           "RTGRFThisIsNotATerminalSet"};
constexpr u32 kUSBQuennaGroups[] = {31, 15, 8, 2, 24};
constexpr tTerminalSetBit kUSBQuennaSets[] = {{"AI", 0x1}, {"AO", 0x2}, {"CTR0", 0x4}, {"CTR1", 0x8}};
constexpr u8 kUSBQuennaRoutables[] = {1, 3, 4, 5, 6};

// The position of an entry is its tBoardKindIndex, so the order must follow that enumeration. Too
// many entries fail to compile, but a missing one would only leave an empty entry at the end. The
// vertex count stands twice in an entry, except for nsaldor2chip: its graph has 9 vertices, the
// second count is 0, and its component, set and routable tables are empty, so code walking the
// kinds must accept empty tables.
constexpr tBoardKind kBoardKinds[kBoardKindCount] = {
    {"nNoLintraOrvik37Pin::tTopography",
     {193, kNoLintraOrvik37PinGraph.view(), kNoLintraOrvik37PinGraphWords},
     kNoLintraOrvik37PinNames,
     &tLockRecords<nNoLintraOrvik37Pin::tTopography>::topography,
     &tLockRecords<nNoLintraOrvik37Pin::tTopography>::components,
     193,
     {125, kNoLintraOrvik37PinComponents.view(), kNoLintraOrvik37PinGroups},
     kNoLintraOrvik37PinSets,
     kNoLintraOrvik37PinRoutables},
    {"nNoLintraOrvik::tTopography",
     {182, kNoLintraOrvikGraph.view(), kNoLintraOrvikGraphWords},
     kNoLintraOrvikNames,
     &tLockRecords<nNoLintraOrvik::tTopography>::topography,
     &tLockRecords<nNoLintraOrvik::tTopography>::components,
     182,
     {115, kNoLintraOrvikComponents.view(), kNoLintraOrvikGroups},
     kNoLintraOrvikSets,
     kNoLintraOrvikRoutables},
    {"nPXIOrvik37Pin::tTopography",
     {190, kPXIOrvik37PinGraph.view(), kPXIOrvik37PinGraphWords},
     kPXIOrvik37PinNames,
     &tLockRecords<nPXIOrvik37Pin::tTopography>::topography,
     &tLockRecords<nPXIOrvik37Pin::tTopography>::components,
     190,
     {125, kPXIOrvik37PinComponents.view(), kPXIOrvik37PinGroups},
     kPXIOrvik37PinSets,
     kPXIOrvik37PinRoutables},
    {"nPXIOrvik::tTopography",
     {182, kPXIOrvikGraph.view(), kPXIOrvikGraphWords},
     kPXIOrvikNames,
     &tLockRecords<nPXIOrvik::tTopography>::topography,
     &tLockRecords<nPXIOrvik::tTopography>::components,
     182,
     {115, kPXIOrvikComponents.view(), kPXIOrvikGroups},
     kPXIOrvikSets,
     kPXIOrvikRoutables},
    {"nLintraOrvik37Pin::tTopography",
     {190, kLintraOrvik37PinGraph.view(), kLintraOrvik37PinGraphWords},
     kLintraOrvik37PinNames,
     &tLockRecords<nLintraOrvik37Pin::tTopography>::topography,
     &tLockRecords<nLintraOrvik37Pin::tTopography>::components,
     190,
     {125, kLintraOrvik37PinComponents.view(), kLintraOrvik37PinGroups},
     kLintraOrvik37PinSets,
     kLintraOrvik37PinRoutables},
    {"nLintraOrvik::tTopography",
     {182, kLintraOrvikGraph.view(), kLintraOrvikGraphWords},
     kLintraOrvikNames,
     &tLockRecords<nLintraOrvik::tTopography>::topography,
     &tLockRecords<nLintraOrvik::tTopography>::components,
     182,
     {115, kLintraOrvikComponents.view(), kLintraOrvikGroups},
     kLintraOrvikSets,
     kLintraOrvikRoutables},
    {"nsaldor2chip::tTopography",
     {9, kSaldor2ChipGraph.view(), kSaldor2ChipGraphWords},
     kSaldor2ChipNames,
     &tLockRecords<nsaldor2chip::tTopography>::topography,
     &tLockRecords<nsaldor2chip::tTopography>::components,
     0,
     {},
     {},
     {}},
    {"nsaldor2Lintra::tTopography",
     {200, kSaldor2LintraGraph.view(), kSaldor2LintraGraphWords},
     kSaldor2LintraNames,
     &tLockRecords<nsaldor2Lintra::tTopography>::topography,
     &tLockRecords<nsaldor2Lintra::tTopography>::components,
     200,
     {122, kSaldor2LintraComponents.view(), kSaldor2LintraGroups},
     kSaldor2LintraSets,
     kSaldor2LintraRoutables},
    {"nsaldor2::tTopography",
     {200, kSaldor2Graph.view(), kSaldor2GraphWords},
     kSaldor2Names,
     &tLockRecords<nsaldor2::tTopography>::topography,
     &tLockRecords<nsaldor2::tTopography>::components,
     200,
     {122, kSaldor2Components.view(), kSaldor2Groups},
     kSaldor2Sets,
     kSaldor2Routables},
    {"nUSBPyrrinLintra::tTopography",
     {125, kUSBPyrrinLintraGraph.view(), kUSBPyrrinLintraGraphWords},
     kUSBPyrrinLintraNames,
     &tLockRecords<nUSBPyrrinLintra::tTopography>::topography,
     &tLockRecords<nUSBPyrrinLintra::tTopography>::components,
     125,
     {80, kUSBPyrrinLintraComponents.view(), kUSBPyrrinLintraGroups},
     kUSBPyrrinLintraSets,
     kUSBPyrrinLintraRoutables},
    {"nUSBPyrrin::tTopography",
     {125, kUSBPyrrinGraph.view(), kUSBPyrrinGraphWords},
     kUSBPyrrinNames,
     &tLockRecords<nUSBPyrrin::tTopography>::topography,
     &tLockRecords<nUSBPyrrin::tTopography>::components,
     125,
     {80, kUSBPyrrinComponents.view(), kUSBPyrrinGroups},
     kUSBPyrrinSets,
     kUSBPyrrinRoutables},
    {"nUSBQuennaLintra::tTopography",
     {117, kUSBQuennaLintraGraph.view(), kUSBQuennaLintraGraphWords},
     kUSBQuennaLintraNames,
     &tLockRecords<nUSBQuennaLintra::tTopography>::topography,
     &tLockRecords<nUSBQuennaLintra::tTopography>::components,
     117,
     {80, kUSBQuennaLintraComponents.view(), kUSBQuennaLintraGroups},
     kUSBQuennaLintraSets,
     kUSBQuennaLintraRoutables},
    {"nUSBQuenna::tTopography",
     {117, kUSBQuennaGraph.view(), kUSBQuennaGraphWords},
     kUSBQuennaNames,
     &tLockRecords<nUSBQuenna::tTopography>::topography,
     &tLockRecords<nUSBQuenna::tTopography>::components,
     117,
     {80, kUSBQuennaComponents.view(), kUSBQuennaGroups},
     kUSBQuennaSets,
     kUSBQuennaRoutables},
};

}  // namespace

// The index is not checked, so it must be below kBoardKindCount. The reference stays valid for the
// whole run of the program, and the entry is constant, so callers may keep it and read it from
// several threads.
const tBoardKind& boardKind(tBoardKindIndex index) { return kBoardKinds[static_cast<u32>(index)]; }

}  // namespace nACQRT100

#include "platform/rtgrf/tDecompressor.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/memory.h"

namespace nRTGRF230 {
namespace {

using nRTGRF210::tRouteEdge;
using nRTGRF210::tVertex;

struct tComponentWorkspace : nKOSVA::tAllocated {
  nKOSVA::tVector<tComponentConfigurationNode> records;
};

// Splits text at a separator, skipping empty pieces.
class tSplitter {
 public:
  tSplitter(std::string_view text, std::string_view separators) : text_(text), separators_(separators) {}
  std::optional<std::string_view> next() {
    const std::size_t start = text_.find_first_not_of(separators_);
    if (start == std::string_view::npos) return std::nullopt;
    text_.remove_prefix(start);
    const std::size_t end = std::min(text_.find_first_of(separators_), text_.size());
    const std::string_view piece = text_.substr(0, end);
    text_.remove_prefix(end);
    return piece;
  }

 private:
  std::string_view text_;
  std::string_view separators_;
};

constexpr std::string_view kBlanks = " \t\r\n";

std::optional<u32> number(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x")) {
    text.remove_prefix(2);
    base = 16;
  }
  u32 value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A word "PREFIXa-b" as its prefix and bounds; a word without a range has equal bounds.
struct tRange {
  std::string_view prefix;
  u32 first = 0;
  u32 last = 0;
  bool isRange = false;
  u32 count() const { return last - first + 1; }
};

std::optional<tRange> rangeOf(std::string_view word) {
  const std::size_t dash = word.rfind('-');
  if (dash == std::string_view::npos) return tRange{word, 0, 0, false};
  const std::optional<u32> last = number(word.substr(dash + 1));
  std::string_view head = word.substr(0, dash);
  const std::size_t digits = head.find_last_not_of("0123456789") + 1;
  const std::optional<u32> first = number(head.substr(digits));
  if (!last || !first || *last < *first) return std::nullopt;
  return tRange{head.substr(0, digits), *first, *last, true};
}

// The k-th name of a range: its prefix and number, or the word itself.
bool nameOf(const tRange& range, u32 k, nKOSVA::tString& name) {
  if (!range.isRange) return name.set(range.prefix);
  char text[96];
  if (range.prefix.size() > 80) return false;
  const std::size_t length = range.prefix.copy(text, range.prefix.size());
  const auto end = std::to_chars(text + length, text + sizeof(text), range.first + k).ptr;
  return name.set({text, static_cast<std::size_t>(end - text)});
}

// What went wrong while reading a block.
enum class tFault { kNone, kBadBlock, kNoStorage };

class tTopographyReader {
 public:
  tTopographyReader(tTopographyInformation& into, const char* const* names, u32 entries)
      : into_(into), names_(names), entries_(entries) {}

  tFault read(std::string_view block) {
    tSplitter statements(block, ";");
    while (const std::optional<std::string_view> statement = statements.next()) {
      tSplitter words(*statement, kBlanks);
      const std::optional<std::string_view> verb = words.next();
      if (!verb) continue;
      tFault fault = tFault::kBadBlock;
      if (*verb == "terminals") fault = vertices(words, nRTGRF210::kNoTerminalSet);
      if (*verb == "set") fault = set(words);
      if (*verb == "edge") fault = edge(words);
      if (fault != tFault::kNone) return fault;
    }
    return tFault::kNone;
  }

 private:
  tFault set(tSplitter& words) {
    const std::optional<std::string_view> name = words.next();
    if (!name) return tFault::kBadBlock;
    for (u32 entry = 0; entry < entries_; ++entry)
      if (names_[entry] != nullptr && *name == names_[entry]) return vertices(words, entry);
    return tFault::kBadBlock;
  }

  tFault vertices(tSplitter& words, u32 terminalSet) {
    while (const std::optional<std::string_view> word = words.next()) {
      const std::optional<tRange> range = rangeOf(*word);
      if (!range) return tFault::kBadBlock;
      for (u32 k = 0; k < range->count(); ++k) {
        tVertex vertex;
        vertex.terminalSet = terminalSet;
        if (!nameOf(*range, k, vertex.name)) return tFault::kNoStorage;
        if (into_.find(vertex.name.view()) != into_.vertices.size()) return tFault::kBadBlock;
        if (!into_.vertices.pushBack(std::move(vertex))) return tFault::kNoStorage;
      }
    }
    return tFault::kNone;
  }

  tFault edge(tSplitter& words) {
    const std::optional<std::string_view> fromWord = words.next();
    const std::optional<std::string_view> toWord = words.next();
    const std::optional<std::string_view> recordWord = words.next();
    if (!recordWord || words.next()) return tFault::kBadBlock;
    const std::optional<tRange> from = rangeOf(*fromWord);
    const std::optional<tRange> to = rangeOf(*toWord);
    const std::size_t dot = recordWord->find('.');
    if (!from || !to || dot == std::string_view::npos) return tFault::kBadBlock;
    const std::optional<u32> group = number(recordWord->substr(0, dot));
    const std::optional<u32> record = number(recordWord->substr(dot + 1));
    const u32 count = std::max(from->count(), to->count());
    if (!group || !record || (from->count() != count && from->count() != 1) ||
        (to->count() != count && to->count() != 1))
      return tFault::kBadBlock;
    for (u32 k = 0; k < count; ++k) {
      nKOSVA::tString fromName;
      nKOSVA::tString toName;
      if (!nameOf(*from, from->count() == 1 ? 0 : k, fromName) ||
          !nameOf(*to, to->count() == 1 ? 0 : k, toName))
        return tFault::kNoStorage;
      const tRouteEdge each{into_.find(fromName.view()), into_.find(toName.view()), *group, *record + k};
      if (each.from == into_.vertices.size() || each.to == into_.vertices.size()) return tFault::kBadBlock;
      if (!into_.edges.pushBack(each)) return tFault::kNoStorage;
    }
    return tFault::kNone;
  }

  tTopographyInformation& into_;
  const char* const* names_;
  u32 entries_;
};

// The counts a block must match: its total and one count per entry of its table.
bool matches(u32 total, u32 sizeWord, std::span<const u32> counted, const u32* words) {
  if (total != sizeWord) return false;
  for (std::size_t i = 0; i < counted.size(); ++i)
    if (counted[i] != words[i]) return false;
  return true;
}

i32 codeOf(tFault fault) {
  return fault == tFault::kNoStorage ? nERTRC100::kStatusAllocationFailed : nERTRC100::kStatusInvalidRequest;
}

std::string_view textOf(const u8* block, u32 blockBytes) {
  return {reinterpret_cast<const char*>(block), blockBytes};
}

tFault readComponents(std::string_view block, nKOSVA::tVector<tComponentConfigurationNode>& records,
                      nKOSVA::tVector<u32>& groups) {
  tSplitter statements(block, ";");
  while (const std::optional<std::string_view> statement = statements.next()) {
    tSplitter words(*statement, kBlanks);
    const std::optional<std::string_view> verb = words.next();
    if (!verb) continue;
    if (*verb != "group") return tFault::kBadBlock;
    u32 size = 0;
    while (const std::optional<std::string_view> word = words.next()) {
      const std::size_t equals = word->find('=');
      if (equals == std::string_view::npos) return tFault::kBadBlock;
      const std::optional<u32> selector = number(word->substr(0, equals));
      const std::optional<tRange> values = rangeOf(word->substr(equals + 1));
      const std::optional<u32> single = values && !values->isRange ? number(values->prefix) : std::nullopt;
      if (!selector || !values || (!values->isRange && !single) ||
          (values->isRange && !values->prefix.empty()))
        return tFault::kBadBlock;
      const u32 first = values->isRange ? values->first : *single;
      for (u32 k = 0; k < values->count(); ++k) {
        tComponentConfigurationNode record;
        record.selector = *selector;
        record.value = first + k;
        if (!records.pushBack(record)) return tFault::kNoStorage;
      }
      size += values->count();
    }
    if (!groups.pushBack(size)) return tFault::kNoStorage;
  }
  return tFault::kNone;
}

void raise(i32& status, i32 code) {
  if (status >= 0) status = code;
}

}  // namespace

const tTopographyInformation* tDecompressor::decompressTopography(u32 version, u32 sizeWord, const u8* block,
                                                                  u32 blockBytes, const u32* words,
                                                                  u32 entries, const char* const* names,
                                                                  void*& workspace, i32& status) {
  if (status < 0) return nullptr;
  if (version != kGeneratorVersion) return raise(status, nERTRC100::kStatusInvalidRequest), nullptr;
  auto* information = new (std::nothrow) tTopographyInformation;
  if (information == nullptr) return raise(status, nERTRC100::kStatusAllocationFailed), nullptr;
  tFault fault = tTopographyReader(*information, names, entries).read(textOf(block, blockBytes));
  nKOSVA::tVector<u32> counted;
  if (fault == tFault::kNone && !counted.resize(entries, 0)) fault = tFault::kNoStorage;
  if (fault == tFault::kNone) {
    for (const tVertex& each : information->vertices)
      if (each.terminalSet != nRTGRF210::kNoTerminalSet) ++counted[each.terminalSet];
    if (!matches(static_cast<u32>(information->vertices.size()), sizeWord, counted.span(), words))
      fault = tFault::kBadBlock;
  }
  if (fault != tFault::kNone) {
    delete information;
    return raise(status, codeOf(fault)), nullptr;
  }
  workspace = information;
  return information;
}

tComponentConfigurationNode* tDecompressor::decompressComponents(u32 version, u32 sizeWord, const u8* block,
                                                                 u32 blockBytes, const u32* words, u32 count,
                                                                 void*& workspace,
                                                                 nERTRC100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (version != kGeneratorVersion) return status.raise(nERTRC100::kStatusInvalidRequest), nullptr;
  auto* decompressed = new (std::nothrow) tComponentWorkspace;
  if (decompressed == nullptr) return status.raise(nERTRC100::kStatusAllocationFailed), nullptr;
  nKOSVA::tVector<u32> groups;
  tFault fault = readComponents(textOf(block, blockBytes), decompressed->records, groups);
  if (fault == tFault::kNone &&
      (groups.size() != count ||
       !matches(static_cast<u32>(decompressed->records.size()), sizeWord, groups.span(), words)))
    fault = tFault::kBadBlock;
  if (fault != tFault::kNone) {
    delete decompressed;
    return status.raise(codeOf(fault)), nullptr;
  }
  workspace = decompressed;
  return decompressed->records.data();
}

void tDecompressor::cleanupTopographyDecompression(const tTopographyInformation*& information, void*& buffer,
                                                   i32&) {
  information = nullptr;
  delete static_cast<tTopographyInformation*>(std::exchange(buffer, nullptr));
}

void tDecompressor::cleanupComponentDecompression(tComponentConfigurationNode*& nodes, void*& buffer,
                                                  nERTRC100::tStatus2&) {
  nodes = nullptr;
  delete static_cast<tComponentWorkspace*>(std::exchange(buffer, nullptr));
}

}  // namespace nRTGRF230

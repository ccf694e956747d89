#include "platform/rtgrf/tPoolOfRoutingPools.h"

#include <algorithm>

#include "platform/ertrc/statusCodes.h"

namespace nRTGRF210 {

tPoolOfRoutingPools* tPoolOfRoutingPools::instance(tStatus2& status) {
  if (status.isFatal()) return nullptr;
  static tPoolOfRoutingPools pool;
  return &pool;
}

std::size_t tPoolOfRoutingPools::find(const nOBMOD100::tGUID& device, std::string_view terminal) const {
  std::size_t index = 0;
  for (; index < reservations_.size(); ++index) {
    const tReservation& each = reservations_[index];
    if (each.device == device && each.terminal == terminal) break;
  }
  return index;
}

std::size_t tPoolOfRoutingPools::findMark(const nOBMOD100::tGUID& device, std::string_view terminal) const {
  std::size_t index = 0;
  for (; index < marks_.size(); ++index)
    if (marks_[index].device == device && marks_[index].terminal == terminal) break;
  return index;
}

namespace {

bool sameText(std::u16string_view left, std::u16string_view right) {
  const auto folded = [](char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  };
  return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                    [&](char16_t l, char16_t r) { return folded(l) == folded(r); });
}

}  // namespace

tRoutingDeviceNode* tPoolOfRoutingPools::nodeOf(const nOBMOD100::tGUID& device) const {
  for (const tDevice& each : devices_)
    if (each.device == device) return each.node;
  return nullptr;
}

void tPoolOfRoutingPools::addDevice(const nOBMOD100::tGUID& device, tRoutingDeviceNode* node,
                                    tStatus2& status) {
  if (status.isFatal()) return;
  if (node == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  std::scoped_lock guard(lock_);
  if (nodeOf(device) != nullptr) return status.raise(nERTRC100::kStatusInvalidRequest);
  i32 code = 0;
  const nOBMOD100::tClass topographyClass = nOBMOD100::tClass::forName(node->getTopographyClassName(), code);
  nOBMOD100::tObject* object = topographyClass.newInstance(code);
  auto* topography = nOBMOD100::cast<nRTGRF230::iReferenceCountingTopography>(object);
  if (object != nullptr && topography == nullptr) code = nERTRC100::kStatusWrongClass;
  if (topography != nullptr) topography->addReference(code);
  if (code < 0 || !devices_.pushBack({device, node})) {
    if (code >= 0) {
      code = nERTRC100::kStatusAllocationFailed;
      i32 scratch = 0;
      topography->removeReference(scratch);
    }
    i32 scratch = 0;
    if (object != nullptr) topographyClass.deleteInstance(object, scratch);
    return status.raise(code);
  }
  node->topography_ = topography;
  node->information_ = topography->getTopographyInformation();
}

tRoutingDeviceNode* tPoolOfRoutingPools::removeDevice(const nOBMOD100::tGUID& device, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  std::scoped_lock guard(lock_);
  for (std::size_t index = 0; index < devices_.size(); ++index) {
    if (!(devices_[index].device == device)) continue;
    tRoutingDeviceNode* node = devices_[index].node;
    devices_.erase(index);
    for (std::size_t each = reservations_.size(); each-- > 0;)
      if (reservations_[each].device == device && !reservations_[each].route.empty())
        reservations_.erase(each);
    node->allReserved_ = false;
    return node;
  }
  return nullptr;
}

void tPoolOfRoutingPools::reserveAll(const nOBMOD100::tGUID& device, tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  tRoutingDeviceNode* node = nodeOf(device);
  if (node == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  if (node->allReserved_) return status.raise(nERTRC100::kStatusAlreadyReserved);
  node->allReserved_ = true;
}

void tPoolOfRoutingPools::releaseAll(const nOBMOD100::tGUID& device, tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  tRoutingDeviceNode* node = nodeOf(device);
  if (node == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  node->allReserved_ = false;
}

void tPoolOfRoutingPools::reserve(const nOBMOD100::tGUID& device, std::string_view terminal,
                                  std::string_view route, tStatus2& status) {
  const tRoutingDeviceNode* node = nodeOf(device);
  if (find(device, terminal) != reservations_.size() || (node != nullptr && node->allReserved_))
    return status.raise(nERTRC100::kStatusAlreadyReserved);
  tReservation reservation{device, {}, {}};
  if (!reservation.terminal.set(terminal) || !reservation.route.set(route) ||
      !reservations_.pushBack(std::move(reservation)))
    status.raise(nERTRC100::kStatusAllocationFailed);
}

void tPoolOfRoutingPools::reserveTerminal(const nOBMOD100::tGUID& device, std::string_view terminal,
                                          tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  reserve(device, terminal, {}, status);
}

void tPoolOfRoutingPools::releaseTerminal(const nOBMOD100::tGUID& device, std::string_view terminal,
                                          tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  const std::size_t index = find(device, terminal);
  if (index == reservations_.size()) return status.raise(nERTRC100::kStatusMissingObject);
  reservations_.erase(index);
}

void tPoolOfRoutingPools::reserveTerminal(const nOBMOD100::tGUID& device, std::string_view terminal,
                                          u32 /*attribute*/, std::u16string_view /*text*/, tStatus2& status) {
  reserveTerminal(device, terminal, status);
}

void tPoolOfRoutingPools::makeTerminalNonRoutable(const nOBMOD100::tGUID& device, std::string_view terminal,
                                                  u32 attribute, std::u16string_view text, tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  const std::size_t index = findMark(device, terminal);
  if (index != marks_.size()) {
    tMark& mark = marks_[index];
    if (mark.attribute != attribute || !sameText(mark.text.view(), text))
      return status.raise(nERTRC100::kStatusAlreadyReserved);
    ++mark.count;
    return;
  }
  tMark mark{device, {}, attribute, {}, 1};
  if (!mark.terminal.set(terminal) || !mark.text.set(text) || !marks_.pushBack(std::move(mark)))
    status.raise(nERTRC100::kStatusAllocationFailed);
}

void tPoolOfRoutingPools::makeTerminalRoutable(const nOBMOD100::tGUID& device, std::string_view terminal,
                                               u32 attribute, std::u16string_view text, tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  const std::size_t index = findMark(device, terminal);
  if (index == marks_.size() || marks_[index].attribute != attribute ||
      !sameText(marks_[index].text.view(), text))
    return status.raise(nERTRC100::kStatusMissingObject);
  if (--marks_[index].count == 0) marks_.erase(index);
}

bool tPoolOfRoutingPools::isTerminalRoutable(const nOBMOD100::tGUID& device, std::string_view terminal) {
  std::scoped_lock guard(lock_);
  return findMark(device, terminal) == marks_.size();
}

bool tPoolOfRoutingPools::isTerminalReserved(const nOBMOD100::tGUID& device, std::string_view terminal) {
  std::scoped_lock guard(lock_);
  return find(device, terminal) != reservations_.size();
}

void tPoolOfRoutingPools::releaseRoute(const nOBMOD100::tGUID& device, std::string_view route) {
  for (std::size_t each = reservations_.size(); each-- > 0;)
    if (reservations_[each].device == device && reservations_[each].route == route) reservations_.erase(each);
}

namespace {

// Whether the device has the vertex: one of every device, or of a terminal set in its mask.
bool hasVertex(const tRoutingDeviceNode& node, const tTopographyInformation& graph, u32 vertex) {
  const u32 set = graph.vertices[vertex].terminalSet;
  return set == kNoTerminalSet || (set < 32 && ((node.getTerminalSetsMask() >> set) & 1) != 0);
}

}  // namespace

bool tPoolOfRoutingPools::findPath(const nOBMOD100::tGUID& device, const tRoutingDeviceNode& node, u32 source,
                                   u32 destination, nKOSVA::tVector<u32>& path, tStatus2& status) const {
  const tTopographyInformation& graph = *node.information_;
  const std::span<const tComponentGroup> groups = node.getGroups();
  const auto usable = [&](u32 vertex) {
    const std::string_view name = graph.vertices[vertex].name.view();
    return hasVertex(node, graph, vertex) && find(device, name) == reservations_.size() &&
           findMark(device, name) == marks_.size();
  };
  // The edge by which each vertex was first reached; the count for none.
  const u32 none = static_cast<u32>(graph.edges.size());
  nKOSVA::tVector<u32> reachedBy;
  nKOSVA::tVector<u32> frontier;
  if (!reachedBy.resize(graph.vertices.size(), none) || !frontier.reserve(graph.vertices.size()) ||
      !frontier.pushBack(source)) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return false;
  }
  for (std::size_t next = 0; next < frontier.size() && reachedBy[destination] == none; ++next) {
    const u32 from = frontier[next];
    for (u32 edge = 0; edge < graph.edges.size(); ++edge) {
      const tRouteEdge& each = graph.edges[edge];
      if (each.from != from || each.to == source || reachedBy[each.to] != none || !usable(each.to)) continue;
      if (each.group >= groups.size() || each.record >= groups[each.group].count) continue;
      reachedBy[each.to] = edge;
      frontier.pushBack(each.to);
    }
  }
  if (reachedBy[destination] == none) return false;
  for (u32 vertex = destination; vertex != source; vertex = graph.edges[reachedBy[vertex]].from)
    if (!path.insert(0, reachedBy[vertex])) {
      status.raise(nERTRC100::kStatusAllocationFailed);
      return false;
    }
  return true;
}

void tPoolOfRoutingPools::program(const tRoutingDeviceNode& node, std::span<const u32> path,
                                  nKOSVA::tVector<tProgrammedRoute>& programmed, tStatus2& status) const {
  const tTopographyInformation& graph = *node.information_;
  const std::span<const tComponentGroup> groups = node.getGroups();
  nKOSVA::tVector<tRouteValue> list;
  nKOSVA::tVector<iRoutableResource*> touched;
  for (u32 group = 0; group < groups.size() && status.isNotFatal(); ++group) {
    list.clear();
    for (const u32 edge : path) {
      const tRouteEdge& each = graph.edges[edge];
      if (each.group != group) continue;
      const tComponentConfigurationNode& record = groups[group].first[each.record];
      if (!list.pushBack({record.selector, record.value}) ||
          !programmed.pushBack({group, record.selector, record.value}))
        return status.raise(nERTRC100::kStatusAllocationFailed);
    }
    iRoutableResource* routable = groups[group].routable;
    if (list.empty() || routable == nullptr) continue;
    routable->routeList(list.span(), status);
    bool seen = false;
    for (iRoutableResource* each : touched) seen = seen || each == routable;
    if (!seen && !touched.pushBack(routable)) status.raise(nERTRC100::kStatusAllocationFailed);
  }
  for (iRoutableResource* each : touched) each->commitRoutes(status);
}

void tPoolOfRoutingPools::connect(const nOBMOD100::tGUID& device, std::string_view source,
                                  std::string_view destination, nKOSVA::tVector<tProgrammedRoute>& programmed,
                                  tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  const tRoutingDeviceNode* node = nodeOf(device);
  if (node == nullptr || node->information_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  const tTopographyInformation& graph = *node->information_;
  const u32 from = graph.find(source);
  const u32 to = graph.find(destination);
  if (from == graph.vertices.size() || to == graph.vertices.size() || from == to ||
      !hasVertex(*node, graph, from) || !hasVertex(*node, graph, to))
    return status.raise(nERTRC100::kStatusMissingObject);
  if (node->allReserved_ || find(device, destination) != reservations_.size() ||
      findMark(device, source) != marks_.size() || findMark(device, destination) != marks_.size())
    return status.raise(nERTRC100::kStatusAlreadyReserved);
  nKOSVA::tVector<u32> path;
  if (!findPath(device, *node, from, to, path, status)) {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusUnsupported);
    return;
  }
  program(*node, path.span(), programmed, status);
  for (const u32 edge : path)
    reserve(device, graph.vertices[graph.edges[edge].to].name.view(), destination, status);
  if (status.isFatal()) releaseRoute(device, destination);
}

void tPoolOfRoutingPools::disconnect(const nOBMOD100::tGUID& device, std::string_view destination,
                                     tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  const std::size_t index = find(device, destination);
  if (index == reservations_.size() || !(reservations_[index].route == destination))
    return status.raise(nERTRC100::kStatusMissingObject);
  releaseRoute(device, destination);
}

}  // namespace nRTGRF210

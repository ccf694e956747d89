#pragma once
// The platform's device tree: numbered nodes (from 1) with attributes, and the devices that sit on
// them with their bus objects. A node's numeric attributes and its four-character tag attributes are
// separate spaces: attribute 1 can hold a number and a tag at once.
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/busdv/iRegisterSimulation.h"
#include "platform/busdv/tBus.h"
#include "platform/busdv/tDeviceEvents.h"
#include "platform/busdv/tUSBDevice.h"
#include "platform/ertrc/tStatus2.h"

namespace nBUSDV100 {

class tDevice;

class tDeviceTreeNode {
 public:
  tDeviceTreeNode(u32 number, tDeviceTreeNode* parent) : number_(number), parent_(parent) {}

  u32 number() const { return number_; }
  tDeviceTreeNode* parent() const { return parent_; }
  tDevice* device() const { return device_; }

  // Each answers false, and leaves `value` alone, when the node lacks the attribute.
  bool getNumericAttribute(u32 id, u32& value) const { return find(numeric_, id, value); }
  bool getTagAttribute(u32 id, u32& tag) const { return find(tags_, id, tag); }
  void setNumericAttribute(u32 id, u32 value) { numeric_[id] = value; }
  void setTagAttribute(u32 id, u32 tag) { tags_[id] = tag; }
  // Interfaces other drivers offer on the node, found by a four-character tag; the caller knows the
  // layout that goes with the tag. Null when none is offered (`flags` must be 0).
  void* queryInterface(u32 tag, u32 flags) const {
    const auto found = interfaces_.find(tag);
    return flags != 0 || found == interfaces_.end() ? nullptr : found->second;
  }
  // Null withdraws the interface.
  void offerInterface(u32 tag, void* interface) {
    if (interface == nullptr) {
      interfaces_.erase(tag);
    } else {
      interfaces_[tag] = interface;
    }
  }

  // The simulation object of a simulated device on this node, lent to a bus until it gives it back;
  // null when the node has none.
  void setSimulation(iRegisterSimulation* simulation) { simulation_ = simulation; }
  iRegisterSimulation* acquireSimulation(nERTRC100::tStatus2& status) {
    if (status.isFatal() || simulation_ == nullptr) return nullptr;
    ++simulationsLent_;
    return simulation_;
  }
  // Takes back what acquireSimulation lent and clears the holder's pointer; harmless on null.
  void releaseSimulation(iRegisterSimulation*& simulation, u32 /*flags*/) {
    if (simulation != nullptr) --simulationsLent_;
    simulation = nullptr;
  }
  u32 simulationsLent() const { return simulationsLent_; }

 private:
  friend class iDeviceTree;
  static bool find(const std::map<u32, u32>& attributes, u32 id, u32& value) {
    const auto found = attributes.find(id);
    if (found == attributes.end()) return false;
    value = found->second;
    return true;
  }

  u32 number_;
  tDeviceTreeNode* parent_;
  tDevice* device_ = nullptr;
  std::map<u32, u32> numeric_;
  std::map<u32, u32> tags_;
  iRegisterSimulation* simulation_ = nullptr;
  u32 simulationsLent_ = 0;
  std::map<u32, void*> interfaces_;
};

// A device of the tree: answers its queries and lends out its bus object.
class tDevice {
 public:
  // Query item 0 answers the device's number.
  static constexpr u32 kQueryDeviceNumber = 0;

  tDevice(u32 number, tDeviceTreeNode& node, tBus* bus) : number_(number), node_(node), bus_(bus) {}

  u32 number() const { return number_; }
  tDeviceTreeNode& node() const { return node_; }
  // An unknown item raises -50256 and answers 0.
  u32 query(u32 item, nERTRC100::tStatus2& status) const;
  // The device's bus object, or null when it has none; each bus handed out is given back once.
  tBus* getBus(nERTRC100::tStatus2& status);
  void releaseBus(tBus*& bus, u32 flags);
  u32 busesLent();
  // The USB device object of a USB board, null for other boards; not owned.
  tUSBDevice* usbDevice() const { return usb_; }
  void setUSBDevice(tUSBDevice* usb) { usb_ = usb; }

  // The device-class tag that queries select by.
  u32 classTag() const { return classTag_; }
  void setClassTag(u32 tag) { classTag_ = tag; }
  // Byte properties under two-character codes. getProperty answers false, and copies nothing, when
  // the device lacks the property or it is not `bytes` long.
  void setProperty(u16 code, std::span<const u8> bytes);
  bool getProperty(u16 code, std::span<u8> bytes);

 private:
  u32 number_;
  tDeviceTreeNode& node_;
  tBus* bus_;
  tUSBDevice* usb_ = nullptr;
  std::mutex lock_;  // guards lent_ and properties_
  u32 lent_ = 0;
  u32 classTag_ = 0;
  std::map<u16, std::vector<u8>> properties_;
};

// The GUID property of a device: its 16 bytes.
inline constexpr u16 kDevicePropertyGUID = 0x4944;
// Relation of the nodes right below a node.
inline constexpr u32 kRelationChildren = 4;

// The nodes of one device, as a query fills them; the caller frees the array (freeNodeList).
struct tDeviceNodeList {
  i32 error = 0;
  u32 count = 0;
  tDeviceTreeNode** nodes = nullptr;
};

// What a walker hands the tree for the time of its walk: before the tree changes it calls `visit` of
// every registered visitor, which returns once that walk has let go, so that no walk sees the tree
// change under it.
class iDeviceTreeVisitor {
 public:
  virtual void visit() = 0;

 protected:
  ~iDeviceTreeVisitor() = default;
};

// A visitor's registration: a version and kind (both 1), a reserved word and the scope (all ones, the
// whole tree), and the visitor the tree calls.
struct tDeviceTreeVisitorRecord {
  u32 version = 1;
  u32 kind = 1;
  u64 reserved = 0;
  u64 scope = ~u64{0};
  iDeviceTreeVisitor* visitor = nullptr;
};

class iDeviceTree {
 public:
  // The tree in force, or null when the platform has none.
  static iDeviceTree* getDeviceTree();

  iDeviceTree();
  ~iDeviceTree();
  iDeviceTree(const iDeviceTree&) = delete;
  iDeviceTree& operator=(const iDeviceTree&) = delete;

  // Building the tree: a node under `parent` (null for a root), numbered on from 1.
  tDeviceTreeNode& addNode(tDeviceTreeNode* parent);
  // Puts a device with its bus (which may be null; it stays the caller's) on a node.
  tDevice& addDevice(tDeviceTreeNode& node, u32 number, tBus* bus);

  tDeviceTreeNode* getNode(u32 number);
  // Null, with -50150, when no device has the number.
  tDevice* findDevice(u32 number, nERTRC100::tStatus2& status);

  // A walk: while the record is registered, every change of the tree first calls its visitor. False,
  // and nothing registered, for a record of another version or kind, without a visitor, or when it
  // cannot be stored. A change made from a visitor's own thread calls it as well.
  bool registerVisitor(const tDeviceTreeVisitorRecord& record);
  // Once it returns, the visitor is not called again.
  void unregisterVisitor(const tDeviceTreeVisitorRecord& record);
  std::size_t visitorCount() {
    std::lock_guard guard(visitorsLock_);
    return visitors_.size();
  }

  // The device's node followed by its ancestors up to the root. An allocation failure leaves
  // -50352 in the list's error word (and in the status) and no array.
  void queryNodes(const tDevice& device, tDeviceNodeList& list, nERTRC100::tStatus2& status);
  static void freeNodeList(tDeviceNodeList& list);

  // Queries, numbered from 1; createQuery answers null when the storage is refused.
  tDeviceQuery* createQuery();
  void destroyQuery(tDeviceQuery* query);
  // Whether `device` stands in `relation` to `node` and carries the query's class. Only
  // kRelationChildren is known; any other relation matches nothing.
  bool isRelated(const tDeviceTreeNode& node, u32 relation, const tDeviceQuery* query, const tDevice& device);

  // Registers the subscriptions as one; -50352 when they cannot be stored, and then none is.
  void subscribe(std::span<const tDeviceEventSubscription> subscriptions, nERTRC100::tStatus2& status);
  // Removes one registration equal to `subscription`; once it returns, its observer is not called.
  void unsubscribe(const tDeviceEventSubscription& subscription);
  // The registrations held now.
  std::size_t subscriptionCount() {
    std::lock_guard guard(events_);
    return subscriptions_.size();
  }

  // The platform's events: every observer whose query selects the device's class.
  void startDevice(tDevice& device, nERTRC100::tStatus2& status);
  void stopDevice(tDevice& device, nERTRC100::tStatus2& status);
  // 1 unless an observer registered for the device's node answers 0.
  u32 confirmPowerSuspend(tDevice& device);

 private:
  template <class F>
  void notify(u32 event, const tDevice& device, F&& call);

  // Held through a change, with every visitor called first: no walk begins or ends meanwhile.
  std::unique_lock<std::mutex> holdForChange();

  std::mutex visitorsLock_;
  std::vector<const tDeviceTreeVisitorRecord*> visitors_;
  // Guards the nodes and devices for each single look.
  std::recursive_mutex walk_;
  // Guards subscriptions_ and queries_, and is held while observers run, so that unsubscribe waits
  // for a running call to end.
  std::recursive_mutex events_;
  std::vector<tDeviceEventSubscription> subscriptions_;
  std::vector<std::unique_ptr<tDeviceQuery>> queries_;
  u32 nextQuery_ = 1;
  std::vector<std::unique_ptr<tDeviceTreeNode>> nodes_;
  std::vector<std::unique_ptr<tDevice>> devices_;
};

// Installs a tree (or none) as the platform's for as long as it lives.
class tDeviceTreeInstall {
 public:
  explicit tDeviceTreeInstall(iDeviceTree* tree);
  ~tDeviceTreeInstall();
  tDeviceTreeInstall(const tDeviceTreeInstall&) = delete;
  tDeviceTreeInstall& operator=(const tDeviceTreeInstall&) = delete;

 private:
  iDeviceTree* previous_;
};

}  // namespace nBUSDV100

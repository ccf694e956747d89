#pragma once
// The kernel's doubly linked list: an entry is a head or a link, and an empty list or an unlinked
// link points to itself. A link knows the object it belongs to, so a walk needs no member offsets.
namespace nKERNEL {

struct tListEntry {
  tListEntry* flink = this;
  tListEntry* blink = this;
};

inline void InitializeListHead(tListEntry* head) { head->flink = head->blink = head; }
inline bool IsListEmpty(const tListEntry* head) { return head->flink == head; }

inline void InsertTailList(tListEntry* head, tListEntry* entry) {
  entry->flink = head;
  entry->blink = head->blink;
  head->blink->flink = entry;
  head->blink = entry;
}

// Unlinks `entry` from its list and leaves it pointing to itself.
inline void RemoveEntryList(tListEntry* entry) {
  entry->blink->flink = entry->flink;
  entry->flink->blink = entry->blink;
  InitializeListHead(entry);
}

template <class T>
struct tListLink : tListEntry {
  explicit tListLink(T* linkOwner) : owner(linkOwner) {}
  tListLink(const tListLink&) = delete;
  tListLink& operator=(const tListLink&) = delete;
  T* const owner;
};

// The owner of a link in a list whose every entry but the head is a tListLink<T>.
template <class T>
T* ownerOf(tListEntry* entry) {
  return static_cast<tListLink<T>*>(entry)->owner;
}

}  // namespace nKERNEL

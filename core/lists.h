// Intrusive doubly linked lists of game items, keyed carrier items, the list cursor and a
// small growable array of 32-bit values.
#pragma once
#include <cstdint>

class CLListItem;

// The head of a list, embedded in its owner. An empty head is all zero. The list
// operations never lock: every list belongs to one lock (or one thread) that the caller holds.
struct CLListHead {
    CLListItem* first = nullptr;
    CLListItem* last = nullptr;
    int32_t count = 0;
};

// Base of every list item: the item carries its own links.
class CLListItem {
public:
    CLListItem() = default;
    CLListItem(const CLListItem&) = delete;
    CLListItem& operator=(const CLListItem&) = delete;
    virtual ~CLListItem() = default;

    // True when this item must stand before `other` in a sorted list. The base orders
    // by address.
    virtual bool isBefore(const CLListItem* other) const;
    // The object the item stands for; the base returns the item itself.
    virtual void* payload() const;

    // Linked when either link is set (the only item of a list is not seen as linked).
    bool isLinked() const { return next != nullptr || prev != nullptr; }

    // The list operations. An item that is still linked is reported through the debug
    // trace and the operation goes on: callers must hand in free items.
    static void addtail(CLListHead& head, CLListItem* item);
    static void addhead(CLListHead& head, CLListItem* item);
    static void addafter(CLListHead& head, CLListItem* node, CLListItem* item);
    // Sorted insert walking back from the tail; items with equal keys keep their
    // insertion order, and inserting in ascending order touches only the tail.
    static void addsorted(CLListHead& head, CLListItem* item);
    // Sorts the whole list by isBefore in O(n log n); items with equal keys keep their
    // order (a list filled by addtail then sorted equals one filled by addsorted).
    static void sortStable(CLListHead& head);
    // Unlinks the item (not freed) and clears its links.
    static void remove(CLListHead& head, CLListItem* item);

    CLListItem* next = nullptr;
    CLListItem* prev = nullptr;
};

// Carries another object in a list sorted by a float key, ascending.
class CLListEntry : public CLListItem {
public:
    CLListEntry(void* payload, float key) : carried(payload), key(key) {}
    bool isBefore(const CLListItem* other) const override;
    void* payload() const override { return carried; }

    void* carried;
    float key;
};

// Carries another object in a list sorted by a text key (not owned), in unsigned byte
// order; a proper prefix sorts first.
class CLListEntryT : public CLListItem {
public:
    CLListEntryT(void* payload, const char* key) : carried(payload), key(key ? key : "") {}
    bool isBefore(const CLListItem* other) const override;
    void* payload() const override { return carried; }

    void* carried;
    const char* key;
};

// Makes the head empty without touching the items.
void clearListHead(CLListHead& head);
// Unlinks, destroys and frees every item, leaving the head empty.
void clearList(CLListHead& head);
// Empties the destination, then appends a new CLListEntry for each source item in order,
// with the item's payload and key (0 for items that carry no float key).
void copyEntryList(CLListHead& destination, const CLListHead& source);
// The first item whose payload is `object`, else null.
CLListItem* findListItemByPayload(const CLListHead& head, const void* object);
// Unlinks, destroys and frees the first item whose payload is `object`, if any.
void deleteListItemByPayload(CLListHead& head, const void* object);

// A cursor over a list that may unlink the item it stands on.
struct ListIterator {
    CLListHead* list = nullptr;
    CLListItem* current = nullptr;

    ListIterator() = default;
    explicit ListIterator(CLListHead& head) : list(&head) {}

    void init(CLListHead& head) {
        list = &head;
        current = nullptr;
    }
    // The first item when there is no current one, else the following one; null at the end.
    CLListItem* next();
    CLListItem* nextItem() { return next(); }
    // Unlinks the current item (not freed) and steps back to its predecessor, so that the
    // following next() yields the item after the removed one. Nothing without a current item.
    void unlinkCurrent();
    void* firstPayload();
    void* nextPayload();
};

// A growable array of 32-bit values (ids and handles): 64 places at first, then doubling.
class PtrArray {
public:
    PtrArray() = default;
    ~PtrArray();
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    // 1-based position of the first equal value, 0 when absent.
    int32_t find(uint32_t value) const;
    // Stores the value at the end; returns its 0-based index.
    int32_t append(uint32_t value);
    // Removes the first equal value, moving the rest down; nothing when absent.
    void remove(uint32_t value);
    // Frees the block and empties the array.
    void release();

    int32_t size() const { return count_; }
    int32_t capacity() const { return capacity_; }
    uint32_t at(int32_t index) const { return data_[index]; }

private:
    int32_t capacity_ = 0;
    uint32_t* data_ = nullptr;
    int32_t count_ = 0;
};

// Walks a PtrArray from its first value.
struct PtrArrayIterator {
    const PtrArray* array = nullptr;
    int32_t index = 0;

    explicit PtrArrayIterator(const PtrArray& a) : array(&a) {}
    // False when the array is empty; else index 0 and its value.
    bool first(uint32_t& value);
    // False at the end; else the following value.
    bool next(uint32_t& value);
};

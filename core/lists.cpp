// Intrusive lists, keyed carrier items, the list cursor and the growable value array.
#include "core/lists.h"

#include <cstring>

#include "core/log.h"

// Links, orders and unlinks items that carry their own next and prev pointers, while the head
// holds both ends and the count. Sorting goes through the virtual isBefore, so the same insert and
// merge code serves address, float and text order; a sorted list must hold one kind of item,
// because the keyed overrides cast the other item unchecked. Searches go through payload(), so a
// carrier is found by the object it carries. The value array at the end is independent of the
// lists.
bool CLListItem::isBefore(const CLListItem* other) const {
    return reinterpret_cast<uintptr_t>(this) < reinterpret_cast<uintptr_t>(other);
}

void* CLListItem::payload() const {
    return const_cast<CLListItem*>(this);
}

void CLListItem::addtail(CLListHead& head, CLListItem* item) {
    if (item->isLinked()) debugTrace("CLListItem NOT remove()'d before addtail !!!\n");
    item->next = nullptr;
    item->prev = head.last;
    if (head.last) head.last->next = item;
    ++head.count;
    head.last = item;
    if (!head.first) head.first = item;
}

void CLListItem::addhead(CLListHead& head, CLListItem* item) {
    if (item->isLinked()) debugTrace("CLListItem NOT remove()'d before addhead !!!\n");
    item->prev = nullptr;
    item->next = head.first;
    if (head.first) head.first->prev = item;
    head.first = item;
    if (!head.last) head.last = item;
    ++head.count;
}

void CLListItem::addafter(CLListHead& head, CLListItem* node, CLListItem* item) {
    if (item->isLinked()) debugTrace("CLListItem NOT remove()'d before addafter !!!\n");
    // The old successor is linked to the item before node->next is overwritten, since it is
    // reached through that link.
    item->next = node->next;
    if (node->next) node->next->prev = item;
    node->next = item;
    item->prev = node;
    if (head.last == node) head.last = item;
    ++head.count;
}

void CLListItem::addsorted(CLListHead& head, CLListItem* item) {
    if (item->isLinked()) debugTrace("CLListItem NOT remove()'d before addsorted !!!\n");
    // Inserting key 2 into 1, 2, 3 passes the 3 and stops at the equal 2, so the item lands after
    // it. Key 0 runs off the front and becomes the head.
    CLListItem* node = head.last;
    while (node && item->isBefore(node)) node = node->prev;
    if (node)
        addafter(head, node, item);
    else
        addhead(head, item);
}

void CLListItem::sortStable(CLListHead& head) {
    // Bottom-up merge sort over the next links; the prev links are rebuilt at the end.
    CLListItem* list = head.first;
    // Each pass merges neighbouring runs of width items. Five items take 3, 2 and 1 merges at
    // widths 1, 2 and 4; a pass with a single merge has ordered the whole list.
    for (size_t width = 1; list; width *= 2) {
        CLListItem* merged = nullptr;
        // tail points at the link to fill next, so the first item needs no special case.
        CLListItem** tail = &merged;
        size_t merges = 0;
        CLListItem* left = list;
        while (left) {
            ++merges;
            CLListItem* right = left;
            size_t leftSize = 0;
            while (right && leftSize < width) {
                right = right->next;
                ++leftSize;
            }
            size_t rightSize = width;
            while (leftSize > 0 || (rightSize > 0 && right)) {
                // Each branch steps past the taken item before it is appended, because the next
                // write through tail replaces its next link.
                CLListItem* take;
                if (leftSize == 0) {
                    take = right;
                    right = right->next;
                    --rightSize;
                } else if (rightSize == 0 || !right || !right->isBefore(left)) {
                    take = left;   // ties take the left item: the sort is stable
                    left = left->next;
                    --leftSize;
                } else {
                    take = right;
                    right = right->next;
                    --rightSize;
                }
                *tail = take;
                tail = &take->next;
            }
            // right now stands just past both runs, where the next pair begins.
            left = right;
        }
        *tail = nullptr;
        list = merged;
        if (merges <= 1) break;
    }
    // The count stays valid because sorting neither adds nor drops items; an empty list ends with
    // both ends null.
    head.first = list;
    CLListItem* previous = nullptr;
    for (CLListItem* item = list; item; item = item->next) {
        item->prev = previous;
        previous = item;
    }
    head.last = previous;
}

// The item must be on this very list: membership is not checked and the count drops regardless.
void CLListItem::remove(CLListHead& head, CLListItem* item) {
    if (head.first == item) head.first = item->next;
    if (head.last == item) head.last = item->prev;
    if (item->prev) item->prev->next = item->next;
    if (item->next) item->next->prev = item->prev;
    item->next = nullptr;
    item->prev = nullptr;
    --head.count;
}

bool CLListEntry::isBefore(const CLListItem* other) const {
    return key < static_cast<const CLListEntry*>(other)->key;
}

bool CLListEntryT::isBefore(const CLListItem* other) const {
    // strcmp compares as unsigned bytes, and a proper prefix compares lower.
    return std::strcmp(key, static_cast<const CLListEntryT*>(other)->key) < 0;
}

void clearListHead(CLListHead& head) {
    head.first = nullptr;
    head.last = nullptr;
    head.count = 0;
}

// Objects held by carrier entries are not freed, only the carriers.
void clearList(CLListHead& head) {
    while (CLListItem* item = head.first) {
        head.first = item->next;
        if (head.first) head.first->prev = nullptr;
        item->next = nullptr;
        item->prev = nullptr;
        delete item;
    }
    head.last = nullptr;
    head.count = 0;
}

// The source must be a different list, as the destination is emptied first. Both lists then refer
// to the same carried objects.
void copyEntryList(CLListHead& destination, const CLListHead& source) {
    clearList(destination);
    for (const CLListItem* item = source.first; item; item = item->next) {
        const auto* entry = dynamic_cast<const CLListEntry*>(item);
        CLListItem::addtail(destination, new CLListEntry(item->payload(), entry ? entry->key : 0.0f));
    }
}

CLListItem* findListItemByPayload(const CLListHead& head, const void* object) {
    for (CLListItem* item = head.first; item; item = item->next)
        if (item->payload() == object) return item;
    return nullptr;
}

void deleteListItemByPayload(CLListHead& head, const void* object) {
    CLListItem* const item = findListItemByPayload(head, object);
    if (!item) return;
    CLListItem::remove(head, item);
    delete item;
}

CLListItem* ListIterator::next() {
    // After the end has been returned, a further call starts again at the first item.
    current = current ? current->next : list->first;
    return current;
}

void ListIterator::unlinkCurrent() {
    if (!current) return;
    CLListItem* const item = current;
    // The predecessor is read before remove clears the links. Unlinking the first item leaves no
    // current one, so next() yields the new first.
    current = item->prev;
    CLListItem::remove(*list, item);
}

void* ListIterator::firstPayload() {
    current = list->first;
    return current ? current->payload() : nullptr;
}

void* ListIterator::nextPayload() {
    return next() ? current->payload() : nullptr;
}

PtrArray::~PtrArray() {
    delete[] data_;
}

int32_t PtrArray::find(uint32_t value) const {
    for (int32_t i = 0; i < count_; ++i)
        if (data_[i] == value) return i + 1;
    return 0;
}

int32_t PtrArray::append(uint32_t value) {
    if (count_ == capacity_) {
        // Capacity goes 0, 64, 128, 256.
        const int32_t grown = count_ * 2 > 64 ? count_ * 2 : 64;
        auto* const block = new uint32_t[grown];
        // The first growth has no old block to copy from.
        if (count_ > 0) std::memcpy(block, data_, sizeof(uint32_t) * count_);
        delete[] data_;
        data_ = block;
        capacity_ = grown;
    }
    data_[count_] = value;
    // This is the 0-based index of the new value; find would report a position at least 1-based.
    return count_++;
}

void PtrArray::remove(uint32_t value) {
    const int32_t position = find(value);
    if (position == 0) return;
    // position is 1-based, so it indexes the value after the match: with 5 values and position 2,
    // three values move from index 2 to index 1.
    std::memmove(data_ + position - 1, data_ + position, sizeof(uint32_t) * (count_ - position));
    --count_;
}

void PtrArray::release() {
    delete[] data_;
    data_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

bool PtrArrayIterator::first(uint32_t& value) {
    index = 0;
    if (array->size() == 0) return false;
    value = array->at(0);
    return true;
}

bool PtrArrayIterator::next(uint32_t& value) {
    // The index moves only on success, so at the end it stays on the last value.
    if (index + 1 >= array->size()) return false;
    value = array->at(++index);
    return true;
}

// Intrusive lists: sorted inserts, the cursor, misuse traces and the value array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lists.h"
#include "platform/trace.h"

namespace {

// captureTrace appends, so two traces from one call end up here as one string, in the order they
// came. Clear it before a step whose text is compared.
std::string gTraced;
void captureTrace(const char* text) { gTraced += text; }

// Clears the text before installing the sink and takes the sink away when the scope ends, so a
// later test does not go on appending to gTraced.
struct TraceCapture {
    TraceCapture() {
        gTraced.clear();
        plat::setTraceSink(captureTrace);
    }
    ~TraceCapture() { plat::setTraceSink(nullptr); }
};

// The payloads of a list, front to back, checking the back links on the way.
std::vector<void*> payloads(const CLListHead& head) {
    std::vector<void*> out;
    // Trails one node behind the walk. It starts null, so the first item must have a null prev,
    // and it ends on the node that head.last must name. An empty list passes with both ends null
    // and a count of 0.
    const CLListItem* previous = nullptr;
    for (const CLListItem* item = head.first; item; item = item->next) {
        EXPECT_EQ(item->prev, previous);
        out.push_back(item->payload());
        previous = item;
    }
    EXPECT_EQ(head.last, previous);
    EXPECT_EQ(head.count, static_cast<int32_t>(out.size()));
    return out;
}

} // namespace

TEST(Lists, SortedInsertIsStableAndUsesHeadForSmallestKey) {
    int a = 0, b = 0, c = 0, d = 0;
    CLListHead head;
    CLListItem::addsorted(head, new CLListEntry(&a, 5.0f));
    EXPECT_EQ(head.first, head.last);
    CLListItem::addsorted(head, new CLListEntry(&b, 3.0f));
    // A second key of 5 must land behind &a, which was there first: keys 5, 3, 5, 1 end up as 1,
    // 3, 5, 5, that is d, b, a, c.
    CLListItem::addsorted(head, new CLListEntry(&c, 5.0f));
    CLListItem::addsorted(head, new CLListEntry(&d, 1.0f));
    EXPECT_EQ(payloads(head), (std::vector<void*>{&d, &b, &a, &c}));

    // Text keys: unsigned byte order, a prefix first, an absent text as the empty one.
    CLListHead texts;
    // 0xE9 is 233 as an unsigned byte but -23 as a signed one, so a signed comparison would put
    // this text before "abc" instead of last.
    const char high[] = "\xe9t\xe9";
    CLListItem::addsorted(texts, new CLListEntryT(&a, high));
    CLListItem::addsorted(texts, new CLListEntryT(&b, "abc"));
    CLListItem::addsorted(texts, new CLListEntryT(&c, "ab"));
    CLListItem::addsorted(texts, new CLListEntryT(&d, nullptr));
    EXPECT_EQ(payloads(texts), (std::vector<void*>{&d, &c, &b, &a}));

    CLListHead copy;
    // The target already holds an entry. The payloads can match afterwards just when copyEntryList
    // drops it instead of appending behind it.
    CLListItem::addtail(copy, new CLListEntry(&a, 9.0f));
    copyEntryList(copy, head);
    EXPECT_EQ(payloads(copy), payloads(head));
    EXPECT_EQ(static_cast<CLListEntry*>(copy.last)->key, 5.0f);

    EXPECT_EQ(findListItemByPayload(head, &b), head.first->next);
    // No entry holds the address of copy, so it serves as the miss: the search gives null, and the
    // delete below must leave the list unchanged.
    EXPECT_EQ(findListItemByPayload(head, &copy), nullptr);
    deleteListItemByPayload(head, &a);
    deleteListItemByPayload(head, &copy);
    EXPECT_EQ(payloads(head), (std::vector<void*>{&d, &b, &c}));

    // The payloads are locals of this test, so clearing must not free what the entries point to.
    clearList(head);
    clearList(texts);
    clearList(copy);
    EXPECT_EQ(head.first, nullptr);
    EXPECT_EQ(head.last, nullptr);
    EXPECT_EQ(head.count, 0);
}

// A whole-list sort gives what sorted inserts give, for any order, ties in their order, and
// in O(n log n) comparisons (inserting 65,536 falling keys one by one costs 2^31).
TEST(Lists, StableSortMatchesSortedInsertsInLogLinearComparisons) {
    // Static because a member function of a local class cannot use the automatic variables around
    // it. The count carries over from one order to the next, hence the reset before each sort.
    static int compared = 0;
    struct Counted : CLListEntry {
        using CLListEntry::CLListEntry;
        bool isBefore(const CLListItem* other) const override {
            ++compared;
            return CLListEntry::isBefore(other);
        }
    };
    const int n = 65536;
    std::vector<int> slots(n);
    // The ties come from integer division before the conversion: i = 2, 3 and 4 all give 21844.
    // Keys up to 65,536 are exact in a float, so no other ties arise from rounding.
    const struct {
        const char* order;
        float (*key)(int);
    } orders[] = {
        {"falling", [](int i) { return float(n - i); }},
        {"falling with ties", [](int i) { return float((n - i) / 3); }},
        {"zigzag", [](int i) { return float(i % 2 ? i : n - i); }},
        {"rising", [](int i) { return float(i); }},
    };
    for (const auto& o : orders) {
        CLListHead sorted, inserted;
        for (int i = 0; i < n; ++i) {
            CLListItem::addtail(sorted, new Counted(&slots[i], o.key(i)));
            if (i < 2000) CLListItem::addsorted(inserted, new CLListEntry(&slots[i], o.key(i)));
        }
        compared = 0;
        CLListItem::sortStable(sorted);
        // With n = 2^16, a merge sort needs at most 16 comparisons per item; 17 leaves a small
        // margin, 1,114,112 in all.
        EXPECT_LE(compared, n * 17) << o.order;
        const std::vector<void*> all = payloads(sorted);
        for (size_t i = 1; i < all.size(); ++i) {
            // The payload's distance from the start of slots is the row's index, from which its
            // key is worked out again. Rows were appended in index order, so for equal keys a
            // rising address means the tie kept its order.
            const float before = o.key(int(static_cast<int*>(all[i - 1]) - slots.data()));
            const float after = o.key(int(static_cast<int*>(all[i]) - slots.data()));
            ASSERT_TRUE(before < after || (before == after && all[i - 1] < all[i])) << o.order << " at " << i;
        }
        // The first 2000 rows alone: the same order as sorted inserts.
        CLListHead few;
        for (int i = 0; i < 2000; ++i) CLListItem::addtail(few, new CLListEntry(&slots[i], o.key(i)));
        CLListItem::sortStable(few);
        EXPECT_EQ(payloads(few), payloads(inserted)) << o.order;
        clearList(sorted);
        clearList(inserted);
        clearList(few);
    }
    CLListHead empty;
    CLListItem::sortStable(empty);
    EXPECT_EQ(empty.first, nullptr);
}

TEST(Lists, AddHeadAndAfterKeepBothEnds) {
    CLListItem items[3];
    CLListHead head;
    CLListItem::addhead(head, &items[1]);
    CLListItem::addhead(head, &items[0]);
    // items[1] is the last node at this point, so this insert must also move head.last.
    CLListItem::addafter(head, &items[1], &items[2]);
    // A plain CLListItem gives its own address as its payload, which is why items are compared
    // here.
    EXPECT_EQ(payloads(head), (std::vector<void*>{&items[0], &items[1], &items[2]}));
    CLListItem::remove(head, &items[1]);
    EXPECT_FALSE(items[1].isLinked());
    EXPECT_EQ(payloads(head), (std::vector<void*>{&items[0], &items[2]}));
}

TEST(Lists, UnlinkCurrentLetsTheWalkGoOn) {
    CLListItem items[3];
    CLListHead head;
    for (CLListItem& item : items) CLListItem::addtail(head, &item);

    ListIterator it(head);
    it.unlinkCurrent();   // no current item: nothing happens
    EXPECT_EQ(head.count, 3);

    EXPECT_EQ(it.next(), &items[0]);
    // Unlinking clears the links of items[0], yet next() must still reach items[1], so the cursor
    // cannot rely on the links of the node it just took out.
    it.unlinkCurrent();
    EXPECT_FALSE(items[0].isLinked());
    EXPECT_EQ(it.next(), &items[1]);
    EXPECT_EQ(it.next(), &items[2]);
    it.unlinkCurrent();
    EXPECT_EQ(it.next(), nullptr);
    EXPECT_EQ(payloads(head), (std::vector<void*>{&items[1]}));

    it.init(head);
    EXPECT_EQ(it.firstPayload(), &items[1]);
    EXPECT_EQ(it.nextPayload(), nullptr);
}

TEST(Lists, LinkedItemsAreTraced) {
    const TraceCapture capture;
    CLListItem stray, item;
    CLListHead head;
    const struct {
        void (*add)(CLListHead&, CLListItem*);
        const char* text;
    } cases[] = {
        {CLListItem::addtail, "DK: CLListItem NOT remove()'d before addtail !!!\n"},
        {CLListItem::addhead, "DK: CLListItem NOT remove()'d before addhead !!!\n"},
        // The sorted insert traces, then the insert at the head (the list is empty).
        {CLListItem::addsorted, "DK: CLListItem NOT remove()'d before addsorted !!!\n"
                                "DK: CLListItem NOT remove()'d before addhead !!!\n"},
    };
    for (const auto& c : cases) {
        gTraced.clear();
        // Setting one link by hand makes the item look linked although it is in no list.
        item.prev = &stray;
        c.add(head, &item);
        EXPECT_EQ(gTraced, c.text);
        // Empties the list again, which the addsorted case needs to reach addhead, and leaves the
        // item free for the untraced insert at the end.
        CLListItem::remove(head, &item);
    }

    CLListItem::addtail(head, &stray);
    gTraced.clear();
    CLListItem other;
    // Here next is set and prev stays null: either link alone is enough for the trace.
    other.next = &item;
    CLListItem::addafter(head, &stray, &other);
    EXPECT_EQ(gTraced, "DK: CLListItem NOT remove()'d before addafter !!!\n");

    gTraced.clear();
    CLListItem::addtail(head, &item);   // a free item: no trace
    EXPECT_EQ(gTraced, "");
}

TEST(Lists, SortedInsertAfterANodeTracesBothTexts) {
    const TraceCapture capture;
    int a = 0, b = 0;
    CLListHead head;
    CLListEntry first(&a, 1.0f), late(&b, 2.0f), stray(&b, 0.0f);
    CLListItem::addtail(head, &first);
    late.next = &stray;
    // Key 2 belongs behind key 1, so the sorted insert hands over to addafter, which finds the
    // stale link still in place and traces again.
    CLListItem::addsorted(head, &late);
    EXPECT_EQ(gTraced, "DK: CLListItem NOT remove()'d before addsorted !!!\n"
                       "DK: CLListItem NOT remove()'d before addafter !!!\n");
    // The insert goes ahead despite the traces and overwrites the stale next; otherwise the walk
    // would run on into stray and return a third payload.
    EXPECT_EQ(payloads(head), (std::vector<void*>{&a, &b}));
}

TEST(Lists, PtrArrayGrowsFindsAndRemoves) {
    PtrArray array;
    EXPECT_EQ(array.capacity(), 0);
    // append returns an index from 0, while find below returns a position from 1, so that 0 can
    // mean not found.
    EXPECT_EQ(array.append(100), 0);
    EXPECT_EQ(array.capacity(), 64);
    for (uint32_t v = 101; v < 164; ++v) array.append(v);
    EXPECT_EQ(array.capacity(), 64);
    // The values 100 to 163 fill the first 64 slots, so this 65th one makes the array grow.
    EXPECT_EQ(array.append(164), 64);
    EXPECT_EQ(array.capacity(), 128);

    EXPECT_EQ(array.find(100), 1);
    EXPECT_EQ(array.find(164), 65);
    EXPECT_EQ(array.find(7), 0);

    // Removal closes the gap and keeps the order: 102 moves up to position 2, and 164 from index
    // 64 to 63.
    array.remove(101);
    EXPECT_EQ(array.size(), 64);
    EXPECT_EQ(array.find(102), 2);
    EXPECT_EQ(array.at(63), 164u);

    PtrArrayIterator it(array);
    uint32_t value = 0, sum = 0;
    for (bool more = it.first(value); more; more = it.next(value)) sum += value;
    // 101 is gone, so the sum is 100 plus the 63 values from 102 to 164: 100 + 8379 = 8479.
    EXPECT_EQ(sum, 100u + (102u + 164u) * 63u / 2u);

    PtrArray empty;
    PtrArrayIterator none(empty);
    EXPECT_FALSE(none.first(value));
}

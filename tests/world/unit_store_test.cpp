// The unit store under concurrent use: handles resolve while other threads store units,
// and writers on several threads each get their own handle.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "world/unit_record.h"
#include "world/world.h"

namespace {

TEST(UnitStore, HandlesResolveWhileTwoThreadsStore)
{
    auto world = std::make_unique<World>();
    constexpr uint32_t kPerWriter = 20000;   // several chunks, many reallocations of a growing array
    std::atomic<bool> writing{true};
    std::atomic<uint32_t> wrongReads{0};
    std::thread reader([&] {
        while (writing) {
            const uint32_t count = uint32_t(world->storedUnitCount());
            for (uint32_t h : {count, count / 2 + 1, 1u}) {
                if (h == 0 || h > count) continue;
                const CUnitList* unit = world->unitFromHandle(h);
                if (!unit || unit->handle != h || unit->id == 0) ++wrongReads;
            }
        }
    });
    std::vector<std::vector<CUnitList*>> stored(2);
    std::vector<std::thread> writers;
    for (uint32_t w = 0; w < 2; ++w)
        writers.emplace_back([&, w] {
            for (uint32_t i = 0; i < kPerWriter; ++i) {
                auto unit = std::make_unique<CUnitList>();
                unit->id = (w + 1) << 24 | (i + 1);
                stored[w].push_back(world->storeUnit(std::move(unit)));
            }
        });
    for (std::thread& t : writers) t.join();
    writing = false;
    reader.join();

    EXPECT_EQ(wrongReads.load(), 0u);
    ASSERT_EQ(world->storedUnitCount(), 2 * kPerWriter);
    // Every unit has its own handle, and the handle finds it at the address it was given.
    std::set<uint32_t> handles;
    for (const auto& list : stored)
        for (CUnitList* unit : list) {
            ASSERT_NE(unit, nullptr);
            handles.insert(unit->handle);
            EXPECT_EQ(world->unitFromHandle(unit->handle), unit);
        }
    EXPECT_EQ(handles.size(), size_t(2 * kPerWriter));
    EXPECT_EQ(*handles.begin(), 1u);
    EXPECT_EQ(*handles.rbegin(), 2 * kPerWriter);
    EXPECT_EQ(world->unitFromHandle(0), nullptr);
    EXPECT_EQ(world->unitFromHandle(2 * kPerWriter + 1), nullptr);

    world->freeUnits();
    EXPECT_EQ(world->storedUnitCount(), 0u);
    EXPECT_EQ(world->unitFromHandle(1), nullptr);
    CUnitList* again = world->storeUnit(std::make_unique<CUnitList>());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->handle, 1u);   // a new session numbers from 1 again
}

} // namespace

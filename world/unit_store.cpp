// The world's unit store: fixed chunks of records behind a published count.
#include "world/unit_store.h"

#include "core/app_window.h"
#include "core/log.h"
#include "world/unit_record.h"

UnitStore::UnitStore() : chunks_(std::make_unique<std::unique_ptr<Chunk>[]>(kChunks)) {}

UnitStore::~UnitStore() = default;

CUnitList* UnitStore::store(std::unique_ptr<CUnitList> unit)
{
    if (!unit) return nullptr;
    const std::lock_guard<std::mutex> hold(writers_);
    const uint32_t index = count_.load(std::memory_order_relaxed);
    if (index >= kCapacity) {
        writeLog(gAppWindow, "Unit store full: unit %u not stored\n", unit->id);
        return nullptr;
    }
    std::unique_ptr<Chunk>& chunk = chunks_[index / kChunkSize];
    if (!chunk) chunk = std::make_unique<Chunk>(kChunkSize);
    CUnitList* stored = unit.get();
    stored->handle = index + 1;
    chunk[index % kChunkSize] = std::move(unit);
    // Readers that see the new count see the chunk and the record too.
    count_.store(index + 1, std::memory_order_release);
    return stored;
}

void UnitStore::clear()
{
    const std::lock_guard<std::mutex> hold(writers_);
    const uint32_t count = count_.load(std::memory_order_relaxed);
    count_.store(0, std::memory_order_release);
    // Records are freed in handle order, each fetched a few ahead with its schedule entry
    // (a freed unit leaves its entry): the records lie scattered over the unit blocks.
    constexpr uint32_t kAhead = 8;
    auto record = [this](uint32_t i) { return chunks_[i / kChunkSize][i % kChunkSize].get(); };
    for (uint32_t i = 0; i < count; ++i) {
        if (i + 2 * kAhead < count)
            if (const CUnitList* later = record(i + 2 * kAhead)) __builtin_prefetch(later);
        if (i + kAhead < count)
            if (const CUnitList* soon = record(i + kAhead); soon && soon->scheduleEntry)
                __builtin_prefetch(soon->scheduleEntry, 1);
        chunks_[i / kChunkSize][i % kChunkSize].reset();
    }
    for (uint32_t c = 0; c < kChunks && chunks_[c]; ++c) chunks_[c].reset();
}

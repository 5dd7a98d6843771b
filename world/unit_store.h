// The world's unit store: every unit record stored this session, found by its handle
// (1-based, in store order). Records never move and the table of chunks never
// reallocates, so a handle taken from the published count stays valid while other threads
// store more units; stores are serialised among themselves.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class CUnitList;

class UnitStore {
public:
    static constexpr uint32_t kChunkSize = 2048;
    static constexpr uint32_t kChunks = 8192;
    static constexpr uint32_t kCapacity = kChunkSize * kChunks;   // about 16.7 million units

    UnitStore();
    ~UnitStore();
    UnitStore(const UnitStore&) = delete;
    UnitStore& operator=(const UnitStore&) = delete;

    // Keeps the record and gives it the next handle; none (the record is freed) when the
    // store is full.
    CUnitList* store(std::unique_ptr<CUnitList> unit);
    // The record of a handle published to this thread; none for 0 or an unknown handle.
    CUnitList* find(uint32_t handle) const
    {
        if (handle == 0 || handle > count_.load(std::memory_order_acquire)) return nullptr;
        const uint32_t i = handle - 1;
        return chunks_[i / kChunkSize][i % kChunkSize].get();
    }
    // Starts fetching the table entry that holds a handle's record (nothing for 0 or an
    // unknown handle): the walk of the due units looks it up an entry ahead of the record.
    void prefetchEntry(uint32_t handle) const
    {
        if (handle == 0 || handle > count_.load(std::memory_order_acquire)) return;
        const uint32_t i = handle - 1;
        __builtin_prefetch(&chunks_[i / kChunkSize][i % kChunkSize]);
    }
    uint32_t size() const { return count_.load(std::memory_order_acquire); }
    // Frees every record. Only while no other thread can look at the units.
    void clear();

private:
    using Chunk = std::unique_ptr<CUnitList>[];
    std::unique_ptr<std::unique_ptr<Chunk>[]> chunks_;   // kChunks entries, filled on demand
    std::atomic<uint32_t> count_{0};
    std::mutex writers_;
};

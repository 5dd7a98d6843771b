// Texts owned by records: handles into one table of heap strings.
#include "core/record_text.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct TextTable {
    std::mutex lock;
    std::vector<std::unique_ptr<char[]>> slots{1};   // slot 0 is never used
    std::vector<uint32_t> freeSlots;
    uint32_t inUse = 0;
};

// The store is made on first use and never torn down: records that own texts live in
// objects with static lifetime too (the world, the loaded tables), and their destructors
// run at exit in an order no one controls, so the store must outlive every one of them.
TextTable& table()
{
    static TextTable* const t = new TextTable;
    return *t;
}

} // namespace

TextHandle newRecordText(std::string_view text)
{
    auto copy = std::make_unique<char[]>(text.size() + 1);
    if (!text.empty())
        std::memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    TextTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
        t.slots[slot] = std::move(copy);
    } else {
        slot = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(std::move(copy));
    }
    ++t.inUse;
    return slot;
}

const char* recordText(TextHandle handle)
{
    if (handle == 0)
        return nullptr;
    TextTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (handle >= t.slots.size())
        return nullptr;
    return t.slots[handle].get();
}

void freeRecordText(TextHandle& handle)
{
    if (handle == 0)
        return;
    TextTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (handle < t.slots.size() && t.slots[handle]) {
        t.slots[handle].reset();
        t.freeSlots.push_back(handle);
        --t.inUse;
    }
    handle = 0;
}

void replaceRecordText(TextHandle& handle, std::string_view text)
{
    freeRecordText(handle);
    handle = newRecordText(text);
}

uint32_t recordTextCount()
{
    TextTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.inUse;
}

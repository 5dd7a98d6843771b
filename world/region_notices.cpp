// The per-region notice lists.
#include "world/region_notices.h"

#include <atomic>

namespace {
std::atomic<RegionNotice*> gNoticeHeads[256];
}

void pushRegionNotice(int region, const RegionNoticeData& data)
{
    if (region < 0 || region >= 256)
        return;
    RegionNotice* notice = new RegionNotice{data, nullptr};
    RegionNotice* head = gNoticeHeads[region].load();
    do
        notice->next = head;
    while (!gNoticeHeads[region].compare_exchange_weak(head, notice));
}

RegionNotice* takeRegionNotices(int region)
{
    if (region < 0 || region >= 256)
        return nullptr;
    return gNoticeHeads[region].exchange(nullptr);
}

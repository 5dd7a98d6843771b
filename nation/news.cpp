// News items: their owned texts and filing in a region's list.
#include "nation/news.h"

#include "core/world.h"

CNewsList::~CNewsList() {
    freeRecordText(subject);
    freeRecordText(body);
    freeRecordText(extraText);
}

void CNewsList::addToRegion(World& world, CNewsList* item, int region) {
    if (region < 0 || region >= kMaxRegions) {
        delete item;
        return;
    }
    plat::Lock lock(world.newsLock);
    item->holder = uint8_t(region);
    CLListItem::addhead(world.newsLists[region], item);
}

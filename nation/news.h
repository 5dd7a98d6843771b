// News and e-mail items: the 176-byte item record filed in the per-region news lists.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/lists.h"
#include "core/record_text.h"
#include "nation/region.h"

constexpr size_t kNewsItemSize = 176;
constexpr size_t kNewsFieldsOffset = 12;   // the fields follow the list links
constexpr int kNewsTemplateCount = 1500;   // template ids 1..1499

#pragma pack(push, 1)
// Bytes 12..175 of a stored news item.
struct NewsFields {
    int32_t templateId;          // 0x0C
    uint32_t unused10;
    uint32_t timeStamp;          // minute counter when sent
    uint32_t dayStamp;           // day number when sent
    uint32_t unused1C;
    uint8_t cabinetPost;         // 0x20
    uint8_t senderKind;
    uint8_t reserved22[2];
    RegionSet recipients;        // 0x24
    RegionSet copies;            // 0x44
    RegionSet third;             // 0x64
    uint8_t reserved84[2];
    uint16_t minister;           // 0x86
    uint8_t holder;              // 0x88: the region whose list holds this copy
    uint8_t sender;              // 0 for none
    uint8_t importance;
    uint8_t extra;
    uint32_t args[4];            // 0x8C
    TextHandle subject;          // 0x9C; in a packed block, offsets from the block's start
    TextHandle body;             // 0xA0
    TextHandle extraText;        // 0xA4
    uint32_t flags;              // 0xA8
    uint32_t unusedAC;
};
#pragma pack(pop)
static_assert(kNewsFieldsOffset + sizeof(NewsFields) == kNewsItemSize);
static_assert(offsetof(NewsFields, recipients) == 0x24 - kNewsFieldsOffset);
static_assert(offsetof(NewsFields, holder) == 0x88 - kNewsFieldsOffset);
static_assert(offsetof(NewsFields, subject) == 0x9C - kNewsFieldsOffset);
static_assert(offsetof(NewsFields, flags) == 0xA8 - kNewsFieldsOffset);

class World;

// A news or e-mail item; it owns its three texts.
class CNewsList : public CLListItem, public NewsFields {
public:
    CNewsList() : NewsFields{} {}
    ~CNewsList() override;

    // Files the item at the head of the region's news list (newest first), under the news lock.
    static void addToRegion(World& world, CNewsList* item, int region);
};
